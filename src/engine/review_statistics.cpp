#include "engine/review_statistics.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "common/numbers.h"
#include "engine/review_store_rows.h"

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

// A learning card's memory is no older than its current step, so its stability never exceeds the step.
double effective_stability(const CardSchedule& schedule) {
  const bool in_steps =
      schedule.memory_state == MemoryState::Learning || schedule.memory_state == MemoryState::Relearning;
  const double interval_days = static_cast<double>(schedule.interval_seconds) / kSecondsPerDay;
  if (in_steps && interval_days > 0) return std::fmin(schedule.stability_days, interval_days);
  return schedule.stability_days;
}

}  // namespace

ConfidenceMismatches count_recent_confidence_mismatches(std::span<const ReviewEvent> events,
                                                        CalibrationRecallRule rule) {
  ConfidenceMismatches mismatches;
  std::uint64_t guessed = 0;
  for (auto event = events.rbegin(); event != events.rend() && guessed < kRecentAnswerWindow; ++event) {
    if (event->prompt_guess == PromptGuess::NotAnswered) continue;
    const bool recalled = is_recalled(event->recall_feedback, rule);
    const bool high_failure = is_high_confidence(event->prompt_guess) && !recalled;
    if (high_failure) ++mismatches.high_confidence_failures;
    if (is_low_confidence(event->prompt_guess) && recalled) ++mismatches.low_confidence_successes;
    if (guessed == 0) mismatches.latest_high_confidence_failure = high_failure;
    ++guessed;
  }
  return mismatches;
}

AttemptSummary summarize_attempt_history(std::span<const ReviewEvent> events, CalibrationRecallRule rule) {
  AttemptSummary summary;
  summary.attempts = events.size();
  for (const ReviewEvent& event : events) {
    if (event.recall_feedback == RecallFeedback::Again) ++summary.again_count;
    if (event.recall_feedback == RecallFeedback::Good || event.recall_feedback == RecallFeedback::Easy) {
      ++summary.good_or_easy_count;
    }
  }
  summary.recent_window = std::min<std::uint64_t>(summary.attempts, kRecentAnswerWindow);
  summary.recent_again_count = static_cast<std::uint64_t>(
      std::count_if(events.end() - static_cast<std::ptrdiff_t>(summary.recent_window), events.end(),
                    [](const ReviewEvent& event) { return event.recall_feedback == RecallFeedback::Again; }));
  const ConfidenceMismatches mismatches = count_recent_confidence_mismatches(events, rule);
  summary.high_confidence_failures = mismatches.high_confidence_failures;
  summary.low_confidence_successes = mismatches.low_confidence_successes;
  summary.latest_high_confidence_failure = mismatches.latest_high_confidence_failure;
  return summary;
}

std::optional<double> estimated_recall(const CardSchedule& schedule, std::int64_t now) {
  const double stability = effective_stability(schedule);
  if (!schedule.last_reviewed_at_unix_seconds || stability <= 0) return std::nullopt;
  const double elapsed_days =
      static_cast<double>(saturating_sub_i64(now, *schedule.last_reviewed_at_unix_seconds)) / kSecondsPerDay;
  if (elapsed_days <= 0) return 1.0;
  return fsrs_retrievability(SchedulerConfig{}.weights, elapsed_days, stability);
}

Result<AttemptSummariesByKey, ReviewStoreError> load_attempt_summaries(ReviewStore& store,
                                                                        std::span<const std::string_view> keys,
                                                                        CalibrationRecallRule rule) {
  AttemptSummariesByKey summaries;
  summaries.reserve(keys.size());
  for (std::string_view key : keys) summaries.try_emplace(std::string(key));

  // The order of load_review_history within each key, so every key sees its answers as that reading does.
  auto statement = store.db().prepare("SELECT " + std::string(review_rows::kReviewEventColumns) +
                                      " FROM review_events ORDER BY datum_key, reviewed_at_unix_seconds, id");
  if (!statement) return fail(std::move(statement).error());

  std::string group_key;
  AttemptSummary* group_summary = nullptr;  // null while the group's key was not asked for
  std::vector<ReviewEvent> history;         // the group's answers; their keys stay empty
  const auto close_group = [&] {
    if (group_summary != nullptr) *group_summary = summarize_attempt_history(history, rule);
    history.clear();
  };
  bool in_group = false;
  while (true) {
    auto stepped = statement->step();
    if (!stepped) return fail(std::move(stepped).error());
    if (!*stepped) break;
    auto key = statement->column_text_view(1);
    if (!key) return fail(std::move(key).error());
    if (!in_group || *key != group_key) {
      close_group();
      group_key.assign(*key);
      const auto found = summaries.find(group_key);
      group_summary = found == summaries.end() ? nullptr : &found->second;
      in_group = true;
    }
    if (group_summary == nullptr) continue;
    ReviewEvent& event = history.emplace_back();
    if (auto read = review_rows::read_review_event_answer(*statement, event); !read) {
      return fail(std::move(read).error());
    }
  }
  close_group();
  return summaries;
}

}  // namespace brelin
