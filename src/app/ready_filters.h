// The card list's filters: the search-text test, the fifteen card filters with their labels, the duplicate
// texts and the review statistics behind the four statistical filters, the per-filter counts, and the items
// that can be due. Pure computations over values handed in for one list computation: nothing is read from a
// file and nothing is kept between calls. Any thread may call them; they share nothing mutable.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/repeated_item_texts.h"
#include "app/side_text_order.h"
#include "common/fork_join.h"
#include "engine/review_statistics.h"
#include "engine/scheduler.h"
#include "engine/study_item.h"
#include "settings/language.h"
#include "settings/ready_card_filter.h"

namespace brelin {

using SharedCardSchedules = std::shared_ptr<const CardSchedulesByKey>;

// Each item's value in a map by item key (null for none) in item order, pointing into `by_key`, which it
// keeps alive: a list walks these by position instead of hashing every key.
template <class ByKey>
struct ItemLookUps {
  std::shared_ptr<const ByKey> by_key;
  std::vector<const typename ByKey::mapped_type*> by_item;
};

// `by_key` looked up for each of `items`; a large list is looked up in ranges at once, as nothing changes
// `by_key` meanwhile.
template <class ByKey>
ItemLookUps<ByKey> look_up_items(std::span<const StudyItem> items, std::shared_ptr<const ByKey> by_key) {
  ItemLookUps<ByKey> looked_up{std::move(by_key), {}};
  looked_up.by_item.resize(items.size());
  const ByKey& map = *looked_up.by_key;
  fork_join_ranges(items.size(), kLeastItemsPerRange, [&](std::size_t begin, std::size_t end) {
    for (std::size_t at = begin; at < end; ++at) {
      const auto found = map.find(items[at].key);
      looked_up.by_item[at] = found == map.end() ? nullptr : &found->second;
    }
  });
  return looked_up;
}

// What the schedule orders of the card list read of one item's schedule, copied out of it.
struct ScheduleSortInput {
  std::int64_t due_at = 0;  // 0 without a schedule, as the next-review order counts it
  std::optional<std::int64_t> last_reviewed_at;
  double recall_stability = 0;  // as estimated_recall reads it

  friend bool operator==(const ScheduleSortInput&, const ScheduleSortInput&) = default;
};
// The sort input of `schedule` (null for none).
ScheduleSortInput schedule_sort_input(const CardSchedule* schedule);

// What the statistical filters read of one item's schedule, copied out of it.
struct ScheduleStatsInput {
  bool scheduled = false;  // false without a schedule
  std::uint32_t lapses = 0;
  double difficulty = 0;

  friend bool operator==(const ScheduleStatsInput&, const ScheduleStatsInput&) = default;
};
// The statistics input of `schedule` (null for none).
ScheduleStatsInput schedule_stats_input(const CardSchedule* schedule);

// Each item's schedule looked up, and what the schedule orders and the statistical filters read of it in
// item order: a sort or a filter walks one array instead of reaching into schedules scattered over the heap
// (past the caches at 200,000 cards).
struct ItemSchedules : ItemLookUps<CardSchedulesByKey> {
  std::vector<ScheduleSortInput> sort_inputs;
  std::vector<ScheduleStatsInput> stats_inputs;

  explicit ItemSchedules(ItemLookUps<CardSchedulesByKey> looked_up);
  // Points the item at `position`, which had none, to `schedule`, an element of `by_key`.
  void add_item_schedule(std::size_t position, const CardSchedule* schedule);
  // After `schedule`, an element of `by_key`, changed in place: the inputs of every item pointing to it.
  // `position`, when given, is where the caller expects it. Only for a `by_key` of the items' keys alone:
  // then one item per schedule means no other item shares it, and the answer's path stays free of a walk
  // over every item.
  void refresh_inputs_of(const CardSchedule* schedule, std::optional<std::size_t> position);

 private:
  void copy_inputs(std::size_t position);

  std::size_t items_with_a_schedule_ = 0;
};
using SharedItemSchedules = std::shared_ptr<const ItemSchedules>;

// Each item's review statistics looked up, and a copy of them in item order (the zero summary for none, which
// no statistical filter passes): the filters walk one array instead of summaries scattered over the heap.
struct ItemReviewStats : ItemLookUps<AttemptSummariesByKey> {
  std::vector<AttemptSummary> summaries;

  explicit ItemReviewStats(ItemLookUps<AttemptSummariesByKey> looked_up);
  // After `summary`, an element of `by_key`, changed in place: the copy of every item pointing to it, the
  // same way as ItemSchedules::refresh_inputs_of.
  void refresh_summaries_of(const AttemptSummary* summary, std::optional<std::size_t> position);

 private:
  void copy_summary(std::size_t position);

