/*
 * Pins down how seconds turn into text: UTC stamps counted from 1970, durations rounded to one
 * unit, and durations spelled out exactly. The longer tests walk a table of cases and add the
 * input number to the failure message. Many cases come in pairs on either side of a boundary,
 * since calendar arithmetic and unit choice change there.
 */
#include "settings/time_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string_view>

namespace brelin {
namespace {

TEST(FormatUtcTimestamp, ConvertsAcrossDayMonthYearAndEpochBoundaries) {
  struct Case {
    std::int64_t seconds;
    std::string_view expected;
  };
  // Input before 1970 has to round down, not toward zero: -1 is the last second of 1969-12-31 and
  // -86401 falls on the day before. 2000 is a leap year and 2100 is not, so 951782400 is 29
  // February while 4107542399 is followed directly by 1 March. Years are padded to four digits and
  // may grow to five.
  const Case cases[] = {
      {0, "1970-01-01 00:00:00 UTC"},
      {-1, "1969-12-31 23:59:59 UTC"},
      {-86400, "1969-12-31 00:00:00 UTC"},
      {-86401, "1969-12-30 23:59:59 UTC"},
      {86399, "1970-01-01 23:59:59 UTC"},
      {86400, "1970-01-02 00:00:00 UTC"},
      {1700000000, "2023-11-14 22:13:20 UTC"},
      {951782400, "2000-02-29 00:00:00 UTC"},
      {951868800, "2000-03-01 00:00:00 UTC"},
      {4107542399, "2100-02-28 23:59:59 UTC"},
      {4107542400, "2100-03-01 00:00:00 UTC"},
      {1704067199, "2023-12-31 23:59:59 UTC"},
      {1704067200, "2024-01-01 00:00:00 UTC"},
      {1709164800, "2024-02-29 00:00:00 UTC"},
      {-62135596800, "0001-01-01 00:00:00 UTC"},
      {253402300799, "9999-12-31 23:59:59 UTC"},
      {253402300800, "10000-01-01 00:00:00 UTC"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_utc_timestamp(c.seconds), c.expected) << c.seconds;
  }
}

TEST(FormatUtcFileStamp, IsTheUtcMinuteJoinedByHyphens) {
  // Seconds are dropped, not rounded: 1767225599 is 23:59:59 on 31 December 2025 and stays in that
  // minute instead of moving into 2026.
  EXPECT_EQ(format_utc_file_stamp(1779791646), "2026-05-26-10-34");
  EXPECT_EQ(format_utc_file_stamp(1767225599), "2025-12-31-23-59");
  EXPECT_EQ(format_utc_file_stamp(-60), "1969-12-31-23-59");
  EXPECT_FALSE(format_utc_file_stamp(std::numeric_limits<std::int64_t>::min()).empty());
}

TEST(FormatUtcTimestamp, HandlesTheExtremesWithoutOverflow) {
  EXPECT_FALSE(format_utc_timestamp(std::numeric_limits<std::int64_t>::max()).empty());
  EXPECT_FALSE(format_utc_timestamp(std::numeric_limits<std::int64_t>::min()).empty());
}

TEST(FormatDurationUnits, RoundsUpInsideABandAndSwitchesAtItsEdge) {
  struct Case {
    std::int64_t seconds;
    std::string_view expected;
  };
  // The unit is chosen from the raw seconds before rounding up, so 3599 gives 60 minutes, not 1
  // hour. Weeks run up to 56 days, then months of 30 days take over. Years start at 360 days but
  // are counted as 365, so 31104000 still rounds up to 1 year.
  const Case cases[] = {
      {std::numeric_limits<std::int64_t>::min(), "1 minute"},
      {-5, "1 minute"},
      {0, "1 minute"},
      {60, "1 minute"},
      {61, "2 minutes"},
      {3599, "60 minutes"},
      {3600, "1 hour"},
      {3601, "2 hours"},
      {86399, "24 hours"},
      {86400, "1 day"},
      {604799, "7 days"},
      {604800, "1 week"},
      {4838399, "8 weeks"},
      {4838400, "2 months"},
      {31103999, "12 months"},
      {31104000, "1 year"},
      {31536000, "1 year"},
      {31536001, "2 years"},
      {std::numeric_limits<std::int64_t>::max(), "292471208678 years"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_duration_units(Language::English, c.seconds), c.expected) << c.seconds;
  }
}

TEST(FormatDurationExact, JoinsEveryNonZeroUnit) {
  struct Case {
    std::uint64_t seconds;
    std::string_view expected;
  };
  // Months are not used here: 34560000 is 400 days, or 365 plus 35, which reads as 1 year, 5
  // weeks.
  const Case cases[] = {
      {0, ""},
      {1, "1 second"},
      {59, "59 seconds"},
      {61, "1 minute, 1 second"},
      {3600, "1 hour"},
      {90061, "1 day, 1 hour, 1 minute, 1 second"},
      {34560000, "1 year, 5 weeks"},
      {2 * 31536000 + 2 * 604800 + 2 * 86400 + 2 * 3600 + 2 * 60 + 2,
       "2 years, 2 weeks, 2 days, 2 hours, 2 minutes, 2 seconds"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_duration_exact(Language::English, c.seconds), c.expected) << c.seconds;
  }
}

TEST(DurationTexts, TranslateOnlyTheWords) {
  EXPECT_EQ(format_duration_units(Language::Spanish, 61), "2 minutos");
  EXPECT_EQ(format_duration_units(Language::Galician, 31536001), "2 anos");
  EXPECT_EQ(format_duration_exact(Language::Spanish, 90061), "1 día, 1 hora, 1 minuto, 1 segundo");
  EXPECT_EQ(format_duration_exact(Language::Galician, 34560000 + 2), "1 ano, 5 semanas, 2 segundos");
  // The last argument asks for the singular word when true and the plural when false.
  EXPECT_EQ(duration_unit_word(Language::Spanish, DurationUnit::Month, false), "meses");
  // Zero is where this differs from format_duration_exact, which returns an empty text for it.
  EXPECT_EQ(format_duration_exact_or_zero(Language::English, 0), "0 seconds");
  EXPECT_EQ(format_duration_exact_or_zero(Language::Galician, 0), "0 segundos");
  EXPECT_EQ(format_duration_exact_or_zero(Language::English, 1), "1 second");
  EXPECT_EQ(duration_unit_word(Language::English, DurationUnit::Week, true), "week");
}

}  // namespace
}  // namespace brelin
