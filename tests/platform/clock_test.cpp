// The clock readings: seconds and nanoseconds of one instant, and the refusal of times before 1970.
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace brelin::test {
namespace {

TEST(Clock, ReadingsAtAndAroundTheEpoch) {
  const auto epoch = read_clock_unix_seconds(FixedClock(0));
  ASSERT_TRUE(epoch);
  EXPECT_EQ(*epoch, (ClockReading{0, 0}));

  const auto later = read_clock_unix_seconds(FixedClock(1700000000, 123456789));
  ASSERT_TRUE(later);
  EXPECT_EQ(*later, (ClockReading{1700000000, 1700000000123456789ULL}));

  // Minus one second plus 999999999 nanoseconds is one nanosecond before the epoch, the nearest
  // time that must be refused.
  const auto before = read_clock_unix_seconds(FixedClock(-1, 999999999));
  ASSERT_FALSE(before);
  EXPECT_EQ(clock_error_text(before.error()), "second time provided was later than self");
  EXPECT_EQ(unix_seconds_or_zero(FixedClock(-1, 999999999)), 0);
  EXPECT_EQ(unix_seconds_or_zero(FixedClock(1700000000, 123456789)), 1700000000);
}

TEST(Clock, NanosecondsWrapPastTheirRange) {
  const auto far = clock_reading_at(20000000000, 5);
  ASSERT_TRUE(far);
  // The product 2e19 is above 2^64 = 18446744073709551616, so the expected value is
  // 1553255926290448389, while the seconds alone would still fit.
  EXPECT_EQ(far->unix_nanoseconds, 20000000000ULL * 1000000000ULL + 5);  // wraps modulo 2^64
}

TEST(Clock, TheSystemClockReadsNowAndAdvances) {
  const auto first = read_clock_unix_seconds();
  const auto second = read_clock_unix_seconds();
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_GT(first->unix_seconds, 1600000000);
  // Both readings may fall within one second, so the seconds may be equal; the nanoseconds must
  // differ.
  EXPECT_LE(first->unix_seconds, second->unix_seconds);
  EXPECT_NE(first->unix_nanoseconds, second->unix_nanoseconds);
}

}  // namespace
}  // namespace brelin::test
