/*
 * Checks that decimals and percentages take the punctuation of the language. Each table row holds
 * one value with its expected English, Spanish and Galician text.
 */
#include "settings/number_format.h"

#include <gtest/gtest.h>

#include <string_view>

namespace brelin {
namespace {

TEST(NumberFormat, DecimalsAndPercentagesFollowTheLanguage) {
  struct Case {
    double value;
    int decimals;
    std::string_view english, spanish, galician;
  };
  // 12.25, -7.25 and 9.5 are exact in binary, so they are true ties and go to the even digit:
  // 12.2, -7.2, 10. 2.675 is stored slightly below its decimal value and gives 2.67.
  const Case decimals[] = {
      {40, 1, "40.0", "40,0", "40,0"},    {12.25, 1, "12.2", "12,2", "12,2"},
      {2.675, 2, "2.67", "2,67", "2,67"}, {1234.5, 1, "1234.5", "1234,5", "1234,5"},
      {-7.25, 1, "-7.2", "-7,2", "-7,2"}, {9.5, 0, "10", "10", "10"},
  };
  for (const Case& c : decimals) {
    EXPECT_EQ(format_decimal(Language::English, c.value, c.decimals), c.english) << c.value;
    EXPECT_EQ(format_decimal(Language::Spanish, c.value, c.decimals), c.spanish) << c.value;
    EXPECT_EQ(format_decimal(Language::Galician, c.value, c.decimals), c.galician) << c.value;
  }
  // The single decimal is format_percent's own, as no count is passed.
  const Case percentages[] = {
      {40, 1, "40.0%", "40,0 %", "40,0 %"},
      {99.95, 1, "100.0%", "100,0 %", "100,0 %"},
      {0, 1, "0.0%", "0,0 %", "0,0 %"},
      {14.2857, 1, "14.3%", "14,3 %", "14,3 %"},
  };
  for (const Case& c : percentages) {
    EXPECT_EQ(format_percent(Language::English, c.value), c.english) << c.value;
    EXPECT_EQ(format_percent(Language::Spanish, c.value), c.spanish) << c.value;
    EXPECT_EQ(format_percent(Language::Galician, c.value), c.galician) << c.value;
  }
}

}  // namespace
}  // namespace brelin
