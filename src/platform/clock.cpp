// The system clock through clock_gettime.
#include "platform/clock.h"

#include <time.h>

namespace brelin {
namespace {

class SystemClock final : public Clock {
 public:
  Result<ClockReading, ClockError> now() const override {
    timespec reading{};
    // CLOCK_REALTIME cannot fail on Linux with a valid pointer.
    clock_gettime(CLOCK_REALTIME, &reading);
    return clock_reading_at(reading.tv_sec, static_cast<std::uint32_t>(reading.tv_nsec));
  }
};

}  // namespace

// There is only one kind of error, so the argument is not looked at.
std::string_view clock_error_text(const ClockError&) { return "second time provided was later than self"; }

Result<ClockReading, ClockError> clock_reading_at(std::int64_t seconds, std::uint32_t nanoseconds) {
  if (seconds < 0) return fail(ClockError{ClockError::Kind::BeforeUnixEpoch});
  // Unsigned before the multiplication, so that a far-off time wraps, where signed overflow would
  // be undefined. 2 seconds and 5 nanoseconds give 2000000005.
  const std::uint64_t whole = static_cast<std::uint64_t>(seconds);
  return ClockReading{seconds, whole * 1000000000u + nanoseconds};
}

const Clock& system_wall_clock() {
  // Built on the first call; C++ makes that initialisation thread-safe.
  static const SystemClock clock;
  return clock;
}

Result<ClockReading, ClockError> read_clock_unix_seconds(const Clock& clock) { return clock.now(); }

// A clock standing exactly at the epoch gives 0 too, so callers cannot tell it from an error.
std::int64_t unix_seconds_or_zero(const Clock& clock) {
  const auto now = clock.now();
  return now ? now->unix_seconds : 0;
}

}  // namespace brelin
