/*
 * Builds the complete dashboard model from the study items and a fold of their answer histories.
 * Each item is first joined with its schedule, answers and marks; the resolved list is then walked
 * once per set of items, with a fresh builder collecting that set's statistics. Steps from another
 * source add the answer days, review passes and deck intake to the same model. The moment and the
 * recall rule come from the fold throughout, so all time windows and due counts refer to one point
 * in time.
 */
#include "exams/learning_dashboard_model.h"

#include <algorithm>
#include <compare>
#include <span>
#include <utility>

#include "common/numbers.h"
#include "engine/attempt_tally.h"
#include "engine/review_statistics.h"
#include "exams/learning_dashboard_answers.h"
#include "exams/learning_dashboard_model_steps.h"

namespace brelin {
namespace {

using dashboard_detail::age_windows;
using dashboard_detail::AgeWindows;
using dashboard_detail::ResolvedItem;

bool in_set(const ResolvedItem& item, DashboardItemSet set) {
  switch (set) {
    case DashboardItemSet::Standard:
      return !item.is_reverse;
    case DashboardItemSet::Reverse:
      return item.is_reverse;
    // The whole deck takes every item, through the return after the switch.
    case DashboardItemSet::All:
      break;
  }
  return true;
}

// Ascending in IEEE total order, so that a NaN estimate cannot upset the order of the others.
bool total_order_before(double a, double b) { return std::strong_order(a, b) < 0; }

// Collects the statistics of one set of items, one item at a time in study-item order.
class GroupStatsBuilder {
 public:
  // `now` is fixed for the builder's lifetime, so items added later are judged at the same moment
  // as the first.
  GroupStatsBuilder(CalibrationRecallRule rule, std::int64_t now) : rule_(rule), now_(now) {}

  void add(const ResolvedItem& item);
  // The answer counts come from the fold for the whole set at once, not item by item. Call this
  // once and before finish(), which divides by way of these counts.
  void add_answer_counts(const DashboardAnswerFold& answers, DashboardItemSet set) {
    answers.add_answer_counts(set, stats_);
  }
  // Callable only on an rvalue, because it reorders the estimates and moves the statistics out;
  // the builder is spent afterwards.
  DashboardGroupStats finish() &&;

 private:
  void count_state(const CardSchedule* schedule);
  void count_due(const CardSchedule* schedule);
  void count_recall(const CardSchedule& schedule);
  void count_lapses(const CardSchedule& schedule);
  void count_learning(const KeyAnswerFacts& answers);
  void count_marks(const KeyAnswerFacts& answers);
  void finish_recall();

