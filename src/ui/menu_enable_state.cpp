/*
 * Walks the frame's table of menu items, turning each XRC name into an id and reading that item's
 * flag from the state through a member pointer.
 */
#include "ui/menu_enable_state.h"

#include <wx/menu.h>

namespace brelin {

void update_menu_enable_state(const MainFrame& frame, const MenuEnableState& state) {
  wxFrame* window = frame.frame.get();
  wxMenuBar* menu_bar = window != nullptr ? window->GetMenuBar() : nullptr;
  if (menu_bar == nullptr) return;
  for (const MenuFlagItem& item : frame.menu_flag_items) {
    const int id = frame.menu_item(item.xrc_name).id();
    if (menu_bar->FindItem(id) != nullptr) menu_bar->Enable(id, state.*item.flag);
  }
}

}  // namespace brelin
