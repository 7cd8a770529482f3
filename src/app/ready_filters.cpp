/*
 * Decides which items each filter of the card list passes, and counts them. Filters that need more
 * than the item and its schedule are worked out for the whole list first, as one word of bits per
 * item (mark_ready_filter_members); marked_item_passes_ready_filter then answers for a single item
 * from its bits, the clock and its schedule. Schedules and answer summaries are copied into arrays
 * in item order, which the inputs may keep between calls. A kept copy is reused when it belongs to
 * the same map and number of items, else a new one is made for the call.
 */
#include "app/ready_filters.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <compare>
#include <unordered_map>
#include <utility>

#include "app/ready_list_steps.h"
#include "common/text.h"
#include "settings/translations.h"

namespace brelin {
namespace {

// Indexed by the filter's value.
constexpr std::array<std::string_view, kReadyCardFilterCount> kFilterLabels{
    "All cards",
    "Due cards",
    "New cards",
    "Not due cards",
    "Suspended cards",
    "Flagged cards",
    "Deferred cards",
    "Non-reversible cards",
    "Reverse cards",
    "Duplicated prompts",
    "Duplicated responses",
    "Problem cards",
    "Asymmetry issues",
    "High-confidence failures",
    "Low-confidence successes",
};

constexpr std::array<ReadyCardFilter, 4> kStatisticalFilters{
    ReadyCardFilter::ProblemCards, ReadyCardFilter::AsymmetryIssues, ReadyCardFilter::HighConfidenceFailures,
    ReadyCardFilter::LowConfidenceSuccesses};

// Statistics need at least this many answers before a card can be a problem card or an asymmetry issue.
constexpr std::uint64_t kMinimumStatisticalAttempts = 4;
// The floors keep a well-known deck from always having problem cards: when the 80th percentile of
// its cards lies below the floor, the floor is the threshold.
constexpr double kAgainRateFloor = 0.25;
constexpr double kLapseRateFloor = 0.2;
constexpr double kDifficultyFloor = 8.0;
// Measured between smoothed rates. With four answers each, 4 good against 2 gives 0.83 and 0.5,
// enough of a gap; 4 against 3 gives 0.83 and 0.67, which is not.
constexpr double kAsymmetryGap = 0.3;

// Most sets are empty or small; an empty one answers without hashing the key.
bool contains(const DatumKeySet& keys, const std::string& key) { return !keys.empty() && keys.contains(key); }

std::string_view side_text(const StudyItem& item, ItemSide side) {
  return side == ItemSide::Prompt ? item.datum.prompt : item.datum.response;
}

// `whole` must not be 0. The callers pass the attempts of candidates, which have at least
// kMinimumStatisticalAttempts.
double rate(std::uint64_t part, std::uint64_t whole) {
  return static_cast<double>(part) / static_cast<double>(whole);
}

// Smoothed so that a few answers cannot make a rate of 0 or 1.
double smoothed_success_rate(const AttemptSummary& summary) {
  // No answers at all would give 1/2, four good ones out of four give 5/6 and none out of four
  // 1/6.
  return static_cast<double>(summary.good_or_easy_count + 1) / static_cast<double>(summary.attempts + 2);
}

// Two passes over the candidates: the first gathers their rates to set the thresholds, the second
// compares each candidate with them. The thresholds are therefore relative to the deck, and an
// answer to one card can change whether another is a problem.
std::vector<std::size_t> collect_problem_items(const std::vector<std::size_t>& candidates,
                                               std::span<const AttemptSummary> summaries,
                                               std::span<const ScheduleStatsInput> schedules) {
  std::vector<double> again_rates;
  std::vector<double> lapse_rates;
  std::vector<double> difficulties;
  for (const std::size_t index : candidates) {
    const AttemptSummary& summary = summaries[index];
    again_rates.push_back(rate(summary.again_count, summary.attempts));
    const ScheduleStatsInput& schedule = schedules[index];
    // A card without a schedule adds neither lapses nor difficulty, as made-up zeros would pull
    // both thresholds down.
    if (!schedule.scheduled) continue;
    lapse_rates.push_back(rate(schedule.lapses, summary.attempts));
    difficulties.push_back(schedule.difficulty);
  }
  const double again_threshold = percentile_threshold(std::move(again_rates), kAgainRateFloor);
  const double lapse_threshold = percentile_threshold(std::move(lapse_rates), kLapseRateFloor);
  const double difficulty_threshold = percentile_threshold(std::move(difficulties), kDifficultyFloor);

  std::vector<std::size_t> problems;
  for (const std::size_t index : candidates) {
    const AttemptSummary& summary = summaries[index];
    const ScheduleStatsInput& schedule = schedules[index];
    // Recent answers count on their own, whatever the thresholds: two failures in a window of at
    // least four are enough.
    const bool recent_trouble = summary.recent_window >= 4 && summary.recent_again_count >= 2;
    // At least, not above: the card whose rate sets the threshold passes as well. Rates of 0,
    // 0.25, 0.5, 0.5 and 0.75 give a threshold of 0.5, which three of the five cards reach.
    const bool often_again = rate(summary.again_count, summary.attempts) >= again_threshold;
    const bool hard_schedule =
        schedule.scheduled && (schedule.difficulty >= difficulty_threshold ||
                               rate(schedule.lapses, summary.attempts) >= lapse_threshold);
    if (recent_trouble || often_again || hard_schedule) problems.push_back(index);
  }
  return problems;
}

// The weaker direction of every card whose two directions are both listed, both answered often enough, and
// recalled at clearly different rates.
std::vector<std::size_t> collect_asymmetry_items(std::span<const StudyItem> items,
                                                 std::span<const AttemptSummary> summaries) {
  std::vector<std::size_t> weaker;
  // Without a reverse item there is no pair to compare, so the map of forward keys is not built.
  if (std::none_of(items.begin(), items.end(), [](const StudyItem& item) { return item.is_reverse; }))
    return weaker;
  // The views point into the items' own keys, so the map must not outlive the list.
  std::unordered_map<std::string_view, std::size_t> forward_items;
  for (std::size_t index = 0; index < items.size(); ++index) {
    if (!items[index].is_reverse) forward_items.emplace(items[index].key, index);
  }
  for (std::size_t index = 0; index < items.size(); ++index) {
    const StudyItem& reverse = items[index];
    if (!reverse.is_reverse) continue;
    const auto card_key = strip_reverse_suffix(reverse.key);
    if (!card_key) continue;
    const auto forward = forward_items.find(*card_key);
    // The forward item can be absent from the list given; the pair is then passed over.
    if (forward == forward_items.end()) continue;
    const AttemptSummary& forward_summary = summaries[forward->second];
    const AttemptSummary& reverse_summary = summaries[index];
    if (forward_summary.attempts < kMinimumStatisticalAttempts ||
        reverse_summary.attempts < kMinimumStatisticalAttempts) {
      continue;
    }
    const double forward_rate = smoothed_success_rate(forward_summary);
    const double reverse_rate = smoothed_success_rate(reverse_summary);
    if (std::fabs(forward_rate - reverse_rate) < kAsymmetryGap) continue;
    // The rates differ by at least the gap here, so there is no tie to settle. The result follows
    // the order of the reverse items and is not sorted by index.
    weaker.push_back(reverse_rate > forward_rate ? forward->second : index);
  }
  return weaker;
}

// The items each statistical filter passes, by index in the item list.
struct StatisticalItems {
  std::vector<std::size_t> problems;
  std::vector<std::size_t> asymmetries;
  std::vector<std::size_t> high_confidence_failures;
  std::vector<std::size_t> low_confidence_successes;
};

// From each item's summary and schedule copied in item order: every pass walks arrays, not map nodes.
StatisticalItems find_statistical_items(std::span<const StudyItem> items,
                                        std::span<const AttemptSummary> summaries,
                                        std::span<const ScheduleStatsInput> schedules) {
  // The three inputs run in the same order: one index stands for the same item in each of them.
  StatisticalItems found;
  std::vector<std::size_t> candidates;
  for (std::size_t index = 0; index < summaries.size(); ++index) {
    const AttemptSummary& summary = summaries[index];
    if (summary.attempts >= kMinimumStatisticalAttempts) candidates.push_back(index);
    // The two confidence filters need no minimum of answers: a single failure is enough when it is
    // the latest, otherwise it takes two.
    if (summary.latest_high_confidence_failure || summary.high_confidence_failures >= 2) {
      found.high_confidence_failures.push_back(index);
    }
    if (summary.low_confidence_successes >= 2) found.low_confidence_successes.push_back(index);
  }
  found.problems = collect_problem_items(candidates, summaries, schedules);
  found.asymmetries = collect_asymmetry_items(items, summaries);
  return found;
}

// Calls `copy` with the position of every item of `looked_up`, in ranges at once; returns how many items
// have a value.
template <class ByKey, class Copy>
std::size_t copy_every_item(const ItemLookUps<ByKey>& looked_up, const Copy& copy) {
  const auto& by_item = looked_up.by_item;
  // The ranges run at once, so `copy` may write only what belongs to the position it is given.
  fork_join_ranges(by_item.size(), kLeastItemsPerRange, [&copy](std::size_t begin, std::size_t end) {
    for (std::size_t at = begin; at < end; ++at) copy(at);
  });
  return by_item.size() - static_cast<std::size_t>(std::ranges::count(by_item, nullptr));
}

// Calls `copy` with the position of every item pointing to `value`, an element of `by_key`: only `position`
// when it points there and each value has one item (`items_with_a_value` is the count of values), else a
// walk over every item.
template <class ByKey, class Copy>
void copy_items_of(const ItemLookUps<ByKey>& looked_up, std::size_t items_with_a_value,
                   const typename ByKey::mapped_type* value, std::optional<std::size_t> position,
                   const Copy& copy) {
  const auto& by_item = looked_up.by_item;
  const bool one_item_per_value = items_with_a_value == looked_up.by_key->size();
  // The position is only a hint: one past the end, or one that points to another value, leads to
  // the walk below.
  if (one_item_per_value && position && *position < by_item.size() && by_item[*position] == value)
    return copy(*position);
  // Items with equal keys share one value.
  for (std::size_t at = 0; at < by_item.size(); ++at) {
    if (by_item[at] == value) copy(at);
  }
}

// IEEE total order, in which the thresholds rank their values.
bool totally_before(double a, double b) { return std::strong_order(a, b) < 0; }

double median_of_three(double a, double b, double c) {
  // Puts a and b in order, after which c falls before, between or after them. For 3, 1, 2 the swap
  // gives a = 1 and b = 3, and c = 2 is the median.
  if (totally_before(b, a)) std::swap(a, b);
  return totally_before(c, a) ? a : totally_before(c, b) ? c : b;
}

// The value at `rank` (from 0) of `values` in total order; reorders them. Each round sets every value equal
// to its pivot aside at once: std::nth_element alone grows faster than the values when a few of them repeat,
// as the rates of a deck's cards do. Its own rounds are bounded the same way, which it then finishes.
double value_at_rank(std::span<double> values, std::size_t rank) {
  // `rank` must be less than the number of values, so the span must not be empty: the first round
  // reads its first, middle and last value.
  auto first = values.begin();
  auto last = values.end();
  // Stays fixed while the range closes in on it. Each round moves only values inside the range, so
  // those left outside are already on their proper side.
  const auto nth = first + static_cast<std::ptrdiff_t>(rank);
  // The bound limits the rounds when pivots split badly: five values allow six rounds, a thousand
  // allow twenty.
  for (auto rounds = 2 * std::bit_width(values.size()); rounds > 0; --rounds) {
    const double pivot = median_of_three(*first, first[(last - first) / 2], last[-1]);
    // The two partitions leave smaller values, then equal ones, then larger ones. The pivot comes
    // from the range itself, so the equal part is never empty and each round shrinks the range.
    // For 0.5, 0.25, 0.5, 0.75, 0 and rank 3 the pivot is 0.5, two values are smaller and two
    // equal; rank 3 falls among the equal ones and 0.5 is returned.
    const auto lower = std::partition(first, last, [pivot](double v) { return totally_before(v, pivot); });
    const auto upper = std::partition(lower, last, [pivot](double v) { return !totally_before(pivot, v); });
    if (nth < lower) {
      last = lower;
    } else if (nth >= upper) {
      first = upper;
    } else {
      return pivot;  // equal in total order: the same bits
    }
  }
  // Reached only when the rounds ran out; the range left still holds the wanted rank.
  std::nth_element(first, nth, last, totally_before);
  return *nth;
}

// The filters that suspended and deferred items never pass.
bool is_active_only(ReadyCardFilter filter) {
  switch (filter) {
    case ReadyCardFilter::Due:
    case ReadyCardFilter::New:
    case ReadyCardFilter::NotDue:
    case ReadyCardFilter::ProblemCards:
    case ReadyCardFilter::AsymmetryIssues:
    case ReadyCardFilter::HighConfidenceFailures:
    case ReadyCardFilter::LowConfidenceSuccesses:
      return true;
    default:
      return false;
  }
}

// The test of a filter that is not decided by membership (All, Reverse and the three schedule filters), the
// set-aside rule left to the caller; `schedule` is read by the three schedule filters only.
bool passes_item_test(const StudyItem& item, ReadyCardFilter filter, std::int64_t now,
                      const CardSchedule* schedule) {
  switch (filter) {
    case ReadyCardFilter::All:
      return true;
    case ReadyCardFilter::Reverse:
      return item.is_reverse;
    case ReadyCardFilter::Due:
      // An item without a schedule passes both Due and New and never Not due. At one time, Due and
      // Not due are exact opposites.
      return schedule == nullptr || schedule->due_at_unix_seconds <= now;
    case ReadyCardFilter::New:
      return schedule == nullptr || schedule->memory_state == MemoryState::New;
    case ReadyCardFilter::NotDue:
      return schedule != nullptr && schedule->due_at_unix_seconds > now;
    // The membership filters end here, as their answer lies in the marks;
    // marked_item_passes_ready_filter settles them before it calls this.
    default:
      return false;
  }
}

// The filters answered from a bit in the marks. One added here also needs a step in
// mark_ready_filter_members that sets its bit, or it passes nothing.
constexpr std::array<ReadyCardFilter, 10> kMembershipFilters{ReadyCardFilter::Suspended,
                                                             ReadyCardFilter::Flagged,
                                                             ReadyCardFilter::Deferred,
                                                             ReadyCardFilter::NonReversible,
                                                             ReadyCardFilter::DuplicatePrompts,
                                                             ReadyCardFilter::DuplicateResponses,
                                                             ReadyCardFilter::ProblemCards,
                                                             ReadyCardFilter::AsymmetryIssues,
                                                             ReadyCardFilter::HighConfidenceFailures,
                                                             ReadyCardFilter::LowConfidenceSuccesses};

// The filter's value is the bit's position, so values must stay below 32. Suspended has the value
// 4 and Deferred 6, which gives 16 and 64.
constexpr std::uint32_t filter_bit(ReadyCardFilter filter) { return 1U << static_cast<unsigned>(filter); }

constexpr std::uint32_t kMembershipBits = [] {
  std::uint32_t bits = 0;
  for (const ReadyCardFilter filter : kMembershipFilters) bits |= filter_bit(filter);
  return bits;
}();

// A mark that shares a bit with these two (16 + 64 = 80) belongs to an item that is set aside.
constexpr std::uint32_t kSetAsideBits =
    filter_bit(ReadyCardFilter::Suspended) | filter_bit(ReadyCardFilter::Deferred);

// Whether `filter` reads a stored state: its own, or suspension and deferral, which rule it out.
bool reads_stored_states(ReadyCardFilter filter) {
  // The filters for active items are included because their marks must show suspension and
  // deferral, even when only one such filter is asked for.
  return is_active_only(filter) || filter == ReadyCardFilter::Suspended ||
         filter == ReadyCardFilter::Flagged || filter == ReadyCardFilter::Deferred ||
         filter == ReadyCardFilter::NonReversible;
}

// The four stored states of each item as bits. The four sets are small: one map of their keys spares a
// look-up per set and item.
void mark_stored_states(std::span<const StudyItem> items, const ReadyFilterInputs& inputs,
                        ReadyFilterMarks& marks) {
  // Keyed by views of the strings in the input sets, which stay in place during this call.
  std::unordered_map<std::string_view, std::uint32_t> stored_states;
  for (const auto& [filter, keys] :
       {std::pair{ReadyCardFilter::Suspended, &inputs.suspended_keys},
        std::pair{ReadyCardFilter::Flagged, &inputs.flagged_keys},
        std::pair{ReadyCardFilter::Deferred, &inputs.deferred_keys},
        std::pair{ReadyCardFilter::NonReversible, &inputs.non_reversible_keys}}) {
    // A key in several sets gathers their bits: one that is suspended (16) and flagged (32) ends
    // with 48.
    for (const std::string& key : *keys) stored_states[key] |= filter_bit(filter);
  }
  if (stored_states.empty()) return;
  for (std::size_t index = 0; index < items.size(); ++index) {
    const auto found = stored_states.find(items[index].key);
    if (found != stored_states.end()) marks[index] |= found->second;
  }
}

// The repeated side texts the inputs keep when they were marked for `items`, else marked now into `made`.
const std::vector<bool>& repeated_side_texts(std::span<const StudyItem> items,
                                             const ReadyFilterInputs& inputs, ItemSide side,
                                             std::vector<bool>& made) {
  const RepeatedItemTexts* kept = inputs.repeated_texts.get();
  // The list is recognised by its address and length; no text is compared.
  if (kept != nullptr && kept->items().data() == items.data() && kept->items().size() == items.size())
    return kept->repeated(side);
  made = mark_repeated_side_texts(items, side);
  return made;
}

void mark_repeated(std::span<const StudyItem> items, const ReadyFilterInputs& inputs, ReadyCardFilter filter,
                   ItemSide side, ReadyFilterMarks& marks) {
  // Lives here because the reference below may point to it.
  std::vector<bool> made;
  const std::vector<bool>& repeated = repeated_side_texts(items, inputs, side, made);
  for (std::size_t index = 0; index < items.size(); ++index) {
    if (repeated[index]) marks[index] |= filter_bit(filter);
  }
}

void mark_statistical_items(std::span<const StudyItem> items, const ReadyFilterInputs& inputs,
                            ReadyFilterMarks& marks) {
  // The arrays may belong to shared copies that live only until this statement ends. What comes
  // back holds indices alone, so nothing points into them afterwards.
  const StatisticalItems found = find_statistical_items(items, item_review_stats_of(items, inputs)->summaries,
                                                        item_schedules_of(items, inputs)->stats_inputs);
  const auto mark = [&marks](ReadyCardFilter filter, const std::vector<std::size_t>& marked_indices) {
    for (std::size_t index : marked_indices) marks[index] |= filter_bit(filter);
  };
  mark(ReadyCardFilter::ProblemCards, found.problems);
  mark(ReadyCardFilter::AsymmetryIssues, found.asymmetries);
  mark(ReadyCardFilter::HighConfidenceFailures, found.high_confidence_failures);
  mark(ReadyCardFilter::LowConfidenceSuccesses, found.low_confidence_successes);
}

// Counts every filter `item` passes, the membership tests answered from `marks`.
void add_passed_filters(const StudyItem& item, std::uint32_t marks, std::int64_t now,
                        const CardSchedule* schedule, ReadyFilterCounts& counts) {
  for (std::size_t value = 0; value < kReadyCardFilterCount; ++value) {
    // Adds 0 or 1 per filter, so one item can count under several: an active forward item without
    // a schedule or marks counts under All, Due and New.
    counts[value] +=
        marked_item_passes_ready_filter(item, marks, static_cast<ReadyCardFilter>(value), now, schedule);
  }
}

}  // namespace

std::string_view ready_filter_label(ReadyCardFilter filter, Language language) {
  // The English label is the key of the look-up. A value beyond the table makes at() throw.
  return lookup_translation(language_code(language), kFilterLabels.at(static_cast<std::size_t>(filter)));
}

std::vector<std::string> collect_filter_choice_labels(Language language,
                                                      const std::optional<ReadyFilterCounts>& counts) {
  std::vector<std::string> labels;
  labels.reserve(kReadyCardFilterCount);
  // The labels follow the filters' values, so a label's place in the list is its filter's value.
  // With a count, one reads "Due cards (12)".
  for (std::size_t value = 0; value < kReadyCardFilterCount; ++value) {
    std::string label(ready_filter_label(static_cast<ReadyCardFilter>(value), language));
    if (counts) label += " (" + std::to_string((*counts)[value]) + ")";
    labels.push_back(std::move(label));
  }
  return labels;
}

bool item_matches_text_filter(const StudyItem& item, std::string_view search_text) {
  // Prepares the search text anew for each call; a loop over many items does better with one
  // SearchText, as in count_ready_filter_matches.
  return ready_list::SearchText(search_text).matches(item);
}

std::string normalized_item_side_text(const StudyItem& item, ItemSide side) {
  return normalize_line_breaks(side_text(item, side));
}

double percentile_threshold(std::vector<double> values, double floor) {
  // With nothing to rank the floor stands, and value_at_rank is spared an empty range.
  if (values.empty()) return floor;
  const std::size_t n = values.size();
  // Counts from 1, hence the 1 taken off below: 5 values give rank 4, 10 give 8 and a single one
  // gives 1. fmax also yields the floor when the value found is not a number.
  const std::size_t nearest_rank = (4 * n + 4) / 5;  // ceil(0.8 n) without rounding error
  // Only the value at that rank matters: placing it alone grows with the values, where a sort would not.
  return std::fmax(value_at_rank(values, std::min(n, nearest_rank) - 1), floor);
}

ReadyFilterMarks mark_ready_filter_members(std::span<const StudyItem> items, const ReadyFilterInputs& inputs,
                                           std::optional<ReadyCardFilter> only) {
  // Without `only` every filter is read. With it, the other filters' bits may be missing, so such
  // marks serve that one filter and not the counts of all.
  const auto reads = [only](ReadyCardFilter filter) { return !only || *only == filter; };
  ReadyFilterMarks marks(items.size(), 0);
  if (!only || reads_stored_states(*only)) mark_stored_states(items, inputs, marks);
  if (reads(ReadyCardFilter::DuplicatePrompts))
    mark_repeated(items, inputs, ReadyCardFilter::DuplicatePrompts, ItemSide::Prompt, marks);
  if (reads(ReadyCardFilter::DuplicateResponses))
    mark_repeated(items, inputs, ReadyCardFilter::DuplicateResponses, ItemSide::Response, marks);
  // Without review statistics the four bits stay clear and those filters pass nothing. Asking for
  // one of them marks all four, as they come out of the same walk.
  if (inputs.review_stats && std::ranges::any_of(kStatisticalFilters, reads))
    mark_statistical_items(items, inputs, marks);
  return marks;
}

bool marked_item_passes_ready_filter(const StudyItem& item, std::uint32_t marks, ReadyCardFilter filter,
                                     std::int64_t now, const CardSchedule* schedule) {
  // Comes before the membership test: a suspended problem card has both bits set but must not pass
  // as a problem card. It still passes All and Suspended.
  if (is_active_only(filter) && (marks & kSetAsideBits) != 0) return false;
  if ((kMembershipBits & filter_bit(filter)) != 0) return (marks & filter_bit(filter)) != 0;
  return passes_item_test(item, filter, now, schedule);
}

ScheduleSortInput schedule_sort_input(const CardSchedule* schedule) {
  if (schedule == nullptr) return {};
  return {schedule->due_at_unix_seconds, schedule->last_reviewed_at_unix_seconds,
          recall_stability(*schedule)};
}

ScheduleStatsInput schedule_stats_input(const CardSchedule* schedule) {
  if (schedule == nullptr) return {};
  return {true, schedule->lapses, schedule->difficulty};
}

// The base is built first, so by_item already has its final size when the two arrays are sized
// from it.
ItemSchedules::ItemSchedules(ItemLookUps<CardSchedulesByKey> looked_up)
    : ItemLookUps<CardSchedulesByKey>(std::move(looked_up)),
      sort_inputs(by_item.size()),
      stats_inputs(by_item.size()) {
  items_with_a_schedule_ = copy_every_item(*this, [this](std::size_t at) { copy_inputs(at); });
}

void ItemSchedules::copy_inputs(std::size_t position) {
  sort_inputs[position] = schedule_sort_input(by_item[position]);
  stats_inputs[position] = schedule_stats_input(by_item[position]);
}

// The position must have had no schedule before and `schedule` must not be null, as the count goes
// up without a look at either. copy_items_of relies on that count.
void ItemSchedules::add_item_schedule(std::size_t position, const CardSchedule* schedule) {
  by_item[position] = schedule;
  copy_inputs(position);
  ++items_with_a_schedule_;
}

// For a schedule changed in place: by_item points to it and sees the change, while the copied
// inputs stay old until they are taken again here.
void ItemSchedules::refresh_inputs_of(const CardSchedule* schedule, std::optional<std::size_t> position) {
  copy_items_of(*this, items_with_a_schedule_, schedule, position,
                [this](std::size_t at) { copy_inputs(at); });
}

ItemReviewStats::ItemReviewStats(ItemLookUps<AttemptSummariesByKey> looked_up)
    : ItemLookUps<AttemptSummariesByKey>(std::move(looked_up)), summaries(by_item.size()) {
  items_with_a_summary_ = copy_every_item(*this, [this](std::size_t at) { copy_summary(at); });
}

void ItemReviewStats::copy_summary(std::size_t position) {
  const AttemptSummary* summary = by_item[position];
  // An item without a summary gets an empty one, so the passes over the array need no null test.
  summaries[position] = summary != nullptr ? *summary : AttemptSummary{};
}

// The counterpart of refresh_inputs_of, for a summary changed in place after an answer count
// moved.
void ItemReviewStats::refresh_summaries_of(const AttemptSummary* summary,
                                           std::optional<std::size_t> position) {
  copy_items_of(*this, items_with_a_summary_, summary, position,
                [this](std::size_t at) { copy_summary(at); });
}

SharedItemSchedules item_schedules_of(std::span<const StudyItem> items, const ReadyFilterInputs& inputs) {
  const SharedItemSchedules& kept = inputs.item_schedules;
  // The map is compared by identity and the items only by their number, so kept look-ups must have
  // been made for this same list. The ones made below serve the caller alone; the inputs are left
  // as they are.
  if (kept && kept->by_key == inputs.schedules && kept->by_item.size() == items.size()) return kept;
  return std::make_shared<const ItemSchedules>(look_up_items(items, inputs.schedules));
}

SharedItemReviewStats item_review_stats_of(std::span<const StudyItem> items,
                                           const ReadyFilterInputs& inputs) {
  const SharedItemReviewStats& kept = inputs.item_review_stats;
  if (kept && kept->by_key == inputs.review_stats && kept->by_item.size() == items.size()) return kept;
  return std::make_shared<const ItemReviewStats>(look_up_items(items, inputs.review_stats));
}

ReadyFilterCounts count_ready_filter_matches(std::span<const StudyItem> items, std::string_view search_text,
                                             const ReadyFilterInputs& inputs) {
  return count_ready_filter_matches(items, search_text, inputs, mark_ready_filter_members(items, inputs));
}

ReadyFilterCounts count_ready_filter_matches(std::span<const StudyItem> items, std::string_view search_text,
                                             const ReadyFilterInputs& inputs, const ReadyFilterMarks& marks) {
  // Held for the whole loop, since look-ups made just for this call would otherwise be freed while
  // by_item is read.
  const SharedItemSchedules item_schedules = item_schedules_of(items, inputs);
  const ready_list::SearchText search(search_text);
  ReadyFilterCounts counts{};
  for (std::size_t index = 0; index < items.size(); ++index) {
    // The marks were made over the whole list, so the search text narrows the counts without
    // changing which cards are duplicates or problem cards.
    if (search.matches(items[index]))
      add_passed_filters(items[index], marks[index], inputs.now, item_schedules->by_item[index], counts);
  }
  return counts;
}

std::vector<ActiveStudyItem> collect_active_item_keys(std::span<const StudyItem> items,
                                                      const DatumKeySet& suspended_keys,
                                                      const DatumKeySet& deferred_keys) {
  std::vector<ActiveStudyItem> active;
  for (const StudyItem& item : items) {
    // Being in either set is enough to leave an item out; the others keep their order.
    if (contains(suspended_keys, item.key) || contains(deferred_keys, item.key)) continue;
    active.push_back({item.key, item});
  }
  return active;
}

namespace ready_list {

SearchText::SearchText(std::string_view text) {
  const std::string_view trimmed = trim_white_space(text);
  // Trimmed and lowered once here rather than per item. Text of white space alone leaves it empty,
  // which matches every item.
  if (!trimmed.empty()) lowered_ = to_unicode_lower(trimmed);
}

bool SearchText::matches(const StudyItem& item) const {
  if (lowered_.empty()) return true;
  // Finds the text anywhere within one side: " Ab " becomes "ab" and is found in "Cabin". The
  // response is lowered only when the prompt does not match, and a text that runs from one side
  // into the other is not found.
  return to_unicode_lower(item.datum.prompt).find(lowered_) != std::string::npos ||
         to_unicode_lower(item.datum.response).find(lowered_) != std::string::npos;
}

}  // namespace ready_list

}  // namespace brelin
