// The ready screen's card list and its two filters: what a click, a double click, a filter choice or a
// filter text does.
//
// Threads: the GUI thread, with no borrow of the application state held by the caller.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "app/app_state.h"
#include "commands/screen_port.h"
#include "commands/ui_port.h"

namespace brelin {

// The list selected `row`: the selection follows and the card buttons are updated; nothing when the
// selection did not change (select_card_list_row).
void on_card_list_selection(const AppStateCell& cell, ScreenPort& screen, std::size_t row);

// A double click: selects `row` when one was hit, then shows the selected card's details.
void on_card_list_activated(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                            std::optional<std::size_t> row);

// The filter choice picked entry `index` (an index that names no filter means All): when the filter changed,
// the list is filtered again.
void on_filter_choice(const AppStateCell& cell, ScreenPort& screen, int index);

// The filter text became `text`: when it changed, the list is filtered again and the choice's counts redone.
void on_filter_text(const AppStateCell& cell, ScreenPort& screen, std::string text);

}  // namespace brelin
