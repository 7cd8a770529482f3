#include "app/ready_sort.h"

#include <algorithm>
#include <bit>
#include <string>

#include "app/ready_list_steps.h"
#include "common/text.h"
#include "engine/review_statistics.h"

namespace brelin {
namespace {

template <class Key>
bool key_then_index_before(const SortEntry<Key>& a, const SortEntry<Key>& b, bool descending) {
  const auto order = a.key <=> b.key;
  if (order != 0) return descending ? order > 0 : order < 0;
  return a.index < b.index;
}

// Sort keys as unsigned integers that order as the values they encode, so that every schedule order sorts
// plain (key, index) pairs: no optional, no direction and no floating-point test inside the comparison.
constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;

std::uint64_t ordered_bits(std::int64_t value) { return std::bit_cast<std::uint64_t>(value) ^ kSignBit; }

// IEEE total order, as std::strong_order gives it: negative values (NaN with its sign bit among them) by
// their magnitude reversed, below the positive ones, so -0 goes before +0 and NaNs at the ends.
std::uint64_t ordered_bits(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  return (bits & kSignBit) != 0 ? ~bits : bits | kSignBit;
}

std::uint64_t directed(std::uint64_t key, bool descending) { return descending ? ~key : key; }

// A function object rather than a function, so that the sort inlines the comparison.
constexpr auto unsigned_key_then_index_before = [](const SortEntry<std::uint64_t>& a,
                                                   const SortEntry<std::uint64_t>& b) {
  return a.key != b.key ? a.key < b.key : a.index < b.index;
};

// Sorts `shown`, which is in index order, by the key `key_of` gives each index, ties in index order; the
// indices without a key follow, still in index order.
template <class KeyOf>
void sort_by_unsigned_key(std::vector<std::size_t>& shown, KeyOf key_of) {
  std::vector<SortEntry<std::uint64_t>> keyed;
  keyed.reserve(shown.size());
  std::size_t unkeyed = 0;
  for (const std::size_t index : shown) {
    // Writes never pass the reads: at most one index is written per index read.
    if (const std::optional<std::uint64_t> key = key_of(index))
      keyed.push_back({*key, index});
    else
      shown[unkeyed++] = index;
  }
  // With no key at all, the unkeyed items already fill `shown` in order (and moving them onto themselves is
  // not allowed).
  if (keyed.empty()) return;
  std::sort(keyed.begin(), keyed.end(), unsigned_key_then_index_before);
  std::move_backward(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(unkeyed), shown.end());
  std::ranges::transform(keyed, shown.begin(), &SortEntry<std::uint64_t>::index);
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
  const auto sort_input_at = [&](std::size_t index) -> const ScheduleSortInput& {
    if (!item_schedules) item_schedules = item_schedules_of(items, inputs);
    return item_schedules->sort_inputs[index];
  };
  switch (sort) {
    case ReadyCardSort::DeckOrder:
      if (descending) std::reverse(shown.begin(), shown.end());
      return;
    case ReadyCardSort::NextScheduledReview:
      sort_by_unsigned_key(shown, [&](std::size_t index) -> std::optional<std::uint64_t> {
        return directed(ordered_bits(sort_input_at(index).due_at), descending);
      });
      return;
    case ReadyCardSort::LastReviewed:
      sort_by_unsigned_key(shown, [&](std::size_t index) -> std::optional<std::uint64_t> {
        const std::optional<std::int64_t>& last_reviewed_at = sort_input_at(index).last_reviewed_at;
        if (!last_reviewed_at) return std::nullopt;
        return directed(ordered_bits(*last_reviewed_at), descending);
      });
      return;
    case ReadyCardSort::PromptText:
    case ReadyCardSort::ResponseText:
      sort_by_side_text(shown, items, sort == ReadyCardSort::PromptText, direction, inputs);
      return;
    case ReadyCardSort::EstimatedRecall:
      sort_by_unsigned_key(shown, [&](std::size_t index) -> std::optional<std::uint64_t> {
        const ScheduleSortInput& input = sort_input_at(index);
        const std::optional<double> recall =
            estimated_recall(input.last_reviewed_at, input.recall_stability, inputs.now);
        if (!recall) return std::nullopt;
        return directed(ordered_bits(*recall), descending);
      });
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

}  // namespace brelin
