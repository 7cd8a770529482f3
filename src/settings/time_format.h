// Texts for instants and durations: UTC time stamps, rounded durations ("3 days") and exact durations
// ("1 day, 1 hour"). Unit words are translated; numbers and separators are the same in every language.
// Pure functions: any thread may call them.
#pragma once

#include <cstdint>
#include <string>

#include "settings/language.h"

namespace brelin {

enum class DurationUnit : std::uint8_t {
  Second = 0,
  Minute = 1,
  Hour = 2,
  Day = 3,
  Week = 4,
  Month = 5,  // 30 days
  Year = 6,   // 365 days
};

// Unix seconds as "YYYY-MM-DD hh:mm:ss UTC" (proleptic Gregorian, year zero-padded to four digits; instants
// before 1970 included). Never fails.
std::string format_utc_timestamp(std::int64_t unix_seconds);

// Unix seconds as "YYYY-MM-DD-hh-mm" in UTC, the time stamp of report file names (no seconds). Never fails.
std::string format_utc_file_stamp(std::int64_t unix_seconds);

// One rounded-up count of the unit that suits the size: minutes below an hour, hours below a day, days below
// a week, weeks below 8 weeks, months below 360 days, years beyond. Values below 2 count as one second, so 0
// and negative values give "1 minute".
std::string format_duration_units(Language language, std::int64_t seconds);

// Every non-zero unit from years down to seconds (weeks used, months not), joined by ", ". 0 gives the empty
// text: a caller that may pass 0 writes its own zero text.
std::string format_duration_exact(Language language, std::uint64_t seconds);

// format_duration_exact, but 0 gives "0 " and the plural word for seconds ("0 seconds" in English).
std::string format_duration_exact_or_zero(Language language, std::uint64_t seconds);

// The unit's word in `language`, singular or plural.
std::string_view duration_unit_word(Language language, DurationUnit unit, bool singular);

}  // namespace brelin
