/*
 * Checks the number helpers at their limits: decimal parsing that takes the whole text or nothing,
 * unsigned arithmetic that stops at the maximum instead of wrapping, and fixed-point formatting
 * that rounds the value as stored in the double.
 */
#include "common/numbers.h"

#include <gtest/gtest.h>

#include <limits>
#include <string_view>
#include <utility>

namespace brelin {
namespace {

TEST(ParseDecimalU64, AcceptsDigitsOnlyAndThePlusSignWhenAsked) {
  // The maximum, 2^64 - 1, is accepted, and one more is refused instead of wrapping to 0. Leading
  // zeros do not mean octal. One plus sign may be allowed, but it still needs digits after it.
  const struct {
    std::string_view text;
    PlusSign plus;
    std::optional<std::uint64_t> expected;
  } cases[] = {
      {"0", PlusSign::Refused, 0},
      {"007", PlusSign::Refused, 7},
      {"18446744073709551615", PlusSign::Refused, 18446744073709551615ULL},
      {"18446744073709551616", PlusSign::Refused, std::nullopt},
      {"+5", PlusSign::Refused, std::nullopt},
      {"+5", PlusSign::Accepted, 5},
      {"++5", PlusSign::Accepted, std::nullopt},
      {"+", PlusSign::Accepted, std::nullopt},
      {"-1", PlusSign::Accepted, std::nullopt},
      {" 1", PlusSign::Accepted, std::nullopt},
      {"1 ", PlusSign::Accepted, std::nullopt},
      {"1a", PlusSign::Refused, std::nullopt},
      {"", PlusSign::Refused, std::nullopt},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(parse_decimal_u64(row.text, row.plus), row.expected) << "text: '" << row.text << "'";
  }
}

TEST(Numbers, SaturatingUnsignedSumsAndProducts) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(saturating_add_u64(kMax - 1, 1), kMax);
  EXPECT_EQ(saturating_add_u64(kMax, 1), kMax);
  // kMax is odd, so half of it rounded down and doubled is kMax - 1, still exact. One more in the
  // factor makes 2^64, which is held at kMax.
  EXPECT_EQ(saturating_mul_u64(kMax / 2, 2), kMax - 1);
  EXPECT_EQ(saturating_mul_u64(kMax / 2 + 1, 2), kMax);
  EXPECT_EQ(saturating_mul_u64(0, kMax), 0U);
}

TEST(Numbers, FixedDecimalsRoundTheExactValueWithTiesToEven) {
  // 12.25 and -7.25 are stored exactly, so they are true ties and go to the even digit 2. 0.05 is
  // stored a little above itself and is no tie, so it rounds up. Large values never switch to an
  // exponent.
  const std::pair<double, std::string_view> cases[] = {
      {87.5, "87.5"},   {12.25, "12.2"},
      {12.75, "12.8"},  {3, "3.0"},
      {0, "0.0"},       {0.05, "0.1"},
      {99.95, "100.0"},  // 99.95 is stored a little above itself
      {-7.25, "-7.2"},  {1e20, "100000000000000000000.0"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(format_fixed(value, 1), expected) << value;
  EXPECT_EQ(format_fixed(2.675, 2), "2.67");  // stored a little below itself
  // Both are exact ties and meet at the even 2; rounding half up would turn 2.5 into 3.
  EXPECT_EQ(format_fixed(1.5, 0), "2");
  EXPECT_EQ(format_fixed(2.5, 0), "2");
}

}  // namespace
}  // namespace brelin
