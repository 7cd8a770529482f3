/*
 * Turns clock readings into the time left, progress tones and a single time-out per question
 * dialog. start_exam_timer fixes the limit and the starting instant; opening a question and each
 * tick then measure the elapsed seconds anew. Both move the same progress mark in the shared
 * state, so a tenth passed in one question does not sound again in the next.
 */
#include "dialogs/exam_timer.h"

#include <algorithm>

#include "common/numbers.h"
#include "settings/messages.h"
#include "settings/time_format.h"

namespace brelin {
namespace {

class SteadyClock final : public MonotonicClock {
 public:
  Instant now() const override { return std::chrono::steady_clock::now(); }
};

// The marks run from 10 to 90 and stop here, so reaching the limit itself gives no tone.
constexpr std::uint8_t kNoMoreProgress = 100;

std::uint64_t elapsed_percent(std::uint64_t elapsed, std::uint64_t limit) {
  // 90 of 600 seconds gives 9000 / 600 = 15. `limit` must not be 0, which new_exam_timer_state
  // ensures.
  return std::min<std::uint64_t>(saturating_mul_u64(elapsed, 100) / limit, 100);
}

// Moves the next mark past `percent`; true when at least one mark was passed.
bool pass_progress_marks(ExamTimerState& state, std::uint64_t percent) {
  bool passed = false;
  // With the mark at 10 and 35 percent elapsed, the mark moves to 40 and the result is one true,
  // hence one tone for three tenths.
  while (state.next_progress_percent < kNoMoreProgress && state.next_progress_percent <= percent) {
    state.next_progress_percent = static_cast<std::uint8_t>(state.next_progress_percent + 10);
    passed = true;
  }
  return passed;
}

std::uint64_t remaining(std::uint64_t elapsed, std::uint64_t limit) {
  return elapsed >= limit ? 0 : limit - elapsed;
}

}  // namespace

const MonotonicClock& system_monotonic_clock() {
  static const SteadyClock clock;
  return clock;
}

ExamTimerState new_exam_timer_state(std::uint64_t minutes) {
  return ExamTimerState{std::max<std::uint64_t>(saturating_mul_u64(minutes, 60), 1), 10};
}

std::uint64_t ExamTimer::elapsed_seconds() const {
  const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(clock->now() - started).count();
  // A negative count would wrap to a huge unsigned number and end the exam at once.
  return elapsed > 0 ? static_cast<std::uint64_t>(elapsed) : 0;
}

std::shared_ptr<ExamTimer> start_exam_timer(std::uint64_t minutes, const MonotonicClock& clock) {
  auto timer = std::make_shared<ExamTimer>();
  timer->state = new_exam_timer_state(minutes);
  timer->clock = &clock;
  timer->started = clock.now();
  return timer;
}

ExamTimerStep open_exam_question_timer(ExamTimer& timer) {
  const std::uint64_t elapsed = timer.elapsed_seconds();
  const std::uint64_t limit = timer.state.limit_seconds;
  // The result is dropped on purpose: the marks move on, but no tone is reported.
  if (elapsed < limit) pass_progress_marks(timer.state, elapsed_percent(elapsed, limit));
  return {remaining(elapsed, limit), false, false};
}

ExamTimerStep exam_timer_tick(ExamTimer& timer, bool& time_out_fired) {
  const std::uint64_t elapsed = timer.elapsed_seconds();
  const std::uint64_t limit = timer.state.limit_seconds;
  ExamTimerStep step{remaining(elapsed, limit), false, false};
  if (elapsed < limit) {
    step.progress_tone = pass_progress_marks(timer.state, elapsed_percent(elapsed, limit));
  } else if (!time_out_fired) {
    time_out_fired = true;
    step.time_out = true;
  }
  return step;
}

std::string exam_time_remaining_text(Language language, std::uint64_t remaining_seconds) {
  return message_exam_time_remaining(
      language, format_duration_exact(language, std::max<std::uint64_t>(remaining_seconds, 1)));
}

}  // namespace brelin
