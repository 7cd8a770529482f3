// The exam's time limit: one clock per timed exam, shared by all its question dialogs.
//
// The time left is always computed from a monotonic clock reading against the instant the questions
// started; the dialog's 1-second wx timer only wakes the dialog to look, so a late or skipped tick never
// stretches an exam. The progress tone sounds at each further tenth of the limit, at most once per tick;
// tenths that passed while no question dialog was open are skipped without a tone.
//
// wx-free. An ExamTimer is used on the GUI thread only (the flow and the open question dialog share it).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "settings/language.h"

namespace brelin {

// A clock that never goes back (not the wall clock).
class MonotonicClock {
 public:
  using Instant = std::chrono::steady_clock::time_point;
  virtual ~MonotonicClock() = default;
  virtual Instant now() const = 0;
};

// std::chrono::steady_clock. Lives for the whole program; any thread may use it.
const MonotonicClock& system_monotonic_clock();

// A clock that moves only when told (tests). Not thread-safe.
class ManualMonotonicClock final : public MonotonicClock {
 public:
  Instant now() const override { return now_; }
  void advance(std::chrono::steady_clock::duration by) { now_ += by; }

 private:
  Instant now_{};
};

// The shared part of a timed exam: the limit (at least 1 second) and the next tenth, in percent, at which
// the progress tone sounds (10 at the start, 100 when no tone is left).
struct ExamTimerState {
  std::uint64_t limit_seconds = 1;
  std::uint8_t next_progress_percent = 10;

  friend bool operator==(const ExamTimerState&, const ExamTimerState&) = default;
};

// The limit of `minutes` minutes: minutes x 60 seconds, saturating, and at least 1.
ExamTimerState new_exam_timer_state(std::uint64_t minutes);

// One timed exam's clock. `clock` must outlive the timer.
struct ExamTimer {
  ExamTimerState state{};
  const MonotonicClock* clock = &system_monotonic_clock();
  MonotonicClock::Instant started{};
  // How often an open question dialog looks at the clock.
  std::chrono::milliseconds tick_interval{1000};

  // Whole seconds since `started` (0 should the clock stand before it).
  std::uint64_t elapsed_seconds() const;
};

// A timer for `minutes` that starts now on `clock`.
std::shared_ptr<ExamTimer> start_exam_timer(std::uint64_t minutes,
                                            const MonotonicClock& clock = system_monotonic_clock());

// What a look at the clock found: the seconds left (0 once the limit is reached), whether the progress
// tone sounds, and whether this look ends the question with a time-out.
struct ExamTimerStep {
  std::uint64_t remaining_seconds = 0;
  bool progress_tone = false;
  bool time_out = false;

  friend bool operator==(const ExamTimerStep&, const ExamTimerStep&) = default;
};

// When a question dialog opens: the tenths already passed are skipped silently; never a tone or time-out.
ExamTimerStep open_exam_question_timer(ExamTimer& timer);

// One tick of an open question dialog. `time_out_fired` is the dialog's own flag: the first tick at or past
// the limit sets it and reports the time-out; later ticks only give the time left.
ExamTimerStep exam_timer_tick(ExamTimer& timer, bool& time_out_fired);

// "Exam time remaining: {remaining}", the time left shown as at least 1 second.
std::string exam_time_remaining_text(Language language, std::uint64_t remaining_seconds);

}  // namespace brelin