  CalibrationRecallRule rule_;
  std::int64_t now_;
  DashboardGroupStats stats_;
  // Kept one by one since the median and the weakest tenth cannot be had from a running sum.
  std::vector<double> estimates_;
  double recall_sum_ = 0.0;
  // The divisor for both to-learn averages; it counts only cards with a schedule that have been
  // learned.
  std::uint64_t learned_items_ = 0;
  std::uint64_t answers_to_learn_ = 0;
  std::int64_t seconds_to_learn_ = 0;
};

// Memory states and answer figures cover suspended and deferred items too, whereas due, recall and
// lapse figures cover active ones only. A change to item.active() therefore shifts the latter but
// not the former.
void GroupStatsBuilder::add(const ResolvedItem& item) {
  const CardSchedule* schedule = item.schedule;
  ++stats_.item_count;
  if (item.suspended) ++stats_.suspended_count;
  if (item.deferred) ++stats_.deferred_count;
  count_state(schedule);
  if (item.active()) {
    ++stats_.active_count;
    count_due(schedule);
    if (schedule != nullptr) {
      count_recall(*schedule);
      count_lapses(*schedule);
    }
  }

  const KeyAnswerFacts* answers = item.answers;
  if (answers == nullptr || answers->answers == 0) return;
  ++stats_.cards_with_answers;
  // Learning figures need a schedule as well as answers; the confidence marks below need only the
  // answers.
  if (schedule != nullptr) count_learning(*answers);
  count_marks(*answers);
}

// An item without a schedule counts as new, the same as one whose schedule says so.
void GroupStatsBuilder::count_state(const CardSchedule* schedule) {
  switch (schedule == nullptr ? MemoryState::New : schedule->memory_state) {
    case MemoryState::New:
      ++stats_.new_count;
      break;
    case MemoryState::Learning:
      ++stats_.learning_count;
      break;
    case MemoryState::Review:
      ++stats_.review_count;
      break;
    case MemoryState::Relearning:
      ++stats_.relearning_count;
      break;
  }
}

// An active card without a schedule is due at once, whatever the time, but does not count as
// scheduled; due_now minus due_now_scheduled is thus the number of such cards. The horizons are
// cumulative: a card due 100 seconds from now counts in every horizon of 100 seconds or more.
void GroupStatsBuilder::count_due(const CardSchedule* schedule) {
  const std::int64_t due_at = schedule == nullptr ? 0 : schedule->due_at_unix_seconds;
  if (schedule == nullptr || due_at <= now_) ++stats_.due_now;
  if (schedule != nullptr && due_at <= now_) ++stats_.due_now_scheduled;
  for (std::size_t i = 0; i < kDashboardDueHorizons.size(); ++i) {
    if (due_at <= saturating_add_i64(now_, kDashboardDueHorizons[i])) ++stats_.due_by[i];
  }
}

// A card without an estimate stays out of the bands and the averages instead of counting as 0.
void GroupStatsBuilder::count_recall(const CardSchedule& schedule) {
  const std::optional<double> recall = estimated_recall(schedule, now_);
  if (!recall) return;
  ++stats_.estimated_cards;
  recall_sum_ += *recall;
  estimates_.push_back(*recall);
  // The bands are tested from the top and include their lower bound, so 0.9 is likely known and
  // 0.7 mostly stable.
  if (*recall >= 0.9) {
    ++stats_.likely_known_cards;
  } else if (*recall >= 0.7) {
    ++stats_.mostly_stable_cards;
  } else if (*recall >= 0.5) {
    ++stats_.fragile_cards;
  } else {
    ++stats_.very_low_cards;
  }
  // This count overlaps the bands: a recall of 0.65 is both fragile and at risk.
  if (*recall < 0.7) ++stats_.at_risk_cards;
}

// The two card counts overlap: a card with 3 lapses adds to both, and adds 3 to the total.
void GroupStatsBuilder::count_lapses(const CardSchedule& schedule) {
  stats_.scheduled_lapses = saturating_add_u64(stats_.scheduled_lapses, schedule.lapses);
  if (schedule.lapses >= 1) ++stats_.cards_with_lapses;
  if (schedule.lapses >= 2) ++stats_.cards_with_multiple_lapses;
}

// A learning_answer of 0 marks a card that is not learned yet. Otherwise it is summed as the
// number of answers learning took: cards with 3 and 5 average 4.
void GroupStatsBuilder::count_learning(const KeyAnswerFacts& answers) {
  if (answers.learning_answer == 0) return;
  ++learned_items_;
  answers_to_learn_ += answers.learning_answer;
  seconds_to_learn_ =
      saturating_add_i64(seconds_to_learn_, saturating_sub_i64(answers.learned_at, answers.first_answer_at));
  const AgeWindows windows = age_windows(now_, answers.learned_at);
  if (windows.last_7_days) ++stats_.learned_last_7_days;
  if (windows.previous_7_days) ++stats_.learned_previous_7_days;
  if (windows.last_30_days) {
    ++stats_.learned_last_30_days;
    // Counted inside the 30-day window, so this figure is a part of learned_last_30_days and not
    // of all learned cards.
    if (!answers.again_after_learning) ++stats_.retained_without_lapse;
  }
}

// Each mark is counted once per card, however many answers carry it. The recent counts look at the
// newest such answer alone and are a part of the overall ones.
void GroupStatsBuilder::count_marks(const KeyAnswerFacts& answers) {
  if (answers.high_confidence_failure) {
    ++stats_.cards_with_high_confidence_failures;
    if (age_windows(now_, answers.newest_high_confidence_failure_at).last_7_days)
      ++stats_.cards_with_recent_high_confidence_failures;
  }
  if (answers.low_confidence_success) {
    ++stats_.cards_with_low_confidence_successes;
    if (age_windows(now_, answers.newest_low_confidence_success_at).last_7_days)
      ++stats_.cards_with_recent_low_confidence_successes;
  }
  // The summary's guess figures are those of the newest guessed answers.
  const AttemptSummary summary = answers.tally.summary(rule_);
  // Two failures are needed, or a single one if the summary flags the latest; the low-confidence
  // side below has no such shortcut.
  if (summary.high_confidence_failures >= 2 || summary.latest_high_confidence_failure) {
    ++stats_.overconfident_cards;
  }
  if (summary.low_confidence_successes >= 2) ++stats_.underconfident_cards;
}

// Without estimates the recall figures keep their initial values, and no division by 0 or access
// to an empty list takes place.
void GroupStatsBuilder::finish_recall() {
  if (estimates_.empty()) return;
  const std::size_t count = estimates_.size();
  stats_.average_recall = recall_sum_ / static_cast<double>(count);
  // Only the middle and the weakest tenth need their places: a whole sort grew faster than the deck.
  const auto middle = estimates_.begin() + static_cast<std::ptrdiff_t>(count / 2);
  std::nth_element(estimates_.begin(), middle, estimates_.end(), total_order_before);
  // Copied out here because the partial sort below may move this element.
  const double upper_middle = *middle;
  // After nth_element nothing before `middle` is greater than it, so for an even count the largest
  // of those is the lower middle. Estimates 0.9, 0.4, 0.8, 0.6 give 0.8 and 0.6, and a median of
  // 0.7.
  const double lower_middle =
      count % 2 == 1 ? upper_middle : *std::max_element(estimates_.begin(), middle, total_order_before);
  stats_.median_recall = count % 2 == 1 ? upper_middle : (lower_middle + upper_middle) / 2.0;
  // Rounded up, so 1 to 10 estimates give 1 and 11 give 2. These lie at or before `middle`, which
  // is why the partial sort can stop there, but only after nth_element has run.
  const std::size_t weakest = (count + 9) / 10;
  // Summed lowest first, as over the sorted estimates.
  std::partial_sort(estimates_.begin(), estimates_.begin() + static_cast<std::ptrdiff_t>(weakest), middle + 1,
                    total_order_before);
  double weakest_sum = 0.0;
  for (std::size_t i = 0; i < weakest; ++i) weakest_sum += estimates_[i];
  stats_.weakest_tenth_recall = weakest_sum / static_cast<double>(weakest);
}

DashboardGroupStats GroupStatsBuilder::finish() && {
  finish_recall();
  if (stats_.cards_with_answers != 0) {
    stats_.average_answers_per_card =
        static_cast<double>(stats_.answer_counts.answers) / static_cast<double>(stats_.cards_with_answers);
  }
  if (learned_items_ != 0) {
    stats_.average_answers_to_learn =
        static_cast<double>(answers_to_learn_) / static_cast<double>(learned_items_);
    // The divisor is cast to signed because mixing in an unsigned one would turn a negative sum
    // into a huge value. The division drops the fraction.
    stats_.average_seconds_to_learn = seconds_to_learn_ / static_cast<std::int64_t>(learned_items_);
  }
  return std::move(stats_);
}

DashboardGroupStats group_stats(std::span<const ResolvedItem> items, DashboardItemSet set,
                                const DashboardAnswerFold& answers) {
  GroupStatsBuilder builder(answers.rule(), answers.now());
  for (const ResolvedItem& item : items) {
    if (in_set(item, set)) builder.add(item);
  }
  // Must come before finish(), whose average of answers per card uses these counts.
  builder.add_answer_counts(answers, set);
  return std::move(builder).finish();
}

}  // namespace

LearningDashboardModel build_learning_dashboard_model(const LearningDashboardInput& input,
                                                      const DashboardAnswerFold& answers) {
  // The resolved items point into `input` and `answers`, both of which outlive this local list.
  const std::vector<ResolvedItem> items = dashboard_detail::resolve_items(input, answers);
  LearningDashboardModel model;
  model.overall = group_stats(items, DashboardItemSet::All, answers);
  model.standard = group_stats(items, DashboardItemSet::Standard, answers);
  const bool has_reverse_items =
      std::any_of(items.begin(), items.end(), [](const ResolvedItem& item) { return item.is_reverse; });
  // Without reverse items `reversed` stays as the model initialises it, which differs from having
  // statistics of an empty set computed.
  if (has_reverse_items) model.reversed = group_stats(items, DashboardItemSet::Reverse, answers);
  dashboard_detail::add_answer_days(model, answers);
  dashboard_detail::add_review_passes(model, input.review_passes, answers.now());
  dashboard_detail::add_deck_intake(model, items, answers.now());
  model.calibration_recall_rule = answers.rule();
  return model;
}

// The temporary fold lives until the inner call returns, which is as long as the resolved items
// need it. The rule and the time are not passed on separately, since the other overload reads them
// back from the fold.
LearningDashboardModel build_learning_dashboard_model(const LearningDashboardInput& input,
                                                      CalibrationRecallRule rule, std::int64_t now) {
  return build_learning_dashboard_model(input,
                                        fold_answer_histories(input.items, input.histories, rule, now));
}

}  // namespace brelin
