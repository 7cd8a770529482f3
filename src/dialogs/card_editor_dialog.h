// The card editor window: loads dialog_card_editor, shows the input's card or an empty one, keeps the
// dialog open while a side is blank and returns what was typed.
#pragma once

#include <optional>

#include <wx/window.h>

#include "dialogs/card_editor.h"

namespace brelin {

// Modal on `parent`. The texts after Save (never blank), none after Cancel, Escape or the close box. The
// dialog is destroyed before the call returns. A missing XRC resource or control ends the program.
// GUI thread only, with no borrow of the application state held.
std::optional<CardEditorResult> show_card_editor_dialog(wxWindow* parent, const CardEditorInput& input);

}  // namespace brelin
