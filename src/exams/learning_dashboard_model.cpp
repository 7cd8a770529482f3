#include "exams/learning_dashboard_model.h"

#include <algorithm>
#include <compare>
#include <span>
#include <utility>

#include "common/numbers.h"
#include "engine/attempt_tally.h"
#include "engine/review_statistics.h"
#include "exams/learning_dashboard_model_steps.h"

namespace brelin {
namespace {

using dashboard_detail::age_windows;
using dashboard_detail::AgeWindows;
using dashboard_detail::ResolvedItem;

enum class ItemSet { All, Standard, Reverse };

bool in_set(const ResolvedItem& item, ItemSet set) {
  switch (set) {
    case ItemSet::Standard:
      return !item.is_reverse;
    case ItemSet::Reverse:
      return item.is_reverse;
    case ItemSet::All:
      break;
  }
  return true;
}

bool recalled_under(RecallFeedback feedback, CalibrationRecallRule rule) {
  if (rule == CalibrationRecallRule::Strict) {
    return feedback == RecallFeedback::Good || feedback == RecallFeedback::Easy;
  }
  return feedback != RecallFeedback::Again;
}

bool is_again(const AnswerMark& event) { return event.recall_feedback == RecallFeedback::Again; }

// What the answers of one item showed, for the "cards with" figures.
struct ItemMarks {
  bool high_confidence_failure = false;
  bool recent_high_confidence_failure = false;
  bool low_confidence_success = false;
  bool recent_low_confidence_success = false;
};

// Sorted ascending in IEEE total order, so that a NaN estimate cannot upset the order of the others.
void sort_estimates(std::vector<double>& estimates) {
  std::sort(estimates.begin(), estimates.end(),
            [](double a, double b) { return std::strong_order(a, b) < 0; });
}

// Collects the statistics of one set of items, one item at a time in study-item order.
class GroupStatsBuilder {
 public:
  GroupStatsBuilder(CalibrationRecallRule rule, std::int64_t now) : rule_(rule), now_(now) {}

  void add(const ResolvedItem& item);
  DashboardGroupStats finish() &&;

 private:
  void count_state(const CardSchedule* schedule);
  void count_due(const CardSchedule* schedule);
  void count_recall(const CardSchedule& schedule);
  void count_lapses(const CardSchedule& schedule);
  void count_learning(std::span<const AnswerMark> history);
  void count_confidence(const AnswerMark& event, const AgeWindows& windows, ItemMarks& marks);
  void count_grade(const AnswerMark& event, const AgeWindows& windows);
  void count_marks(const ItemMarks& marks, const AttemptSummary& summary);
  void finish_recall();

  CalibrationRecallRule rule_;
  std::int64_t now_;
  DashboardGroupStats stats_;
  std::vector<double> estimates_;
  double recall_sum_ = 0.0;
  std::uint64_t learned_items_ = 0;
  std::uint64_t answers_to_learn_ = 0;
  std::int64_t seconds_to_learn_ = 0;
};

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

