// The learning dashboard's statistics: a deck's study items, schedules, answer histories, review passes and
// first-seen times, read as values, turned into one record of counts, rates and averages. The same figures
// are computed for all items, for the standard items and, when the deck has any, for the reverse items;
// the figures about passes, answer days and first-seen times are computed once for the deck.
//
// Nothing here reads a file or a clock: the caller gathers the input (see LearningDashboardInput for how to
// fill it with few queries) and passes the clock's reading. Pure functions; any thread may call them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/review_store.h"
#include "engine/review_store_passes.h"
#include "engine/review_store_reversals.h"
#include "engine/scheduler.h"
#include "engine/study_item.h"

namespace brelin {

// One study item as the dashboard sees it: its key (a reverse item's ends in ":reverse") and direction.
struct DashboardItem {
  std::string key;
  bool is_reverse = false;

  friend bool operator==(const DashboardItem&, const DashboardItem&) = default;
};

// Everything the dashboard needs of an open deck and its review database.
//
// Each map may be filled by one reading of its table: every schedule, the suspended keys, the keys deferred
// beyond now, the passes that touch the item keys, the first-seen times of the card keys. Entries of keys
// that are not item keys are ignored. A caller reading a whole review database folds the stored answers as
// it reads them (DashboardAnswerFold) and leaves the histories empty.
struct LearningDashboardInput {
  // The study items in study-item order; a key listed twice counts twice.
  std::vector<DashboardItem> items;
  // Stored schedules by item key; an item without one is new and due at time 0.
  CardSchedulesByKey schedules;
  DatumKeySet suspended_keys;
  // Keys deferred at the moment of the call.
  DatumKeySet deferred_keys;
  // Answers by item key, each list oldest first (review time, then id); read only by the model built
  // without a fold.
  AnswerHistoriesByKey histories;
  // The stored passes that hold at least one answer of an item key.
  std::vector<ReviewPass> review_passes;
  // First-seen times by card key (the standard item's key).
  FirstSeenTimes first_seen_times;
  // The schedules and first-seen times by item position instead, for a caller that has them so: each, when
  // it holds one entry per item, is read in place of its map above, which may then stay empty (null or
  // none for an item without one). Spares the model a look-up by key per item. The schedules pointed to
  // must outlive every model built from this input.
  std::span<const CardSchedule* const> item_schedules;
  std::span<const std::optional<std::int64_t>> item_first_seen_times;
};

// Answer counts of a set of items. "Recalled" means Hard, Good or Easy here, whatever the recall rule.
// Windows by the age of the answer: last 7 days up to 604800 s, previous 7 days 604801 to 1209600 s, last 30
// days up to 2592000 s (so the 30-day figures hold both 7-day windows).
struct DashboardAnswerCounts {
  std::uint64_t answers = 0;
  std::uint64_t recalled_answers = 0;
  std::uint64_t again_answers = 0;
  std::uint64_t hard_answers = 0;
  std::uint64_t good_answers = 0;
  std::uint64_t easy_answers = 0;
  std::uint64_t answers_last_7_days = 0;
  std::uint64_t recalled_last_7_days = 0;
  std::uint64_t again_last_7_days = 0;
  std::uint64_t answers_previous_7_days = 0;
  std::uint64_t recalled_previous_7_days = 0;
  std::uint64_t again_previous_7_days = 0;
  std::uint64_t answers_last_30_days = 0;
  std::uint64_t recalled_last_30_days = 0;

  friend bool operator==(const DashboardAnswerCounts&, const DashboardAnswerCounts&) = default;
};

// The target recall range of each confidence guess, index 0 for guess 1 (Don't know) to 3 for guess 4.
struct RecallRange {
  double low = 0.0;
  double high = 0.0;
};
inline constexpr std::array<RecallRange, 4> kConfidenceTargetRanges{
    {{0.0, 0.05}, {0.05, 0.32}, {0.68, 0.95}, {0.95, 1.0}}};

// The bounds of the cumulative due counts: now, +1 day, +3 days, +7 days, +30 days.
inline constexpr std::array<std::int64_t, 5> kDashboardDueHorizons{0, 86400, 259200, 604800, 2592000};

// The statistics of one set of items. An item is active when it is neither suspended nor deferred.
// Averages are absent when their divisor is 0.
struct DashboardGroupStats {
  std::uint64_t item_count = 0;
  std::uint64_t active_count = 0;
  std::uint64_t suspended_count = 0;  // an item both suspended and deferred counts in both
  std::uint64_t deferred_count = 0;
  // By the memory state of the schedule, over every item; no schedule counts as new.
  std::uint64_t new_count = 0;
  std::uint64_t learning_count = 0;
  std::uint64_t review_count = 0;
  std::uint64_t relearning_count = 0;
  // Active items due now (every active item without a schedule), and those of them with a schedule.
  std::uint64_t due_now = 0;
  std::uint64_t due_now_scheduled = 0;
  // Active items due by now + each of kDashboardDueHorizons (bounds saturate).
  std::array<std::uint64_t, 5> due_by{};

  // Estimated recall of the active items with a schedule that has a last review time and a positive
  // stability (engine/review_statistics.h).
  std::uint64_t estimated_cards = 0;
  std::optional<double> average_recall;
  std::optional<double> median_recall;
  std::optional<double> weakest_tenth_recall;  // mean of the ceil(n / 10) lowest estimates
  std::uint64_t likely_known_cards = 0;        // >= 0.9
  std::uint64_t mostly_stable_cards = 0;       // 0.7 to below 0.9
  std::uint64_t fragile_cards = 0;             // 0.5 to below 0.7
  std::uint64_t very_low_cards = 0;            // below 0.5
  std::uint64_t at_risk_cards = 0;             // below 0.7

