// Menu shortcuts pressed in a control of the ready screen reach their command before the control takes the
// key for itself (GTK's tree view under the card list reads Ctrl+N as "cursor down"; wxGTK lets the focused
// control see a key before the menu's accelerators).
#include <memory>

#include <wx/accel.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "frame/frame_handlers.h"

namespace brelin {
namespace {

struct ShortcutKey {
  int flags = wxACCEL_NORMAL;
  int key_code = 0;
};

// The key as a menu accelerator names it: upper-case letters, Ctrl's control characters as their letters,
// the keypad's Enter as Enter.
ShortcutKey shortcut_key(const wxKeyEvent& event) {
  ShortcutKey key;
  if (event.ControlDown()) key.flags |= wxACCEL_CTRL;
  if (event.AltDown()) key.flags |= wxACCEL_ALT;
  if (event.ShiftDown()) key.flags |= wxACCEL_SHIFT;
  int code = event.GetKeyCode();
  if (event.ControlDown() && code >= 1 && code <= 26) code = 'A' + code - 1;
  if (code >= 'a' && code <= 'z') code = code - 'a' + 'A';
  if (code == WXK_NUMPAD_ENTER) code = WXK_RETURN;
  key.key_code = code;
  return key;
}

int find_shortcut_item(const wxMenu& menu, const ShortcutKey& key) {
  for (const wxMenuItem* item : menu.GetMenuItems()) {
    if (const wxMenu* submenu = item->GetSubMenu()) {
      if (const int id = find_shortcut_item(*submenu, key); id != wxID_NONE) return id;
      continue;
    }
    const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
    if (accel && accel->GetFlags() == key.flags && accel->GetKeyCode() == key.key_code) {
      return item->IsEnabled() ? item->GetId() : wxID_NONE;
    }
  }
  return wxID_NONE;
}

// Keys without Ctrl or Alt edit the text of an editable field (Delete there deletes a character).
bool belongs_to_text_field(const wxKeyEvent& event, const ShortcutKey& key) {
  if ((key.flags & (wxACCEL_CTRL | wxACCEL_ALT)) != 0) return false;
  const auto* field = wxDynamicCast(event.GetEventObject(), wxTextCtrl);
  return field != nullptr && field->IsEditable();
}

// The letter after the label's single '&', upper-case; 0 without one.
int mnemonic_letter(const wxString& label) {
  for (std::size_t i = 0; i + 1 < label.length(); ++i) {
    if (label[i] != '&') continue;
    if (label[i + 1] == '&') {
      ++i;
      continue;
    }
    const wxUniChar letter = label[i + 1];
    return letter.IsAscii() ? std::toupper(static_cast<unsigned char>(letter.GetValue())) : 0;
  }
  return 0;
}

}  // namespace

bool click_ready_button_by_mnemonic(const MainFrame& f, const wxKeyEvent& event) {
  if (!event.AltDown() || event.ControlDown()) return false;
  int code = event.GetKeyCode();
  if (code >= 'a' && code <= 'z') code = code - 'a' + 'A';
  for (const auto* handle :
       {&f.button_start_cycle, &f.button_force_start_cycle, &f.button_review_flagged_cards,
        &f.button_start_exam, &f.button_start_quiz, &f.button_start_quit, &f.button_ready_add_card,
        &f.button_ready_edit_card, &f.button_ready_remove_card, &f.button_ready_audio}) {
    wxButton* button = handle->get();
    if (button == nullptr || !button->IsShownOnScreen() || !button->IsEnabled()) continue;
    if (mnemonic_letter(button->GetLabel()) != code) continue;
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    return true;
  }
  return false;
}

int menu_shortcut_item(const wxMenuBar& menu_bar, const wxKeyEvent& event) {
  const ShortcutKey key = shortcut_key(event);
  if (key.key_code <= 0 || belongs_to_text_field(event, key)) return wxID_NONE;
  for (std::size_t position = 0; position < menu_bar.GetMenuCount(); ++position) {
    if (const int id = find_shortcut_item(*menu_bar.GetMenu(position), key); id != wxID_NONE) return id;
  }
  return wxID_NONE;
}

bool run_menu_shortcut(const MainFrame& frame, const wxKeyEvent& event) {
  wxFrame* window = frame.frame.get();
  const wxMenuBar* menu_bar = window != nullptr ? window->GetMenuBar() : nullptr;
  if (menu_bar == nullptr) return false;
  const int id = menu_shortcut_item(*menu_bar, event);
  if (id == wxID_NONE) return false;
  wxCommandEvent command(wxEVT_MENU, id);
  command.SetEventObject(window);
  window->GetEventHandler()->ProcessEvent(command);
  return true;
}

}  // namespace brelin
