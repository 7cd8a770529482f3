#include "engine/review_statistics.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "common/numbers.h"
#include "common/text_key_index.h"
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

// One stored answer of an asked-for key, as the scan meets it.
struct ScannedAnswer {
  std::uint32_t slot = 0;
  PromptGuess prompt_guess = PromptGuess::NotAnswered;
  RecallFeedback recall_feedback = RecallFeedback::Again;
  std::int64_t reviewed_at_unix_seconds = 0;
  std::int64_t id = 0;
};

// The answers of the keys in `slots`, each with its key's number as slot, in table order. Answers of other
// keys are skipped unread.
Result<std::vector<ScannedAnswer>, ReviewStoreError> scan_answers(ReviewStore& store,
                                                                  const TextKeyIndex& slots) {
  // Table order: a walk of the key index would visit the table's pages at random, several times slower for a
  // million answers than reading the table once and ordering each key's few answers afterwards.
  auto statement =
      store.db().prepare("SELECT " + std::string(review_rows::kReviewEventColumns) + " FROM review_events");
  if (!statement) return fail(std::move(statement).error());
  std::vector<ScannedAnswer> answers;
  ReviewEvent event;
  while (true) {
    auto stepped = statement->step();
    if (!stepped) return fail(std::move(stepped).error());
    if (!*stepped) return answers;
    auto key = statement->column_text_view(1);
    if (!key) return fail(std::move(key).error());
    const std::optional<std::uint32_t> slot = slots.find(*key);
    if (!slot) continue;
    if (auto read = review_rows::read_review_event_answer(*statement, event); !read) {
      return fail(std::move(read).error());
    }
    answers.push_back(
        {*slot, event.prompt_guess, event.recall_feedback, event.reviewed_at_unix_seconds, event.id});
  }
}

// The answers grouped by slot (a counting sort, the groups in slot order), each group in the order of
// load_review_history: by time, same-second answers by id. Returns where each slot's group starts, with the
// end of the last one after it.
std::vector<std::size_t> order_by_slot_and_time(std::vector<ScannedAnswer>& answers, std::size_t slot_count) {
  std::vector<std::size_t> starts(slot_count + 1, 0);
  for (const ScannedAnswer& answer : answers) ++starts[answer.slot + 1];
  for (std::size_t slot = 0; slot < slot_count; ++slot) starts[slot + 1] += starts[slot];
  std::vector<ScannedAnswer> grouped(answers.size());
  std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
  for (const ScannedAnswer& answer : answers) grouped[next[answer.slot]++] = answer;
  const auto earlier = [](const ScannedAnswer& a, const ScannedAnswer& b) {
    if (a.reviewed_at_unix_seconds != b.reviewed_at_unix_seconds) {
      return a.reviewed_at_unix_seconds < b.reviewed_at_unix_seconds;
    }
    return a.id < b.id;
  };
  for (std::size_t slot = 0; slot < slot_count; ++slot) {
    std::sort(grouped.begin() + static_cast<std::ptrdiff_t>(starts[slot]),
              grouped.begin() + static_cast<std::ptrdiff_t>(starts[slot + 1]), earlier);
  }
  answers = std::move(grouped);
  return starts;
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
  const TextKeyIndex slots(keys);
  auto answers = scan_answers(store, slots);
  if (!answers) return fail(std::move(answers).error());
  const std::vector<std::size_t> starts = order_by_slot_and_time(*answers, slots.size());

  AttemptSummariesByKey summaries;
  summaries.reserve(slots.size());
  std::vector<ReviewEvent> history;  // one key's answers at a time; their keys stay empty
  for (std::uint32_t slot = 0; slot < slots.size(); ++slot) {
    history.clear();
    for (std::size_t at = starts[slot]; at < starts[slot + 1]; ++at) {
      const ScannedAnswer& answer = (*answers)[at];
      history.push_back(
          {answer.id, {}, answer.reviewed_at_unix_seconds, answer.prompt_guess, answer.recall_feedback});
    }
    summaries.emplace(slots.key(slot), summarize_attempt_history(history, rule));
  }
  return summaries;
}

}  // namespace brelin
