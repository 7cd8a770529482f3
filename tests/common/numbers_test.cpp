#include "common/numbers.h"

#include <gtest/gtest.h>

namespace brelin {
namespace {

TEST(ParseDecimalU64, AcceptsDigitsOnlyAndThePlusSignWhenAsked) {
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

}  // namespace
}  // namespace brelin
