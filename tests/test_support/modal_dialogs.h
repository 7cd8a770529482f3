// Finding and poking the modal dialog a GUI test's timer runs inside. For GUI tests only (needs wx).
#pragma once

#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/toplevel.h>

namespace brelin::test {

// The top-level dialog now shown modally, or nullptr.
inline wxDialog* open_modal_dialog() {
  for (wxWindow* window : wxTopLevelWindows) {
    auto* dialog = wxDynamicCast(window, wxDialog);
    if (dialog != nullptr && dialog->IsModal()) return dialog;
  }
  return nullptr;
}

// Presses Escape in `dialog`, then asks it to close; whether it is still modal after both.
inline bool still_modal_after_escape_and_close(wxDialog& dialog) {
  wxKeyEvent escape(wxEVT_CHAR_HOOK);
  escape.m_keyCode = WXK_ESCAPE;
  escape.SetEventObject(&dialog);
  dialog.GetEventHandler()->ProcessEvent(escape);
  dialog.Close();
  return dialog.IsModal();
}

}  // namespace brelin::test
