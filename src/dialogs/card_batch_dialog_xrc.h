// The XRC resources of the card batch window (dialog_card_batch): the named objects in document order as
// X(class, name), the record and loader they make (ui/xrc_dialogs.h) and the roles of the buttons.
#pragma once

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ui/xrc_dialogs.h"

namespace brelin {

#define BRELIN_DIALOG_CARD_BATCH_OBJECTS(X)          \
  X(wxPanel, panel_card_batch_root)                  \
  X(wxStaticText, label_card_batch_status)           \
  X(wxStaticText, label_card_batch_prompt_heading)   \
  X(wxTextCtrl, text_card_batch_prompt)              \
  X(wxStaticText, label_card_batch_response_heading) \
  X(wxTextCtrl, text_card_batch_response)            \
  X(wxButton, button_card_batch_close)               \
  X(wxButton, button_card_batch_add)

BRELIN_DECLARE_XRC_DIALOG(DialogCardBatchXrc, dialog_card_batch, BRELIN_DIALOG_CARD_BATCH_OBJECTS)

inline constexpr DialogButtonRoles card_batch_button_roles{nullptr, "button_card_batch_close", nullptr};

}  // namespace brelin
