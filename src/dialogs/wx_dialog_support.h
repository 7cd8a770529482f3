// Small wx helpers the dialogs and the wx UiPort share: texts between UTF-8 and wxString, key events as
// KeyPress. GUI thread only.
#pragma once

#include <string>
#include <string_view>

#include <wx/event.h>
#include <wx/string.h>

#include "dialogs/dialog_input.h"

namespace brelin {

// Texts are UTF-8 everywhere in the program; wx keeps its own string type.
inline wxString wx_text(std::string_view text) { return wxString::FromUTF8(text.data(), text.size()); }

inline std::string utf8_text(const wxString& text) { return text.utf8_string(); }

inline KeyPress key_press_of(const wxKeyEvent& event) {
  return {static_cast<int>(event.GetUnicodeKey()), event.GetKeyCode(), event.ControlDown(),
          event.ShiftDown()};
}

}  // namespace brelin
