// The XRC resources of the deck properties editor (dialog_deck_properties_editor): the named objects in
// document order as X(class, name), the record and loader they make (ui/xrc_dialogs.h) and the roles of the
// buttons.
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ui/xrc_dialogs.h"

namespace brelin {

// The list drives the record and the loader: each pair names a control's wx class and its XRC
// name. Go by the class, not the prefix: the four voice entries start with text_ but are combo
// boxes that offer a list as well as typed text. Each row but the last needs its trailing
// backslash, and a // comment inside would swallow the rows after it, because lines are joined
// before comments are removed.
#define BRELIN_DIALOG_DECK_PROPERTIES_EDITOR_OBJECTS(X)        \
  X(wxPanel, panel_deck_properties_editor_root)                \
  X(wxStaticText, label_deck_properties_editor_status)         \
  X(wxStaticText, label_deck_properties_title)                 \
  X(wxTextCtrl, text_deck_properties_title)                    \
  X(wxStaticText, label_deck_properties_author)                \
  X(wxTextCtrl, text_deck_properties_author)                   \
  X(wxStaticText, label_deck_properties_description)           \
  X(wxTextCtrl, text_deck_properties_description)              \
  X(wxStaticText, label_deck_properties_url)                   \
  X(wxTextCtrl, text_deck_properties_url)                      \
  X(wxStaticText, label_deck_properties_visibility)            \
  X(wxChoice, choice_deck_properties_visibility)               \
  X(wxStaticText, label_deck_properties_prompt_voice)          \
  X(wxComboBox, text_deck_properties_prompt_voice)             \
  X(wxStaticText, label_deck_properties_prompt_voice_engine)   \
  X(wxComboBox, text_deck_properties_prompt_voice_engine)      \
  X(wxStaticText, label_deck_properties_response_voice)        \
  X(wxComboBox, text_deck_properties_response_voice)           \
  X(wxStaticText, label_deck_properties_response_voice_engine) \
  X(wxComboBox, text_deck_properties_response_voice_engine)    \
  X(wxCheckBox, checkbox_deck_properties_manual_audio)         \
  X(wxButton, button_deck_properties_make_independent_copy)    \
  X(wxButton, button_deck_properties_cancel)                   \
  X(wxButton, button_deck_properties_save)

// The second argument is the name of the dialog resource itself, kept apart from the controls
// inside it. The button roles below repeat control names as plain strings, so the compiler does
// not notice when a button is renamed in the list but not there.
BRELIN_DECLARE_XRC_DIALOG(DialogDeckPropertiesEditorXrc, dialog_deck_properties_editor,
                          BRELIN_DIALOG_DECK_PROPERTIES_EDITOR_OBJECTS)

inline constexpr DialogButtonRoles deck_properties_button_roles{"button_deck_properties_save",
                                                                "button_deck_properties_cancel", nullptr};

}  // namespace brelin
