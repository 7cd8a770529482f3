/*
 * Collects one side's texts as views into the items, without copying them, and marks the repeats;
 * the class keeps each side's result for later calls.
 */
#include "app/repeated_item_texts.h"

#include <string_view>

#include "engine/repeated_texts.h"

namespace brelin {

std::vector<bool> mark_repeated_side_texts(std::span<const StudyItem> items, ItemSide side) {
  std::vector<std::string_view> texts;
  texts.reserve(items.size());
  for (const StudyItem& item : items)
    texts.push_back(side == ItemSide::Prompt ? item.datum.prompt : item.datum.response);
  return mark_repeated_normalized_texts(texts);
}

const std::vector<bool>& RepeatedItemTexts::repeated(ItemSide side) const {
  const auto slot = static_cast<std::size_t>(side);
  // Flag and result share the side's slot, so asking for prompts never marks responses.
  std::call_once(marked_[slot], [&] { repeated_[slot] = mark_repeated_side_texts(*items_, side); });
  return *repeated_[slot];
}

}  // namespace brelin
