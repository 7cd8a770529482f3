// The card list's selected study item, held as its item key (which survives every rebuild of the deck
// snapshot and the list).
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

// Makes the deck's study item at `index` the selection; an index past the items changes nothing.
void select_study_item(AppState& state, std::size_t index);

// The study item whose key is the selected key, found in the deck snapshot; null when nothing is selected or
// when no item has that key any more. The pointer lives until the snapshot is replaced.
const StudyItem* selected_study_item(const AppState& state);

// Chooses the selection of the list `order` (indices into `items`, in row order): the selected item when it
// is still shown, else the top row, else none for an empty list.
void restore_ready_list_selection(AppState& state, std::span<const StudyItem> items,
                                  std::span<const std::size_t> order);

}  // namespace brelin