  const std::vector<AnswerMark>* history = item.history;
  if (history == nullptr || history->empty()) return;
  ++stats_.cards_with_answers;
  if (schedule != nullptr) count_learning(*history);
  ItemMarks marks;
  AttemptTally tally;
  for (const AnswerMark& event : *history) {
    const AgeWindows windows = age_windows(now_, event.reviewed_at_unix_seconds);
    count_confidence(event, windows, marks);
    count_grade(event, windows);
    tally.add(event.prompt_guess, event.recall_feedback);
  }
  count_marks(marks, tally.summary(rule_));
}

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

void GroupStatsBuilder::count_due(const CardSchedule* schedule) {
  const std::int64_t due_at = schedule == nullptr ? 0 : schedule->due_at_unix_seconds;
  if (schedule == nullptr || due_at <= now_) ++stats_.due_now;
  if (schedule != nullptr && due_at <= now_) ++stats_.due_now_scheduled;
  for (std::size_t i = 0; i < kDashboardDueHorizons.size(); ++i) {
    if (due_at <= saturating_add_i64(now_, kDashboardDueHorizons[i])) ++stats_.due_by[i];
  }
}

void GroupStatsBuilder::count_recall(const CardSchedule& schedule) {
  const std::optional<double> recall = estimated_recall(schedule, now_);
  if (!recall) return;
  ++stats_.estimated_cards;
  recall_sum_ += *recall;
  estimates_.push_back(*recall);
  if (*recall >= 0.9) {
    ++stats_.likely_known_cards;
  } else if (*recall >= 0.7) {
    ++stats_.mostly_stable_cards;
  } else if (*recall >= 0.5) {
    ++stats_.fragile_cards;
  } else {
    ++stats_.very_low_cards;
  }
  if (*recall < 0.7) ++stats_.at_risk_cards;
}

void GroupStatsBuilder::count_lapses(const CardSchedule& schedule) {
  stats_.scheduled_lapses = saturating_add_u64(stats_.scheduled_lapses, schedule.lapses);
  if (schedule.lapses >= 1) ++stats_.cards_with_lapses;
  if (schedule.lapses >= 2) ++stats_.cards_with_multiple_lapses;
}

void GroupStatsBuilder::count_learning(std::span<const AnswerMark> history) {
  const auto learning = std::find_if_not(history.begin(), history.end(), is_again);
  if (learning == history.end()) return;
  ++learned_items_;
  answers_to_learn_ += static_cast<std::uint64_t>(learning - history.begin()) + 1;
  seconds_to_learn_ = saturating_add_i64(
      seconds_to_learn_,
      saturating_sub_i64(learning->reviewed_at_unix_seconds, history.front().reviewed_at_unix_seconds));
  const AgeWindows windows = age_windows(now_, learning->reviewed_at_unix_seconds);
  if (windows.last_7_days) ++stats_.learned_last_7_days;
  if (windows.previous_7_days) ++stats_.learned_previous_7_days;
  if (windows.last_30_days) {
    ++stats_.learned_last_30_days;
    if (std::none_of(learning + 1, history.end(), is_again)) ++stats_.retained_without_lapse;
  }
}

void GroupStatsBuilder::count_confidence(const AnswerMark& event, const AgeWindows& windows,
                                         ItemMarks& marks) {
  const std::uint8_t guess = prompt_guess_value(event.prompt_guess);
  if (guess == 0) {
    ++stats_.answers_without_confidence;
    return;
  }
  const std::size_t level = guess - 1U;
  const bool recalled = recalled_under(event.recall_feedback, rule_);
  ++stats_.confidence_rated_answers;
  ++stats_.confidence_answers[level];
  stats_.target_low_sum += kConfidenceTargetRanges[level].low;
  stats_.target_high_sum += kConfidenceTargetRanges[level].high;
  if (recalled) {
    ++stats_.confidence_rated_recalled;
    ++stats_.confidence_recalled[level];
  }
  if (guess >= 3 && !recalled) {
    ++stats_.high_confidence_failures;
    marks.high_confidence_failure = true;
    if (windows.last_7_days) {
      ++stats_.recent_high_confidence_failures;
      marks.recent_high_confidence_failure = true;
    }
  }
  if (guess <= 2 && recalled) {
    ++stats_.low_confidence_successes;
    marks.low_confidence_success = true;
    if (windows.last_7_days) {
      ++stats_.recent_low_confidence_successes;
      marks.recent_low_confidence_success = true;
    }
  }
}

void GroupStatsBuilder::count_grade(const AnswerMark& event, const AgeWindows& windows) {
  DashboardAnswerCounts& counts = stats_.answer_counts;
  const bool again = is_again(event);
  ++counts.answers;
  switch (event.recall_feedback) {
    case RecallFeedback::Again:
      ++counts.again_answers;
      break;
    case RecallFeedback::Hard:
      ++counts.hard_answers;
      break;
    case RecallFeedback::Good:
      ++counts.good_answers;
      break;
    case RecallFeedback::Easy:
      ++counts.easy_answers;
      break;
  }
  if (!again) ++counts.recalled_answers;
  if (windows.last_7_days) {
    ++counts.answers_last_7_days;
    if (!again) ++counts.recalled_last_7_days;
    if (again) ++counts.again_last_7_days;
  }
  if (windows.previous_7_days) {
    ++counts.answers_previous_7_days;
    if (!again) ++counts.recalled_previous_7_days;
    if (again) ++counts.again_previous_7_days;
  }
  if (windows.last_30_days) {
    ++counts.answers_last_30_days;
    if (!again) ++counts.recalled_last_30_days;
  }
}

void GroupStatsBuilder::count_marks(const ItemMarks& marks, const AttemptSummary& summary) {
  if (marks.high_confidence_failure) ++stats_.cards_with_high_confidence_failures;
  if (marks.recent_high_confidence_failure) ++stats_.cards_with_recent_high_confidence_failures;
  if (marks.low_confidence_success) ++stats_.cards_with_low_confidence_successes;
  if (marks.recent_low_confidence_success) ++stats_.cards_with_recent_low_confidence_successes;
  // The summary's guess figures are those of the newest guessed answers.
  if (summary.high_confidence_failures >= 2 || summary.latest_high_confidence_failure) {
    ++stats_.overconfident_cards;
  }
  if (summary.low_confidence_successes >= 2) ++stats_.underconfident_cards;
}

void GroupStatsBuilder::finish_recall() {
  if (estimates_.empty()) return;
  const std::size_t count = estimates_.size();
  sort_estimates(estimates_);
  stats_.average_recall = recall_sum_ / static_cast<double>(count);
  stats_.median_recall =
      count % 2 == 1 ? estimates_[count / 2] : (estimates_[count / 2 - 1] + estimates_[count / 2]) / 2.0;
  const std::size_t weakest = (count + 9) / 10;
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
    stats_.average_seconds_to_learn = seconds_to_learn_ / static_cast<std::int64_t>(learned_items_);
  }
  return std::move(stats_);
}

DashboardGroupStats group_stats(std::span<const ResolvedItem> items, ItemSet set, CalibrationRecallRule rule,
                                std::int64_t now) {
  GroupStatsBuilder builder(rule, now);
  for (const ResolvedItem& item : items) {
    if (in_set(item, set)) builder.add(item);
  }
  return std::move(builder).finish();
}

}  // namespace

LearningDashboardModel build_learning_dashboard_model(const LearningDashboardInput& input,
                                                      CalibrationRecallRule rule, std::int64_t now) {
  const std::vector<ResolvedItem> items = dashboard_detail::resolve_items(input);
  LearningDashboardModel model;
  model.overall = group_stats(items, ItemSet::All, rule, now);
  model.standard = group_stats(items, ItemSet::Standard, rule, now);
  const bool has_reverse_items =
      std::any_of(items.begin(), items.end(), [](const ResolvedItem& item) { return item.is_reverse; });
  if (has_reverse_items) model.reversed = group_stats(items, ItemSet::Reverse, rule, now);
  dashboard_detail::add_answer_days(model, items);
  dashboard_detail::add_review_passes(model, input.review_passes, now);
  dashboard_detail::add_deck_intake(model, items, now);
  model.calibration_recall_rule = rule;
  return model;
}

}  // namespace brelin
