#include "app/selection.h"

#include <algorithm>
#include <utility>

namespace brelin {
namespace {

// The position of the first item with `key` in `items`: the snapshot's index answers for its own items,
// other lists (the fallback's forward items) are walked.
std::optional<std::size_t> position_of_key(const DeckItems& deck, std::span<const StudyItem> items,
                                           const std::string& key) {
  if (items.data() == deck.items().data() && items.size() == deck.items().size())
    return deck.position_of(key);
  const auto item =
      std::find_if(items.begin(), items.end(), [&](const StudyItem& it) { return it.key == key; });
  if (item == items.end()) return std::nullopt;
  return static_cast<std::size_t>(item - items.begin());
}

// The index of the first item with `key`, when that item is shown.
std::optional<std::size_t> shown_index_of_key(const DeckItems& deck, std::span<const StudyItem> items,
                                              std::span<const std::size_t> order, const std::string& key) {
  const auto index = position_of_key(deck, items, key);
  if (!index || std::find(order.begin(), order.end(), *index) == order.end()) return std::nullopt;
  return index;
}

}  // namespace

void select_study_item(AppState& state, std::size_t index) {
  const std::vector<StudyItem>& items = state.deck.items();
  if (index >= items.size()) return;
  state.selected_item_key = items[index].key;
}

const StudyItem* selected_study_item(const AppState& state) {
  if (!state.selected_item_key) return nullptr;
  return state.deck.find(*state.selected_item_key);
}

void restore_ready_list_selection(AppState& state, std::span<const StudyItem> items,
                                  std::span<const std::size_t> order) {
  std::optional<std::size_t> choice;
  if (state.selected_item_key)
    choice = shown_index_of_key(state.deck, items, order, *state.selected_item_key);
  if (!choice && !order.empty()) choice = order.front();
  if (choice && *choice < items.size()) {
    state.selected_item_key = items[*choice].key;
  } else {
    state.selected_item_key.reset();
  }
}

}  // namespace brelin
