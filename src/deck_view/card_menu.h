// The card menus: the enable state and labels of the main menu's card and study items, the ready screen's
// card buttons, and the card list's context menu.
//
// Threads: GUI thread only.
#pragma once

#include <optional>

#include <wx/gdicmn.h>

#include "app/app_state.h"
#include "ui/main_frame.h"
#include "ui/menu_enable_state.h"

namespace brelin {

// The 24 flags from the state: during a pass only editing (after the guess) and flagging (with a current card)
// are enabled; between passes each flag follows its count or set, a failed read giving false (the four study
// starts fall back to whether the deck has cards).
MenuEnableState compute_menu_enable_state(const AppState& state);

// Sets the six card labels on the menu bar (items it has), then applies compute_menu_enable_state.
void update_card_menu_state(const MainFrame& frame, const AppState& state);

// Edit and Remove enabled when the selected card is shown; the audio button shown and enabled when the
// selected card has audio; then update_card_menu_state.
void update_ready_card_buttons(const MainFrame& frame, const AppState& state);

// Edit and Remove, and the audio button with its label, as update_ready_card_buttons sets them.
void update_ready_card_button_states(const MainFrame& frame, const AppState& state);

// The context menu of the selected card on the card list, at `position` (the mouse's when none). Does
// nothing during a pass or when the selected card is not shown. Each item carries the id of its main menu
// item, so the frame's menu bindings run the command. The state is read before the popup runs its modal loop
// and released before it.
void show_card_context_menu(const MainFrame& frame, const AppStateCell& cell,
                            std::optional<wxPoint> position = std::nullopt);

}  // namespace brelin
