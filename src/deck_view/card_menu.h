// The card menus: the enable state and labels of the main menu's card and study items and the ready
// screen's card buttons, drawn from the screen's model, and the card list's context menu.
//
// Threads: GUI thread only.
#pragma once

#include <memory>
#include <optional>

#include <wx/gdicmn.h>
#include <wx/menu.h>

#include "app/app_state.h"
#include "app/card_menu_labels.h"
#include "app/ready_screen_model.h"
#include "ui/main_frame.h"

namespace brelin {

// Sets the six card labels on the menu bar (items it has), then the 24 menu flags.
void draw_card_menu_state(const MainFrame& frame, const ReadyScreenModel& model);

// The ready screen's command buttons enabled as their commands are in the model's menu flags; the audio
// button with its label, shown and enabled when the selected card has audio. Nothing during a pass.
void draw_ready_card_buttons(const MainFrame& frame, const ReadyScreenModel& model);

// The context menu of `drawn`: each item carries the id of its command's main menu item, so the frame's
// menu bindings run the command, and is enabled as that item is. Null when the model has no context menu.
std::unique_ptr<wxMenu> build_card_context_menu(const MainFrame& frame, const ReadyScreenModel& drawn);

// The context menu of `drawn` (the last drawn model; null before the first draw) on the card list, at
// `position` (the mouse's when none). Does nothing when the model has no context menu (during a pass, or when
// the list does not show the selected card).
void show_card_context_menu(const MainFrame& frame, const ReadyScreenModel* drawn,
                            std::optional<wxPoint> position = std::nullopt);

}  // namespace brelin