  // Lapses stored in the schedules of the active items.
  std::uint64_t scheduled_lapses = 0;
  std::uint64_t cards_with_lapses = 0;
  std::uint64_t cards_with_multiple_lapses = 0;

  std::uint64_t cards_with_answers = 0;
  std::optional<double> average_answers_per_card;
  // An item with a schedule is learned by its first answer that is not Again (its learning answer).
  std::optional<double> average_answers_to_learn;        // answers up to and including it
  std::optional<std::int64_t> average_seconds_to_learn;  // first answer to it, truncated
  std::uint64_t learned_last_7_days = 0;
  std::uint64_t learned_previous_7_days = 0;
  std::uint64_t learned_last_30_days = 0;
  std::uint64_t retained_without_lapse = 0;  // of the last 30 days, no Again after the learning answer

  DashboardAnswerCounts answer_counts;

  // Calibration, with "recalled" under the calibration recall rule; index 0 is guess 1 (Don't know).
  std::array<std::uint64_t, 4> confidence_answers{};
  std::array<std::uint64_t, 4> confidence_recalled{};
  std::uint64_t confidence_rated_answers = 0;
  std::uint64_t confidence_rated_recalled = 0;
  double target_low_sum = 0.0;  // sums of the target recall ranges of the rated answers
  double target_high_sum = 0.0;
  std::uint64_t answers_without_confidence = 0;

  // Guess 3 or 4 with a failed answer; guess 1 or 2 with a recalled one; "recent" is within 7 days.
  std::uint64_t high_confidence_failures = 0;
  std::uint64_t recent_high_confidence_failures = 0;
  std::uint64_t cards_with_high_confidence_failures = 0;
  std::uint64_t cards_with_recent_high_confidence_failures = 0;
  std::uint64_t low_confidence_successes = 0;
  std::uint64_t recent_low_confidence_successes = 0;
  std::uint64_t cards_with_low_confidence_successes = 0;
  std::uint64_t cards_with_recent_low_confidence_successes = 0;
  // Items whose newest guessed answers show repeated (or a latest) high-confidence failure, or repeated
  // low-confidence success (count_recent_confidence_mismatches).
  std::uint64_t overconfident_cards = 0;
  std::uint64_t underconfident_cards = 0;

  friend bool operator==(const DashboardGroupStats&, const DashboardGroupStats&) = default;
};

struct LearningDashboardModel {
  DashboardGroupStats overall;
  DashboardGroupStats standard;
  // Present when at least one item is a reverse item.
  std::optional<DashboardGroupStats> reversed;

  // Answers of the items' histories, the distinct UTC days they fall on, and their quotient.
  std::uint64_t stored_answers = 0;
  std::uint64_t answer_days = 0;
  std::optional<double> average_answers_per_answer_day;

  // Review passes; the 7-day windows go by the age of the start time, a duration is finished - started
  // but at least 0, and sums saturate.
  std::uint64_t recorded_sessions = 0;
  std::uint64_t sessions_last_7_days = 0;
  std::uint64_t sessions_previous_7_days = 0;
  std::uint64_t session_days = 0;  // distinct UTC days of the start times
  std::uint64_t session_answers = 0;
  std::uint64_t session_answers_last_7_days = 0;
  std::uint64_t session_answers_previous_7_days = 0;
  std::uint64_t session_unique_cards = 0;
  std::uint64_t study_seconds = 0;
  std::uint64_t study_seconds_last_7_days = 0;
  std::uint64_t study_seconds_previous_7_days = 0;
  std::optional<double> average_answers_per_session;
  // Whole seconds, rounded up.
  std::optional<std::uint64_t> average_seconds_per_session;
  std::optional<std::uint64_t> average_seconds_per_answer;
  std::optional<std::uint64_t> average_seconds_per_unique_card;
  std::optional<std::uint64_t> average_seconds_per_session_day;

  // Standard items (each card once, active or not) with a first-seen time, by its age.
  std::uint64_t first_seen_cards = 0;
  std::uint64_t first_seen_last_7_days = 0;
  std::uint64_t first_seen_previous_7_days = 0;
  std::uint64_t first_seen_earlier = 0;

  // Active standard items without a schedule or with one in state new.
  std::uint64_t unstudied_active_cards = 0;
  CalibrationRecallRule calibration_recall_rule = CalibrationRecallRule::Lenient;

  friend bool operator==(const LearningDashboardModel&, const LearningDashboardModel&) = default;
};

class DashboardAnswerFold;

// Computes the dashboard of `input` at `now` (Unix seconds) with answers judged under `rule` in the
// calibration figures. Ages (now - time) and due bounds saturate at the 64-bit limits. Never fails; the same
// arguments give the same record.
LearningDashboardModel build_learning_dashboard_model(const LearningDashboardInput& input,
                                                      CalibrationRecallRule rule, std::int64_t now);
// The same with the answers already folded, at the fold's time and rule; `input.histories` is not read.
LearningDashboardModel build_learning_dashboard_model(const LearningDashboardInput& input,
                                                      const DashboardAnswerFold& answers);

}  // namespace brelin
