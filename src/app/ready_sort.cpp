#include "app/ready_sort.h"

#include <algorithm>
#include <string>

#include "app/ready_list_steps.h"
#include "common/text.h"
#include "engine/review_statistics.h"

namespace brelin {
namespace {

std::weak_ordering index_order(std::size_t a, std::size_t b) { return a <=> b; }

std::weak_ordering recall_estimate_order(const std::optional<double>& recall_a, std::size_t a,
                                         const std::optional<double>& recall_b, std::size_t b,
                                         bool descending) {
  if (recall_a && recall_b) {
    const std::strong_ordering by_recall = std::strong_order(*recall_a, *recall_b);
    if (by_recall != std::strong_ordering::equal) {
      const bool a_first = descending ? by_recall > 0 : by_recall < 0;
      return a_first ? std::weak_ordering::less : std::weak_ordering::greater;
    }
    return index_order(a, b);
  }
  if (recall_a) return std::weak_ordering::less;
  if (recall_b) return std::weak_ordering::greater;
  return index_order(a, b);
}

template <class Key>
bool key_then_index_before(const SortEntry<Key>& a, const SortEntry<Key>& b, bool descending) {
  const auto order = a.key <=> b.key;
  if (order != 0) return descending ? order > 0 : order < 0;
  return a.index < b.index;
}

// Entries without a last review go last in both directions.
bool last_review_before(const SortEntry<std::optional<std::int64_t>>& a,
                        const SortEntry<std::optional<std::int64_t>>& b, bool descending) {
  if (a.key && b.key) {
    return key_then_index_before(SortEntry<std::int64_t>{*a.key, a.index},
                                 SortEntry<std::int64_t>{*b.key, b.index}, descending);
  }
  if (a.key || b.key) return a.key.has_value();
  return a.index < b.index;
}

// Sorts `shown` by the key that `key_of` gives each item index, computed once per entry.
template <class Key, class KeyOf, class Before>
void sort_by_key(std::vector<std::size_t>& shown, KeyOf key_of, Before before) {
  std::vector<SortEntry<Key>> entries;
  entries.reserve(shown.size());
  for (std::size_t index : shown) entries.push_back({key_of(index), index});
  std::sort(entries.begin(), entries.end(), before);
  for (std::size_t position = 0; position < entries.size(); ++position)
    shown[position] = entries[position].index;
}

// The side's order the inputs keep for `items`, if they keep one.
const SideTextOrder* kept_side_text_order(std::span<const StudyItem> items, const ReadyFilterInputs& inputs,
                                          ItemSide side) {
  const KeptSideTextOrders* kept = inputs.text_orders.get();
  if (kept == nullptr || kept->items().data() != items.data() || kept->items().size() != items.size())
    return nullptr;
  return &kept->of(side);
}

void sort_by_side_text(std::vector<std::size_t>& shown, std::span<const StudyItem> items, bool prompt,
                       SortDirection direction, const ReadyFilterInputs& inputs) {
  if (const SideTextOrder* kept =
          kept_side_text_order(items, inputs, prompt ? ItemSide::Prompt : ItemSide::Response)) {
    shown = walk_side_text_order(*kept, shown, direction == SortDirection::Descending);
    return;
  }
  std::vector<std::string> lowered(items.size());
  for (std::size_t index : shown) {
    const Datum& datum = items[index].datum;
    lowered[index] = to_unicode_lower(prompt ? datum.prompt : datum.response);
  }
  const bool descending = direction == SortDirection::Descending;
  const auto before = prompt ? (descending ? compare_by_prompt_descending : compare_by_prompt_ascending)
                             : (descending ? compare_by_response_descending : compare_by_response_ascending);
  sort_by_key<SideTextKey>(
      shown, [&](std::size_t index) { return SideTextKey(lowered[index]); }, before);
}

void order_shown(std::vector<std::size_t>& shown, std::span<const StudyItem> items, ReadyCardSort sort,
                 SortDirection direction, const ReadyFilterInputs& inputs) {
  const bool descending = direction == SortDirection::Descending;
  SharedItemSchedules item_schedules;
  const auto schedule_at = [&](std::size_t index) {
    if (!item_schedules) item_schedules = item_schedules_of(items, inputs);
    return item_schedules->by_item[index];
  };
  switch (sort) {
    case ReadyCardSort::DeckOrder:
      if (descending) std::reverse(shown.begin(), shown.end());
      return;
    case ReadyCardSort::NextScheduledReview:
      sort_by_key<std::int64_t>(
          shown,
          [&](std::size_t index) {
            const CardSchedule* schedule = schedule_at(index);
            return schedule == nullptr ? std::int64_t{0} : schedule->due_at_unix_seconds;
          },
          descending ? compare_by_next_review_descending : compare_by_next_review_ascending);
      return;
    case ReadyCardSort::LastReviewed:
      sort_by_key<std::optional<std::int64_t>>(
          shown,
          [&](std::size_t index) {
            const CardSchedule* schedule = schedule_at(index);
            return schedule == nullptr ? std::nullopt : schedule->last_reviewed_at_unix_seconds;
          },
          descending ? compare_by_last_review_descending : compare_by_last_review_ascending);
      return;
    case ReadyCardSort::PromptText:
    case ReadyCardSort::ResponseText:
      sort_by_side_text(shown, items, sort == ReadyCardSort::PromptText, direction, inputs);
      return;
    case ReadyCardSort::EstimatedRecall:
      sort_by_key<std::optional<double>>(
          shown,
          [&](std::size_t index) {
            const CardSchedule* schedule = schedule_at(index);
            return schedule == nullptr ? std::nullopt : estimated_recall(*schedule, inputs.now);
          },
          [&](const auto& a, const auto& b) { return compare_by_estimated_recall(a, b, direction); });
      return;
  }
}

}  // namespace

std::vector<std::size_t> sort_ready_indices(std::span<const StudyItem> items, ReadyCardFilter filter,
                                            std::string_view search_text, ReadyCardSort sort,
                                            SortDirection direction, const ReadyFilterInputs& inputs) {
  return sort_ready_indices(items, filter, search_text, sort, direction, inputs,
                            mark_ready_filter_members(items, inputs, filter));
}

std::vector<std::size_t> sort_ready_indices(std::span<const StudyItem> items, ReadyCardFilter filter,
                                            std::string_view search_text, ReadyCardSort sort,
                                            SortDirection direction, const ReadyFilterInputs& inputs,
                                            const ReadyFilterMarks& marks) {
  const ready_list::SearchText search(search_text);
  // Only the schedule filters read an item's schedule.
  const SharedItemSchedules item_schedules =
      filter == ReadyCardFilter::Due || filter == ReadyCardFilter::New || filter == ReadyCardFilter::NotDue
          ? item_schedules_of(items, inputs)
          : nullptr;
  std::vector<std::size_t> shown;
  for (std::size_t index = 0; index < items.size(); ++index) {
    const CardSchedule* schedule = item_schedules ? item_schedules->by_item[index] : nullptr;
    if (search.matches(items[index]) &&
        marked_item_passes_ready_filter(items[index], marks[index], filter, inputs.now, schedule)) {
      shown.push_back(index);
    }
  }
  if (shown.size() >= 2) order_shown(shown, items, sort, direction, inputs);
  return shown;
}

std::weak_ordering estimated_recall_order(const CardSchedule* schedule_a, std::size_t a,
                                          const CardSchedule* schedule_b, std::size_t b, bool descending,
                                          std::int64_t now) {
  const auto recall = [now](const CardSchedule* schedule) {
    return schedule == nullptr ? std::nullopt : estimated_recall(*schedule, now);
  };
  return recall_estimate_order(recall(schedule_a), a, recall(schedule_b), b, descending);
}

bool compare_by_next_review_ascending(const SortEntry<std::int64_t>& a, const SortEntry<std::int64_t>& b) {
  return key_then_index_before(a, b, false);
}

bool compare_by_next_review_descending(const SortEntry<std::int64_t>& a, const SortEntry<std::int64_t>& b) {
  return key_then_index_before(a, b, true);
}

bool compare_by_last_review_ascending(const SortEntry<std::optional<std::int64_t>>& a,
                                      const SortEntry<std::optional<std::int64_t>>& b) {
  return last_review_before(a, b, false);
}

bool compare_by_last_review_descending(const SortEntry<std::optional<std::int64_t>>& a,
                                       const SortEntry<std::optional<std::int64_t>>& b) {
  return last_review_before(a, b, true);
}

SideTextKey::SideTextKey(std::string_view text)
    : head(big_endian_head(text)),
      next(text.size() > sizeof(head) ? big_endian_head(text.substr(sizeof(head))) : 0),
      text(text) {}

bool compare_by_prompt_ascending(const SortEntry<SideTextKey>& a, const SortEntry<SideTextKey>& b) {
  return key_then_index_before(a, b, false);
}

bool compare_by_prompt_descending(const SortEntry<SideTextKey>& a, const SortEntry<SideTextKey>& b) {
  return key_then_index_before(a, b, true);
}

bool compare_by_response_ascending(const SortEntry<SideTextKey>& a, const SortEntry<SideTextKey>& b) {
  return key_then_index_before(a, b, false);
}

bool compare_by_response_descending(const SortEntry<SideTextKey>& a, const SortEntry<SideTextKey>& b) {
  return key_then_index_before(a, b, true);
}

bool compare_by_estimated_recall(const SortEntry<std::optional<double>>& a,
                                 const SortEntry<std::optional<double>>& b, SortDirection direction) {
  return recall_estimate_order(a.key, a.index, b.key, b.index, direction == SortDirection::Descending) < 0;
}

}  // namespace brelin
