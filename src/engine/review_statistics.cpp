/*
 * Turns answers into attempt figures and a schedule into an estimated recall. A history is fed
 * answer by answer into a tally, which keeps running totals and two small rings, one of the newest
 * grades and one of the newest guessed answers. The summary replays the second ring through the
 * same mismatch count that works on full events, so both routes apply one rule. The recall
 * estimate stands apart and needs only the last review time and a stability.
 */
#include "engine/review_statistics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "common/numbers.h"
#include "engine/attempt_tally.h"

namespace brelin {
namespace {

bool is_recalled(RecallFeedback feedback, CalibrationRecallRule rule) {
  if (rule == CalibrationRecallRule::Strict) {
    return feedback == RecallFeedback::Good || feedback == RecallFeedback::Easy;
  }
  return feedback != RecallFeedback::Again;
}

bool is_high_confidence(PromptGuess guess) {
  return guess == PromptGuess::ProbablyKnow || guess == PromptGuess::CertainlyKnow;
}

bool is_low_confidence(PromptGuess guess) {
  return guess == PromptGuess::DontKnow || guess == PromptGuess::ProbablyDontKnow;
}

}  // namespace

ConfidenceMismatches count_recent_confidence_mismatches(std::span<const ReviewEvent> events,
                                                        CalibrationRecallRule rule) {
  ConfidenceMismatches mismatches;
  std::uint64_t guessed = 0;
  for (auto event = events.rbegin(); event != events.rend() && guessed < kRecentAnswerWindow; ++event) {
    // Skipped before the counter moves, so an answer without a guess takes no place in the window.
    if (event->prompt_guess == PromptGuess::NotAnswered) continue;
    const bool recalled = is_recalled(event->recall_feedback, rule);
    const bool high_failure = is_high_confidence(event->prompt_guess) && !recalled;
    if (high_failure) ++mismatches.high_confidence_failures;
    if (is_low_confidence(event->prompt_guess) && recalled) ++mismatches.low_confidence_successes;
    // The walk runs backwards, so the first guessed answer it meets is the newest.
    if (guessed == 0) mismatches.latest_high_confidence_failure = high_failure;
    ++guessed;
  }
  return mismatches;
}

AttemptSummary summarize_attempt_history(std::span<const ReviewEvent> events, CalibrationRecallRule rule) {
  AttemptTally tally;
  for (const ReviewEvent& event : events) tally.add(event.prompt_guess, event.recall_feedback);
  return tally.summary(rule);
}

void AttemptTally::add(PromptGuess guess, RecallFeedback feedback) {
  if (feedback == RecallFeedback::Again) ++again_;
  if (feedback == RecallFeedback::Good || feedback == RecallFeedback::Easy) ++good_or_easy_;
  // The count before this answer picks the slot: the sixth answer (attempts_ is 5) goes to slot 0
  // and overwrites the first.
  newest_grades_[attempts_ % kRecentAnswerWindow] = feedback;
  ++attempts_;
  // The guessed ring has its own counter, so answers without a guess never push guessed ones out.
  if (guess == PromptGuess::NotAnswered) return;
  newest_guessed_[guessed_ % kRecentAnswerWindow] = {guess, feedback};
  ++guessed_;
}

AttemptSummary AttemptTally::summary(CalibrationRecallRule rule) const {
  AttemptSummary summary;
  summary.attempts = attempts_;
  summary.again_count = again_;
  summary.good_or_easy_count = good_or_easy_;
  summary.recent_window = std::min(attempts_, kRecentAnswerWindow);
  // The ring holds exactly the newest recent_window grades, whatever their order in it.
  summary.recent_again_count = static_cast<std::uint64_t>(std::count(
      newest_grades_.begin(), newest_grades_.begin() + static_cast<std::ptrdiff_t>(summary.recent_window),
      RecallFeedback::Again));
  // The newest guessed answers, oldest first, are all that the mismatch count reads of a history.
  std::array<ReviewEvent, kRecentAnswerWindow> guessed{};
  const std::uint64_t kept = std::min(guessed_, kRecentAnswerWindow);
  for (std::uint64_t n = 0; n < kept; ++n) {
    // Starts at the oldest kept answer: with guessed_ at 7 and 5 kept, the slots read are 2, 3, 4,
    // 0, 1. The order matters because the mismatch count takes the last element as the newest.
    const GuessedAnswer& answer = newest_guessed_[(guessed_ - kept + n) % kRecentAnswerWindow];
    guessed[n].prompt_guess = answer.guess;
    guessed[n].recall_feedback = answer.feedback;
  }
  const ConfidenceMismatches mismatches =
      count_recent_confidence_mismatches(std::span(guessed.data(), kept), rule);
  summary.high_confidence_failures = mismatches.high_confidence_failures;
  summary.low_confidence_successes = mismatches.low_confidence_successes;
  summary.latest_high_confidence_failure = mismatches.latest_high_confidence_failure;
  return summary;
}

// A learning card's memory is no older than its current step, so its stability never exceeds the step.
double recall_stability(const CardSchedule& schedule) {
  const bool in_steps =
      schedule.memory_state == MemoryState::Learning || schedule.memory_state == MemoryState::Relearning;
  const double interval_days = static_cast<double>(schedule.interval_seconds) / kSecondsPerDay;
  // A learning card with a stability of 2 days and a 12-hour interval gives 0.5. An interval of 0
  // is no cap, since a stability of 0 would leave the card without an estimate.
  if (in_steps && interval_days > 0) return std::fmin(schedule.stability_days, interval_days);
  return schedule.stability_days;
}

std::optional<double> estimated_recall(const CardSchedule& schedule, std::int64_t now) {
  return estimated_recall(schedule.last_reviewed_at_unix_seconds, recall_stability(schedule), now);
}

std::optional<double> estimated_recall(std::optional<std::int64_t> last_reviewed_at, double stability,
                                       std::int64_t now) {
  if (!last_reviewed_at || stability <= 0) return std::nullopt;
  // The saturating subtraction keeps extreme stored times from overflowing.
  const double elapsed_days =
      static_cast<double>(saturating_sub_i64(now, *last_reviewed_at)) / kSecondsPerDay;
  if (elapsed_days <= 0) return 1.0;
  // The curve uses the weights of a default SchedulerConfig, whatever weights the schedule was
  // computed with.
  return fsrs_retrievability(SchedulerConfig{}.weights, elapsed_days, stability);
}

}  // namespace brelin
