// The XRC resources of the card editor (dialog_card_editor): the named objects in document order as
// X(class, name), the record and loader they make (ui/xrc_dialogs.h) and the roles of the buttons.
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ui/xrc_dialogs.h"

namespace brelin {

#define BRELIN_DIALOG_CARD_EDITOR_OBJECTS(X)   \
  X(wxPanel, panel_card_editor_root)           \
  X(wxStaticText, label_card_status)           \
  X(wxStaticText, label_card_prompt_heading)   \
  X(wxTextCtrl, text_card_prompt)              \
  X(wxStaticText, label_card_response_heading) \
  X(wxTextCtrl, text_card_response)            \
  X(wxCheckBox, checkbox_card_non_reversible)  \
  X(wxButton, button_card_cancel)              \
  X(wxButton, button_card_save)

BRELIN_DECLARE_XRC_DIALOG(DialogCardEditorXrc, dialog_card_editor, BRELIN_DIALOG_CARD_EDITOR_OBJECTS)

inline constexpr DialogButtonRoles card_editor_button_roles{"button_card_save", "button_card_cancel",
                                                            nullptr};

}  // namespace brelin
