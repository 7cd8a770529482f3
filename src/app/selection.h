// The card list's selected study item, held as an item index (valid for the items it was taken from) and as
// the item key (which survives every rebuild of the items and the list).
//
// Threads: the GUI thread, inside a borrow of the application state.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "common/result.h"
#include "engine/study_item.h"

namespace brelin {

// Makes the study item at `index` the selection; an index past the items changes nothing.
void select_study_item(AppState& state, std::size_t index);
// The same with the deck's study items already built.
void select_study_item_of(AppState& state, const std::vector<StudyItem>& items, std::size_t index);

// The study item whose key is the selected key, rebuilt from the deck; none when nothing is selected (then
// the database is not asked) or when no item has that key any more. Errors: the text of the reversed-card
// query.
[[nodiscard]] Result<std::optional<StudyItem>, std::string> selected_study_item(const AppState& state);

// Stores `order` (indices into `items`, in row order) as the shown list and chooses its selection: the
// selected item when it is still shown, else the top row, else none for an empty list.
void restore_ready_list_selection(AppState& state, std::span<const StudyItem> items,
                                  std::vector<std::size_t> order);

}  // namespace brelin
