/*
 * Formats instants as UTC text and durations as counted, translated units. An instant is split
 * into days and a second of the day with floor semantics, so times before 1970 work too, and the
 * days become a calendar date by integer arithmetic without the C library's time functions.
 * Durations are either rounded up to one unit or spelled out exactly; both take lengths and words
 * from one unit table.
 */
#include "settings/time_format.h"

#include <array>
#include <cinttypes>
#include <cstdio>

#include "settings/translations.h"

namespace brelin {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

struct UnitInfo {
  std::uint64_t seconds;
  std::string_view singular;
  std::string_view plural;
};

// Indexed by the value of DurationUnit, so the rows must keep that enumeration's order. A month
// counts as 30 days and a year as 365.
constexpr std::array<UnitInfo, 7> kUnits{{
    {1, "second", "seconds"},
    {60, "minute", "minutes"},
    {3600, "hour", "hours"},
    {86400, "day", "days"},
    {604800, "week", "weeks"},
    {2592000, "month", "months"},
    {31536000, "year", "years"},
}};

const UnitInfo& unit_info(DurationUnit unit) { return kUnits[static_cast<std::size_t>(unit)]; }

// Floor division for a positive divisor.
constexpr std::int64_t floor_div(std::int64_t value, std::int64_t divisor) {
  const std::int64_t quotient = value / divisor;
  // C++ division truncates toward zero, so a negative remainder needs one step down: -1 / 86400 is
  // 0 with remainder -1, and the result is -1.
  return (value % divisor < 0) ? quotient - 1 : quotient;
}

struct CivilDate {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

// Days since 1970-01-01 to a proleptic Gregorian date (eras of 400 years, months counted from March).
constexpr CivilDate civil_from_days(std::int64_t days) {
  // Moves day zero to 1 March of year 0, so that a leap day falls at the end of a counted year.
  // Day 0 becomes 719468, which is era 4, day of era 135080, year of era 369 and day of year 306.
  days += 719468;
  const std::int64_t era = floor_div(days, 146097);
  const std::int64_t day_of_era = days - era * 146097;
  // Taking out the leap days before dividing by 365 keeps the result within 0 to 399, even on the
  // last day of an era.
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Five months from March span 153 days. Day of year 306 gives month index 10 and day 1, which is
  // 1 January.
  const std::int64_t month_index = (5 * day_of_year + 2) / 153;
  const auto day = static_cast<unsigned>(day_of_year - (153 * month_index + 2) / 5 + 1);
  const auto month = static_cast<unsigned>(month_index < 10 ? month_index + 3 : month_index - 9);
  // January and February close a year counted from March, so they belong to the next calendar
  // year: 369 + 1600 + 1 is 1970.
  const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  return {year, month, day};
}

// An instant broken into its UTC calendar date, hour and minute, and the second left over.
struct UtcMinute {
  CivilDate date;
  std::int64_t hour;
  std::int64_t minute;
  std::int64_t second;
};

UtcMinute utc_minute_of(std::int64_t unix_seconds) {
  const std::int64_t days = floor_div(unix_seconds, kSecondsPerDay);
  // Taken from the remainder, not from days * 86400, which overflows near the lowest instant.
  std::int64_t second_of_day = unix_seconds % kSecondsPerDay;
  // For -1 the remainder becomes 86399 and the day is -1: 1969-12-31 23:59:59.
  if (second_of_day < 0) second_of_day += kSecondsPerDay;
  return {civil_from_days(days), second_of_day / 3600, second_of_day % 3600 / 60, second_of_day % 60};
}

// The year zero-padded to four digits (five with a minus sign), then `rest_format` filled with the
// month, day, hour and minute.
std::string format_utc_minute(const UtcMinute& minute, const char* rest_format) {
  // Room for the widest 64-bit year.
  std::array<char, 64> buffer{};
  const char* year_format = minute.date.year < 0 ? "%05" PRId64 : "%04" PRId64;
  std::snprintf(buffer.data(), buffer.size(), year_format, minute.date.year);
  // Copies the year out before the buffer is reused. `rest_format` must take two unsigned values
  // and then two 64-bit ones.
  std::string text(buffer.data());
  std::snprintf(buffer.data(), buffer.size(), rest_format, minute.date.month, minute.date.day, minute.hour,
                minute.minute);
  return text + buffer.data();
}

// Weeks run to just under 56 days and months to just under 360. Rounded up, 56 days therefore read
// as 2 months and 360 days as 1 year.
DurationUnit rounded_unit_for(std::int64_t seconds) {
  if (seconds < 3600) return DurationUnit::Minute;
  if (seconds < 86400) return DurationUnit::Hour;
  if (seconds < 604800) return DurationUnit::Day;
  if (seconds < 4838400) return DurationUnit::Week;
  if (seconds < 31104000) return DurationUnit::Month;
  return DurationUnit::Year;
}

std::string count_with_word(Language language, std::uint64_t count, DurationUnit unit) {
  std::string text = std::to_string(count);
  text.push_back(' ');
  text.append(duration_unit_word(language, unit, count == 1));
  return text;
}

}  // namespace

std::string format_utc_timestamp(std::int64_t unix_seconds) {
  const UtcMinute minute = utc_minute_of(unix_seconds);
  std::array<char, 16> seconds{};
  std::snprintf(seconds.data(), seconds.size(), ":%02" PRId64 " UTC", minute.second);
  return format_utc_minute(minute, "-%02u-%02u %02" PRId64 ":%02" PRId64) + seconds.data();
}

// Uses hyphens throughout, as in "1970-01-01-00-00" for 0. Seconds are dropped, so instants within
// one minute share a stamp.
std::string format_utc_file_stamp(std::int64_t unix_seconds) {
  return format_utc_minute(utc_minute_of(unix_seconds), "-%02u-%02u-%02" PRId64 "-%02" PRId64);
}

std::string format_duration_units(Language language, std::int64_t seconds) {
  const DurationUnit unit = rounded_unit_for(seconds);
  // Zero and negative durations count as one second, which also keeps the unsigned cast in range;
  // they come out as 1 minute.
  const auto value = static_cast<std::uint64_t>(seconds < 2 ? 1 : seconds);
  const std::uint64_t unit_seconds = unit_info(unit).seconds;
  // Rounds up without adding to `value` first, which could overflow: 3601 seconds are 2 hours.
  const std::uint64_t count = value / unit_seconds + (value % unit_seconds != 0 ? 1 : 0);
  return count_with_word(language, count, unit);
}

std::string format_duration_exact(Language language, std::uint64_t seconds) {
  // Largest unit first, without months: 395 days give 1 year, 4 weeks and 2 days. Zero seconds
  // leave the text empty.
  static constexpr std::array<DurationUnit, 6> kExactUnits{DurationUnit::Year,   DurationUnit::Week,
                                                           DurationUnit::Day,    DurationUnit::Hour,
                                                           DurationUnit::Minute, DurationUnit::Second};
  std::string text;
  for (DurationUnit unit : kExactUnits) {
    const std::uint64_t unit_seconds = unit_info(unit).seconds;
    const std::uint64_t count = seconds / unit_seconds;
    if (count == 0) continue;
    seconds %= unit_seconds;
    if (!text.empty()) text.append(", ");
    text.append(count_with_word(language, count, unit));
  }
  return text;
}

std::string format_duration_exact_or_zero(Language language, std::uint64_t seconds) {
  if (seconds != 0) return format_duration_exact(language, seconds);
  std::string text = "0 ";
  text.append(duration_unit_word(language, DurationUnit::Second, false));
  return text;
}

std::string_view duration_unit_word(Language language, DurationUnit unit, bool singular) {
  const UnitInfo& info = unit_info(unit);
  // The lookup needs only a number that selects the form; 2 stands for every count other than one,
  // zero included.
  return lookup_plural_translation(language_code(language), info.singular, info.plural, singular ? 1 : 2);
}

}  // namespace brelin
