// Review statistics of one card direction, read from its answer history and its stored schedule: the
// attempt summary behind the card list's statistical filters and the learning dashboard, and the estimated
// recall of a schedule on the scheduler's forgetting curve. Pure functions; any thread may call them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/review_store.h"
#include "engine/scheduler.h"

namespace brelin {

// How many of the newest answers the recent figures look at.
inline constexpr std::uint64_t kRecentAnswerWindow = 5;

// Mismatches between guess and grade among the newest answers that carry a guess.
struct ConfidenceMismatches {
  // Guess ProbablyKnow or CertainlyKnow on an answer not recalled.
  std::uint64_t high_confidence_failures = 0;
  // Guess DontKnow or ProbablyDontKnow on a recalled answer.
  std::uint64_t low_confidence_successes = 0;
  // The newest answer with a guess is a high-confidence failure.
  bool latest_high_confidence_failure = false;

  friend bool operator==(const ConfidenceMismatches&, const ConfidenceMismatches&) = default;
};

// The review statistics of one item key.
struct AttemptSummary {
  std::uint64_t attempts = 0;
  std::uint64_t again_count = 0;
  std::uint64_t good_or_easy_count = 0;
  // min(attempts, 5), and the Again answers among those newest five.
  std::uint64_t recent_window = 0;
  std::uint64_t recent_again_count = 0;
  // Over the five newest answers that carry a guess (see count_recent_confidence_mismatches).
  std::uint64_t high_confidence_failures = 0;
  std::uint64_t low_confidence_successes = 0;
  bool latest_high_confidence_failure = false;

  friend bool operator==(const AttemptSummary&, const AttemptSummary&) = default;
};

// Summaries by item key (a reverse item's key ends in ":reverse").
using AttemptSummariesByKey = std::unordered_map<std::string, AttemptSummary>;

// Walks `events` (one key's answers, oldest first) from the newest back, skipping answers without a guess,
// over at most five answers that carry one, and counts the mismatches under `rule`. Never fails.
ConfidenceMismatches count_recent_confidence_mismatches(std::span<const ReviewEvent> events,
                                                        CalibrationRecallRule rule);

// The summary of one key's answers, oldest first; no answers give the zero summary. Only the grades and
// guesses are read (not the keys), so the events may come from any reading. Never fails.
AttemptSummary summarize_attempt_history(std::span<const ReviewEvent> events, CalibrationRecallRule rule);

// The estimated recall (0 to 1) of a card with `schedule` at `now`, Unix seconds: the forgetting curve of
// the scheduler after the days since the last review, with a learning or relearning card's stability capped
// at its interval. Nothing when the schedule has no last review time or no positive stability. A last
// review at or after `now` gives 1.0. Never fails.
std::optional<double> estimated_recall(const CardSchedule& schedule, std::int64_t now);
// The same from the two values it reads of the schedule: its last review time and recall_stability.
std::optional<double> estimated_recall(std::optional<std::int64_t> last_reviewed_at, double stability,
                                       std::int64_t now);
// The stability estimated_recall reads of `schedule`: a learning or relearning card's stability capped at
// its interval.
double recall_stability(const CardSchedule& schedule);

// The summary of every key in `keys` (duplicates allowed), each exactly what summarize_attempt_history gives
// for load_review_history of that key; a key without answers gets the zero summary. One scan of all stored
// answers in id order serves every key whose answers are in time order in it; a key with an answer dated
// before an earlier-stored one (a clock set back) is then read on its own. Answers of other keys are skipped.
// Errors: Sqlite (a failing step, a value that does not fit its type), InvalidPromptGuess,
// InvalidRecallFeedback for a bad stored answer of one of the keys; no partial result.
// The store is used for the call only; one thread at a time (see ReviewStore).
[[nodiscard]] Result<AttemptSummariesByKey, ReviewStoreError> load_attempt_summaries(
    ReviewStore& store, std::span<const std::string_view> keys, CalibrationRecallRule rule);

}  // namespace brelin
