/*
 * Sorts study items by one side's lower-cased text and answers list orders from that sort.
 * Ordering compares texts once and records where equal texts meet; the walk then filters the
 * stored order down to the shown items without touching a text.
 */
#include "app/side_text_order.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/ready_sort.h"
#include "common/text.h"

namespace brelin {

SideTextOrder order_items_by_side_text(std::span<const StudyItem> items, ItemSide side) {
  std::vector<std::string> lowered;
  lowered.reserve(items.size());
  for (const StudyItem& item : items)
    lowered.push_back(to_unicode_lower(side == ItemSide::Prompt ? item.datum.prompt : item.datum.response));
  std::vector<SortEntry<SideTextKey>> entries;
  entries.reserve(items.size());
  for (std::size_t index = 0; index < items.size(); ++index)
    entries.push_back({SideTextKey(lowered[index]), index});
  // std::sort is not stable, so item order among equal texts rests on the comparator and the index
  // in each entry.
  std::sort(entries.begin(), entries.end(), compare_by_prompt_ascending);
  SideTextOrder order;
  order.positions.reserve(entries.size());
  order.same_as_previous.reserve(entries.size());
  for (std::size_t at = 0; at < entries.size(); ++at) {
    order.positions.push_back(static_cast<std::uint32_t>(entries[at].index));
    // Texts B, a, b give positions 1, 0, 2 and flags false, false, true; walked descending, that
    // yields 0, 2, 1.
    order.same_as_previous.push_back(at > 0 && entries[at].key == entries[at - 1].key);
  }
  return order;
}

std::vector<std::size_t> walk_side_text_order(const SideTextOrder& order, std::span<const std::size_t> shown,
                                              bool descending) {
  // Marks make the walk linear in the deck's size. Each shown index must be below
  // `positions.size()`, and a duplicate comes out once.
  std::vector<bool> is_shown(order.positions.size(), false);
  for (const std::size_t index : shown) is_shown[index] = true;
  std::vector<std::size_t> ordered;
  ordered.reserve(shown.size());
  const auto take = [&](std::size_t from, std::size_t to) {
    for (std::size_t at = from; at < to; ++at) {
      if (is_shown[order.positions[at]]) ordered.push_back(order.positions[at]);
    }
  };
  if (!descending) {
    take(0, order.positions.size());
    return ordered;
  }
  // Runs of equal texts from the last to the first, each still in item order.
  for (std::size_t end = order.positions.size(); end > 0;) {
    std::size_t start = end - 1;
    while (start > 0 && order.same_as_previous[start]) --start;
    take(start, end);
    end = start;
  }
  return ordered;
}

const SideTextOrder& KeptSideTextOrders::of(ItemSide side) const {
  const auto slot = static_cast<std::size_t>(side);
  // If ordering throws, call_once leaves the flag unset and the next call tries again.
  std::call_once(ordered_[slot], [&] { orders_[slot] = order_items_by_side_text(*items_, side); });
  return *orders_[slot];
}

}  // namespace brelin
