// Applies the main menu's enable state (app/menu_enable_state.h) by the items' XRC ids.
//
// Threads: GUI thread only.
#pragma once

#include "app/menu_enable_state.h"
#include "ui/main_frame.h"

namespace brelin {

// Enables or disables each of the frame's menu_flag_items through its menu bar, only items the menu bar has.
// Without a frame or a menu bar it does nothing.
void update_menu_enable_state(const MainFrame& frame, const MenuEnableState& state);

}  // namespace brelin
