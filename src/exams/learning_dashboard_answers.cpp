/*
 * Folds answers one at a time into facts per key and into counts by guess, grade and age, from
 * which the figures of a set of items are read later. add() updates the key's facts, then files
 * the answer in counts_ when it is older than 30 days, or else in recent_, whose ages are worked
 * out afresh at each read; that lets move_to advance the time without a new scan. Facts that
 * depend on time order hold for a key listed by keys_out_of_time_order once refold_in_time_order
 * has been given its sorted history.
 */
#include "exams/learning_dashboard_answers.h"

#include <algorithm>
#include <string>

#include "exams/learning_dashboard_model_steps.h"

namespace brelin {
namespace {

using dashboard_detail::age_windows;
using dashboard_detail::AgeWindows;

constexpr std::size_t kGrades = 4;

// The rules differ on Hard alone: Strict counts it as not recalled, otherwise just Again fails.
bool recalled_under(RecallFeedback feedback, CalibrationRecallRule rule) {
  if (rule == CalibrationRecallRule::Strict) {
    return feedback == RecallFeedback::Good || feedback == RecallFeedback::Easy;
  }
  return feedback != RecallFeedback::Again;
}

std::vector<std::string_view> item_keys(std::span<const DashboardItem> items) {
  std::vector<std::string_view> keys;
  keys.reserve(items.size());
  for (const DashboardItem& item : items) keys.push_back(item.key);
  return keys;
}

// The windows of an age class of DashboardAnswerFold.
AgeWindows windows_of_age(std::size_t age) { return {age == 0, age == 1, age <= 2}; }

// Counts `count` answers of one guess, grade and age into `stats`, as one answer at a time would.
void add_confidence(DashboardGroupStats& stats, std::uint8_t guess, bool recalled, const AgeWindows& windows,
                    std::uint64_t count) {
  // Guess 0 stands for an answer without a confidence rating. It has to leave here, because `guess
  // - 1` below would wrap round and index far outside the arrays.
  if (guess == 0) {
    stats.answers_without_confidence += count;
    return;
  }
  const std::size_t level = guess - 1U;
  stats.confidence_rated_answers += count;
  stats.confidence_answers[level] += count;
  if (recalled) {
    stats.confidence_rated_recalled += count;
    stats.confidence_recalled[level] += count;
  }
  // `recalled` follows the calibration rule, so under Strict a Hard answer with guess 3 counts as
  // a high-confidence failure, although add_grades counts the same answer as recalled.
  if (guess >= 3 && !recalled) {
    stats.high_confidence_failures += count;
    if (windows.last_7_days) stats.recent_high_confidence_failures += count;
  }
  if (guess <= 2 && recalled) {
    stats.low_confidence_successes += count;
    if (windows.last_7_days) stats.recent_low_confidence_successes += count;
  }
}

void add_grades(DashboardAnswerCounts& counts, RecallFeedback feedback, const AgeWindows& windows,
                std::uint64_t count) {
  // The grade counts ignore the calibration rule: here every grade but Again is a recall.
  const bool again = feedback == RecallFeedback::Again;
  counts.answers += count;
  switch (feedback) {
    case RecallFeedback::Again:
      counts.again_answers += count;
      break;
    case RecallFeedback::Hard:
      counts.hard_answers += count;
      break;
    case RecallFeedback::Good:
      counts.good_answers += count;
      break;
    case RecallFeedback::Easy:
      counts.easy_answers += count;
      break;
  }
  if (!again) counts.recalled_answers += count;
  if (windows.last_7_days) {
    counts.answers_last_7_days += count;
    (again ? counts.again_last_7_days : counts.recalled_last_7_days) += count;
  }
  if (windows.previous_7_days) {
    counts.answers_previous_7_days += count;
    (again ? counts.again_previous_7_days : counts.recalled_previous_7_days) += count;
  }
  if (windows.last_30_days) {
    counts.answers_last_30_days += count;
    if (!again) counts.recalled_last_30_days += count;
  }
}

}  // namespace

DashboardAnswerFold::DashboardAnswerFold(std::span<const DashboardItem> items, CalibrationRecallRule rule,
                                         std::int64_t now)
    : rule_(rule), now_(now), keys_(item_keys(items)) {
  weights_.resize(keys_.size());
  facts_.resize(keys_.size());
  for (const DashboardItem& item : items) {
    // Each item's key was put into keys_ above, so the lookup finds it. Two standard items with
    // one key share a number and give it the weights all 2, standard 2, reverse 0.
    SetWeights& weights = weights_[*keys_.find(item.key)];
    ++weights.all;
    ++(item.is_reverse ? weights.reverse : weights.standard);
  }
}

std::size_t DashboardAnswerFold::age_of(std::int64_t answered_at) const {
  const AgeWindows windows = age_windows(now_, answered_at);
  // The 30-day window covers the two younger ones as well, so it is tested last.
  if (windows.last_7_days) return 0;
  if (windows.previous_7_days) return 1;
  return windows.last_30_days ? 2 : 3;
}

// Takes one answer of a key at its place, counted from 0. The answers Again, Good, Again give
// learning_answer 2, learned_at the time of the second, and again_after_learning true.
void DashboardAnswerFold::add_in_order(KeyAnswerFacts& facts, const AnswerMark& answer, std::uint64_t place) {
  const bool again = answer.recall_feedback == RecallFeedback::Again;
  if (place == 0) facts.first_answer_at = answer.reviewed_at_unix_seconds;
  if (facts.learning_answer == 0 && !again) {
    facts.learning_answer = place + 1;
    facts.learned_at = answer.reviewed_at_unix_seconds;
  } else if (facts.learning_answer != 0 && again) {
    facts.again_after_learning = true;
  }
  facts.tally.add(answer.prompt_guess, answer.recall_feedback);
}

// Sets `mark` and keeps the newest time it was set at.
void mark_at(bool& mark, std::int64_t& newest_at, std::int64_t at) {
  // The first time is taken as it is, since the initial 0 is no real time and would win over a
  // time before 1970.
  newest_at = mark ? std::max(newest_at, at) : at;
  mark = true;
}

// What is set here does not depend on the order of the answers, so refold_in_time_order can leave
// it alone.
void DashboardAnswerFold::add_marks(KeyAnswerFacts& facts, const AnswerMark& answer) const {
  const std::uint8_t guess = prompt_guess_value(answer.prompt_guess);
  if (guess == 0) return;
  const bool recalled = recalled_under(answer.recall_feedback, rule_);
  const std::int64_t at = answer.reviewed_at_unix_seconds;
  if (guess >= 3 && !recalled)
    mark_at(facts.high_confidence_failure, facts.newest_high_confidence_failure_at, at);
  if (guess <= 2 && recalled)
    mark_at(facts.low_confidence_success, facts.newest_low_confidence_success_at, at);
}

void DashboardAnswerFold::count_answer(std::uint32_t number, std::uint8_t guess, std::size_t grade,
                                       std::size_t age, std::array<ClassCounts, 3>& counts) const {
  // Packs three digits into one index: guess 3, grade 2 and age 1 give (3 * 4 + 2) * 4 + 1 = 57.
  // add_answer_counts unpacks it in the same layout, so the two must change together.
  const std::size_t answer_class = (guess * kGrades + grade) * kAges + age;
  const SetWeights& weights = weights_[number];
  counts[0][answer_class] += weights.all;
  counts[1][answer_class] += weights.standard;
  counts[2][answer_class] += weights.reverse;
}

void DashboardAnswerFold::add(std::uint32_t number, const AnswerMark& answer) {
  KeyAnswerFacts& facts = facts_[number];
  const std::int64_t at = answer.reviewed_at_unix_seconds;
  // Comparing with the answer just before is enough, as any disorder shows as at least one step
  // back in time. Equal times are in order.
  if (facts.answers != 0 && at < facts.latest_answer_at) facts.out_of_time_order = true;
  // facts.answers does not include this answer yet and so is its place from 0; the increment has
  // to come after.
  add_in_order(facts, answer, facts.answers);
  facts.latest_answer_at = at;
  ++facts.answers;
  add_marks(facts, answer);
  const std::uint8_t guess = prompt_guess_value(answer.prompt_guess);
  const auto grade = static_cast<std::uint8_t>(recall_feedback_value(answer.recall_feedback) - 1U);
  // Only an answer older than 30 days keeps its age as time goes on.
  if (age_of(at) == kOlderAge) {
    count_answer(number, guess, grade, kOlderAge, counts_);
  } else {
    recent_.push_back({at, number, guess, grade});
  }
  const SetWeights& weights = weights_[number];
  const std::array<std::uint32_t, 3> set_weights{weights.all, weights.standard, weights.reverse};
  for (std::size_t set = 0; set < set_weights.size(); ++set) {
    // Summed answer by answer, in the order given, as the figures were always summed.
    if (guess == 0) continue;
    for (std::uint32_t item = 0; item < set_weights[set]; ++item) {
      target_sums_[set].low += kConfidenceTargetRanges[guess - 1U].low;
      target_sums_[set].high += kConfidenceTargetRanges[guess - 1U].high;
    }
  }
  const std::int64_t day = dashboard_detail::unix_day(at);
  // Drops repeats of neighbouring answers alone. A scan that goes key by key can return to a day,
  // and answer_days counts the distinct ones.
  if (days_.empty() || days_.back() != day) days_.push_back(day);
}

bool DashboardAnswerFold::move_to(std::int64_t now) {
  // Answers in counts_ no longer have their times, so they could not be moved back into a younger
  // window.
  if (now < now_) return false;
  now_ = now;
  return true;
}

void DashboardAnswerFold::start_again() {
  // Same size as before, so the key numbers stay valid; keys, weights, rule and time are kept for
  // the new scan.
  facts_.assign(facts_.size(), KeyAnswerFacts{});
  counts_ = {};
  recent_.clear();
  target_sums_ = {};
  days_.clear();
}

std::vector<std::uint32_t> DashboardAnswerFold::keys_out_of_time_order() const {
  std::vector<std::uint32_t> numbers;
  for (std::uint32_t number = 0; number < facts_.size(); ++number) {
    if (facts_[number].out_of_time_order) numbers.push_back(number);
  }
  return numbers;
}

void DashboardAnswerFold::refold_in_time_order(std::uint32_t number, std::span<const AnswerMark> history) {
  KeyAnswerFacts& facts = facts_[number];
  // Resets what add_in_order writes and nothing else. The number of answers, the marks, the class
  // counts and the days are the same in any order, and counting them again would double them.
  facts.tally = AttemptTally{};
  facts.first_answer_at = 0;
  facts.learning_answer = 0;
  facts.learned_at = 0;
  facts.again_after_learning = false;
  for (std::size_t place = 0; place < history.size(); ++place) add_in_order(facts, history[place], place);
  facts.out_of_time_order = false;
}

const KeyAnswerFacts* DashboardAnswerFold::facts_of(std::string_view key) const {
  const std::optional<std::uint32_t> number = keys_.find(key);
  return number ? &facts_[*number] : nullptr;
}

void DashboardAnswerFold::add_answer_counts(DashboardItemSet set, DashboardGroupStats& stats) const {
  // Recent answers are added to a copy, so that a later call, perhaps at a later time, starts
  // again from the older answers and gives each recent one its new age.
  std::array<ClassCounts, 3> all_counts = counts_;
  for (const RecentAnswer& answer : recent_)
    count_answer(answer.number, answer.guess, answer.grade, age_of(answer.at), all_counts);
  const ClassCounts& counts = all_counts[static_cast<std::size_t>(set)];
  for (std::size_t answer_class = 0; answer_class < kClasses; ++answer_class) {
    const std::uint64_t count = counts[answer_class];
    if (count == 0) continue;
    // Undoes the packing of count_answer: 57 / 16 is guess 3, 57 / 4 % 4 is grade 2 and 57 % 4 is
    // age 1. The grade was stored one below its feedback value, hence the + 1.
    const auto guess = static_cast<std::uint8_t>(answer_class / (kGrades * kAges));
    const auto feedback = static_cast<RecallFeedback>(answer_class / kAges % kGrades + 1);
    const AgeWindows windows = windows_of_age(answer_class % kAges);
    add_confidence(stats, guess, recalled_under(feedback, rule_), windows, count);
    add_grades(stats.answer_counts, feedback, windows, count);
  }
  stats.target_low_sum += target_sums_[static_cast<std::size_t>(set)].low;
  stats.target_high_sum += target_sums_[static_cast<std::size_t>(set)].high;
}

std::uint64_t DashboardAnswerFold::stored_answers() const {
  std::uint64_t answers = 0;
  for (const KeyAnswerFacts& facts : facts_) answers += facts.answers;
  return answers;
}

std::uint64_t DashboardAnswerFold::answer_days() const { return dashboard_detail::count_distinct(days_); }

DashboardAnswerFold fold_answer_histories(std::span<const DashboardItem> items,
                                          const AnswerHistoriesByKey& histories, CalibrationRecallRule rule,
                                          std::int64_t now) {
  DashboardAnswerFold fold(items, rule, now);
  for (std::uint32_t number = 0; number < fold.keys().size(); ++number) {
    const auto found = histories.find(std::string(fold.keys().key(number)));
    // A key without a history keeps its empty facts. Histories come oldest first, so no key needs
    // a refold afterwards.
    if (found == histories.end()) continue;
    for (const AnswerMark& answer : found->second) fold.add(number, answer);
  }
  return fold;
}

}  // namespace brelin