  std::size_t items_with_a_summary_ = 0;
};
using SharedItemReviewStats = std::shared_ptr<const ItemReviewStats>;

// What one list computation knows about the deck's study items, by item key.
struct ReadyFilterInputs {
  // Items whose key has a schedule row; never null. Shared with the cache that keeps them between list
  // computations.
  std::shared_ptr<const CardSchedulesByKey> schedules = std::make_shared<const CardSchedulesByKey>();
  // The same by item index, when the read looked them up for the items of the computation: the sorts and
  // filters then index by position instead of hashing keys. Null otherwise.
  SharedItemSchedules item_schedules;
  // Keys of the items suspended, flagged, and deferred at the current time.
  DatumKeySet suspended_keys;
  DatumKeySet flagged_keys;
  DatumKeySet deferred_keys;
  // Datum key of every card marked non-reversible in the deck file.
  DatumKeySet non_reversible_keys;
  // Null when the statistics were not loaded; then the four statistical filters match nothing. Shared with
  // the cache that keeps them between list computations.
  std::shared_ptr<const AttemptSummariesByKey> review_stats;
  // The same by item index, when the read looked them up for the items of the computation. Null otherwise.
  SharedItemReviewStats item_review_stats;
  // Which items share a side text, when kept for the items of the computation; null: marked by each.
  std::shared_ptr<const RepeatedItemTexts> repeated_texts;
  // The items in each side's text order, when kept for the items of the computation; null: sorted by each.
  std::shared_ptr<const KeptSideTextOrders> text_orders;
  // Unix seconds.
  std::int64_t now = 0;
};

// One count per filter, indexed by the filter's value.
using ReadyFilterCounts = std::array<std::uint64_t, kReadyCardFilterCount>;

// A study item that can be due (neither suspended nor deferred): a copy of its key and the item itself, which
// stays owned by the caller's item list.
struct ActiveStudyItem {
  std::string key;
  std::reference_wrapper<const StudyItem> item;
};

// The filter's English label ("All cards", ..., "Low-confidence successes") translated into `language`.
// A view of static text.
std::string_view ready_filter_label(ReadyCardFilter filter, Language language);

// The fifteen labels in filter order; with `counts`, each followed by " (" count ")".
std::vector<std::string> collect_filter_choice_labels(Language language,
                                                      const std::optional<ReadyFilterCounts>& counts);

// True when `search_text`, trimmed of Unicode white space, is empty or occurs (both sides in full Unicode
// lower case) in the item's prompt or else in its response. Line breaks are compared as they are.
bool item_matches_text_filter(const StudyItem& item, std::string_view search_text);

// The item's prompt or response with CR LF and lone CR made LF, trimmed of Unicode white space.
std::string normalized_item_side_text(const StudyItem& item, ItemSide side);

// The nearest-rank 80th percentile of `values` (IEEE total order), but at least `floor`; `floor` for none.
double percentile_threshold(std::vector<double> values, double floor);

// Each item's membership of the ten filters decided by membership alone (suspended, flagged, deferred,
// non-reversible, the two duplicate texts and the four statistical filters), one bit per filter (1 << its
// value), by item index. With `only`,
// only what that filter reads is marked (the suspended and deferred items too for the filters they rule
// out). One list computation marks its items once for its shown list and its counts.
using ReadyFilterMarks = std::vector<std::uint32_t>;
ReadyFilterMarks mark_ready_filter_members(std::span<const StudyItem> items, const ReadyFilterInputs& inputs,
                                           std::optional<ReadyCardFilter> only = std::nullopt);

// Whether an item with `marks` (its entry of mark_ready_filter_members) passes `filter` at `now`; `schedule`
// (null for none) is read by the due, new and not-due filters only. Suspended and deferred items never pass
// Due, New, NotDue or the four statistical filters.
bool marked_item_passes_ready_filter(const StudyItem& item, std::uint32_t marks, ReadyCardFilter filter,
                                     std::int64_t now, const CardSchedule* schedule);

// Each item's schedule by index: the inputs' item schedules when they were looked up for `items` from
// `inputs.schedules`, else looked up now.
SharedItemSchedules item_schedules_of(std::span<const StudyItem> items, const ReadyFilterInputs& inputs);

// Each item's review statistics by index, the same way from `inputs.review_stats` (which must be set).
SharedItemReviewStats item_review_stats_of(std::span<const StudyItem> items, const ReadyFilterInputs& inputs);

// For every item matching `search_text`, 1 added to each filter it passes. `items` is the whole study item
// list: the statistics always cover every item.
ReadyFilterCounts count_ready_filter_matches(std::span<const StudyItem> items, std::string_view search_text,
                                             const ReadyFilterInputs& inputs);
// The same with the items marked already (mark_ready_filter_members without `only`).
ReadyFilterCounts count_ready_filter_matches(std::span<const StudyItem> items, std::string_view search_text,
                                             const ReadyFilterInputs& inputs, const ReadyFilterMarks& marks);

// The items, in item order, whose key is in neither `suspended_keys` nor `deferred_keys`. The result refers
// into `items`, which must outlive it.
std::vector<ActiveStudyItem> collect_active_item_keys(std::span<const StudyItem> items,
                                                      const DatumKeySet& suspended_keys,
                                                      const DatumKeySet& deferred_keys);

}  // namespace brelin
