// Which study items share a side text with another item (the card list's duplicate filters), worked out
// once per deck snapshot instead of at every list computation: the texts change only with the snapshot.
//
// Ownership: shares the items, which never change once built. Threads: any; the first use of a side marks
// its texts once, whichever thread asks.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/study_item.h"

namespace brelin {

enum class ItemSide : std::uint8_t { Prompt = 0, Response = 1 };

// For each item, whether its side text, with CR LF and lone CR made LF and trimmed of Unicode white space,
// is the same as another item's (forward and reverse items alike).
std::vector<bool> mark_repeated_side_texts(std::span<const StudyItem> items, ItemSide side);

class RepeatedItemTexts {
 public:
  explicit RepeatedItemTexts(std::shared_ptr<const std::vector<StudyItem>> items)
      : items_(std::move(items)) {}
  RepeatedItemTexts(const RepeatedItemTexts&) = delete;
  RepeatedItemTexts& operator=(const RepeatedItemTexts&) = delete;

  std::span<const StudyItem> items() const { return *items_; }
  // mark_repeated_side_texts of items(), marked on the first call for `side` and kept.
  const std::vector<bool>& repeated(ItemSide side) const;

 private:
  std::shared_ptr<const std::vector<StudyItem>> items_;
  mutable std::array<std::once_flag, 2> marked_;
  mutable std::array<std::optional<std::vector<bool>>, 2> repeated_;
};

}  // namespace brelin
