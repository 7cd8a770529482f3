// Small wx helpers the dialogs and the wx UiPort share: texts between UTF-8 and wxString, key events as
// KeyPress. GUI thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/string.h>
#include <wx/utils.h>

#include "dialogs/dialog_input.h"

namespace brelin {

// Texts are UTF-8 everywhere in the program; wx keeps its own string type.
inline wxString wx_text(std::string_view text) { return wxString::FromUTF8(text.data(), text.size()); }

inline std::string utf8_text(const wxString& text) { return text.utf8_string(); }

inline KeyPress key_press_of(const wxKeyEvent& event) {
  return {static_cast<int>(event.GetUnicodeKey()), event.GetKeyCode(), event.ControlDown(),
          event.ShiftDown()};
}

// Enter in a read-only text of `dialog` presses the dialog's default button, as Enter does on its other
// controls; a multi-line text would otherwise keep the key. An Enter already down when the handler is bound
// (held from the window before) is swallowed until it is released, so it cannot close this one unseen; the
// toolkit's repeat flag is not reliable here. Binds key handlers on `text`; call it before the dialog shows.
inline void press_default_button_on_enter(wxWindow& text, wxDialog& dialog) {
  auto held = std::make_shared<bool>(wxGetKeyState(WXK_RETURN) || wxGetKeyState(WXK_NUMPAD_ENTER));
  text.Bind(wxEVT_KEY_UP, [held](wxKeyEvent& event) {
    if (is_enter_key(key_press_of(event))) *held = false;
    event.Skip();
  });
  text.Bind(wxEVT_KEY_DOWN, [&dialog, held](wxKeyEvent& event) {
    if (!is_enter_key(key_press_of(event))) return event.Skip();
    if (*held) return;
    auto* button = wxDynamicCast(dialog.GetDefaultItem(), wxButton);
    if (button == nullptr || !button->IsShown() || !button->IsEnabled()) return;
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
  });
}

}  // namespace brelin
