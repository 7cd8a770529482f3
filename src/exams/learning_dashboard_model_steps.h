// Steps of the learning dashboard model shared by its sources: the time windows and the deck-wide figures.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/numbers.h"
#include "engine/review_store_passes.h"
#include "engine/scheduler.h"
#include "exams/learning_dashboard_answers.h"
#include "exams/learning_dashboard_model.h"

namespace brelin::dashboard_detail {

inline constexpr std::int64_t kSevenDaysSeconds = 7 * kSecondsPerDay;
inline constexpr std::int64_t kFourteenDaysSeconds = 14 * kSecondsPerDay;
inline constexpr std::int64_t kThirtyDaysSeconds = 30 * kSecondsPerDay;

// Which windows the age of a time falls in. A time in the future is younger than 7 days.
struct AgeWindows {
  bool last_7_days = false;      // age up to 604800 s
  bool previous_7_days = false;  // 604801 to 1209600 s
  bool last_30_days = false;     // up to 2592000 s
};

inline AgeWindows age_windows(std::int64_t now, std::int64_t time) {
  const std::int64_t age = saturating_sub_i64(now, time);
  return {age <= kSevenDaysSeconds, age > kSevenDaysSeconds && age <= kFourteenDaysSeconds,
          age <= kThirtyDaysSeconds};
}

// The UTC day of a Unix time, rounded down (so times before 1970 fall on the earlier day).
inline std::int64_t unix_day(std::int64_t unix_seconds) {
  const std::int64_t day = unix_seconds / kSecondsPerDay;
  return unix_seconds % kSecondsPerDay < 0 ? day - 1 : day;
}

// One item with everything the input holds about its key, looked up once for all the figures.
struct ResolvedItem {
  bool is_reverse = false;
  bool suspended = false;
  bool deferred = false;
  const CardSchedule* schedule = nullptr;   // none: new, due at time 0
  const KeyAnswerFacts* answers = nullptr;  // none: no answers
  const std::int64_t* first_seen = nullptr;

  bool active() const { return !suspended && !deferred; }
};

// The items in study-item order.
std::vector<ResolvedItem> resolve_items(const LearningDashboardInput& input,
                                        const DashboardAnswerFold& answers);

// How many distinct values `values` holds.
std::uint64_t count_distinct(std::vector<std::int64_t> values);

// Stored answers of the item keys (each key once) and the distinct days they fall on.
void add_answer_days(LearningDashboardModel& model, const DashboardAnswerFold& answers);

// The totals, windows and averages of the review passes.
void add_review_passes(LearningDashboardModel& model, std::span<const ReviewPass> passes, std::int64_t now);

// First-seen times of the standard items, and the active standard items never studied.
void add_deck_intake(LearningDashboardModel& model, std::span<const ResolvedItem> items, std::int64_t now);

}  // namespace brelin::dashboard_detail
