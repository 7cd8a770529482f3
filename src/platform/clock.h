// The wall clock, behind a small interface so tests can set the time.
//
// Every time stamp of the program (review times, session starts, deferral ends, first-seen times, purges,
// the automatic backup's day) comes from `read_clock_unix_seconds`. A reading gives the instant as whole Unix
// seconds and as a nanosecond count, which seeds the session shuffles. A clock set before 1970 gives an error
// value instead; each caller decides what that means.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/result.h"

namespace brelin {

// One reading of the clock.
struct ClockReading {
  std::int64_t unix_seconds = 0;
  // The same instant in nanoseconds: the seconds times 1000000000 plus the fraction, wrapping on overflow.
  std::uint64_t unix_nanoseconds = 0;

  friend bool operator==(const ClockReading&, const ClockReading&) = default;
};

struct ClockError {
  enum class Kind : std::uint8_t {
    BeforeUnixEpoch,  // the clock reads before 1970-01-01 00:00:00 UTC
  };
  Kind kind = Kind::BeforeUnixEpoch;
};

// "second time provided was later than self" (never translated). Any thread may call it.
std::string_view clock_error_text(const ClockError& error);

// The instant `seconds` plus `nanoseconds` (0 to 999999999) after the Unix epoch as a reading; a negative
// `seconds` is BeforeUnixEpoch. Pure; any thread.
[[nodiscard]] Result<ClockReading, ClockError> clock_reading_at(std::int64_t seconds,
                                                                std::uint32_t nanoseconds);

class Clock {
 public:
  virtual ~Clock() = default;
  // One reading of the time. Errors: BeforeUnixEpoch.
  [[nodiscard]] virtual Result<ClockReading, ClockError> now() const = 0;
};

// The system's real-time clock (CLOCK_REALTIME). Stateless, lives for the whole program; any thread may use
// it.
const Clock& system_wall_clock();

// Reads `clock` once. Errors: BeforeUnixEpoch.
[[nodiscard]] Result<ClockReading, ClockError> read_clock_unix_seconds(
    const Clock& clock = system_wall_clock());

// The whole seconds of one reading; 0 for a clock before 1970, where the caller counts every stored time as
// still to come.
std::int64_t unix_seconds_or_zero(const Clock& clock = system_wall_clock());

// A clock that stands still at a time the test sets (negative seconds stand before 1970). Not thread-safe.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(std::int64_t seconds, std::uint32_t nanoseconds = 0)
      : seconds_(seconds), nanoseconds_(nanoseconds) {}
  Result<ClockReading, ClockError> now() const override { return clock_reading_at(seconds_, nanoseconds_); }
  void set(std::int64_t seconds, std::uint32_t nanoseconds = 0) {
    seconds_ = seconds;
    nanoseconds_ = nanoseconds;
  }

 private:
  std::int64_t seconds_;
  std::uint32_t nanoseconds_;
};

}  // namespace brelin
