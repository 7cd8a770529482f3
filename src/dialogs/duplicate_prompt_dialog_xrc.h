// The XRC resources of the duplicate prompt window (dialog_duplicate_prompt): the named objects in document
// order as X(class, name), the record and loader they make (ui/xrc_dialogs.h) and the roles of the buttons.
#pragma once

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ui/xrc_dialogs.h"

namespace brelin {

#define BRELIN_DIALOG_DUPLICATE_PROMPT_OBJECTS(X)  \
  X(wxPanel, panel_duplicate_prompt_root)          \
  X(wxStaticText, label_duplicate_prompt_status)   \
  X(wxStaticText, label_duplicate_prompt_heading)  \
  X(wxTextCtrl, text_duplicate_prompt)             \
  X(wxStaticText, label_duplicate_prompt_response) \
  X(wxChoice, choice_duplicate_prompt_response)    \
  X(wxButton, button_duplicate_prompt_cancel)      \
  X(wxButton, button_duplicate_prompt_skip)        \
  X(wxButton, button_duplicate_prompt_choose)

BRELIN_DECLARE_XRC_DIALOG(DialogDuplicatePromptXrc, dialog_duplicate_prompt,
                          BRELIN_DIALOG_DUPLICATE_PROMPT_OBJECTS)

inline constexpr DialogButtonRoles duplicate_prompt_button_roles{
    "button_duplicate_prompt_choose", "button_duplicate_prompt_cancel", "button_duplicate_prompt_choose"};

}  // namespace brelin
