// The study items in the order of one side's lower-cased text, worked out once per deck snapshot: the card
// list's prompt and response orders of any shown list are then one walk along it, with no text lower-cased
// or compared again. The texts change only with the snapshot.
//
// Ownership: shares the items, which never change once built. Threads: any; the first use of a side orders
// its texts once, whichever thread asks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "app/repeated_item_texts.h"
#include "engine/study_item.h"

namespace brelin {

// Every item's position, ordered by the side's text in full Unicode lower case compared byte for byte, equal
// texts in item order; `same_as_previous[k]` tells whether the text at `positions[k]` equals the one before.
struct SideTextOrder {
  std::vector<std::uint32_t> positions;
  std::vector<bool> same_as_previous;
};

SideTextOrder order_items_by_side_text(std::span<const StudyItem> items, ItemSide side);

// `shown` (positions into the items `order` was made of) in that order: ascending, or descending with equal
// texts still in item order.
std::vector<std::size_t> walk_side_text_order(const SideTextOrder& order, std::span<const std::size_t> shown,
                                              bool descending);

class KeptSideTextOrders {
 public:
  explicit KeptSideTextOrders(std::shared_ptr<const std::vector<StudyItem>> items)
      : items_(std::move(items)) {}
  KeptSideTextOrders(const KeptSideTextOrders&) = delete;
  KeptSideTextOrders& operator=(const KeptSideTextOrders&) = delete;

  std::span<const StudyItem> items() const { return *items_; }
  // order_items_by_side_text of items(), ordered on the first call for `side` and kept.
  const SideTextOrder& of(ItemSide side) const;

 private:
  std::shared_ptr<const std::vector<StudyItem>> items_;
  mutable std::array<std::once_flag, 2> ordered_;
  mutable std::array<std::optional<SideTextOrder>, 2> orders_;
};

}  // namespace brelin
