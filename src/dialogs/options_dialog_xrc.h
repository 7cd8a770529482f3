// The XRC resources of the Options window (dialog_options): the named objects in document order as
// X(class, name), the record and loader they make (ui/xrc_dialogs.h) and the roles of the buttons.
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ui/xrc_dialogs.h"

namespace brelin {

// Each entry gives a control's class and its name, and the name serves both as the record's field
// and as the object's name in the resource. X(wxChoice, choice_options_language) is thus reached
// as xrc.choice_options_language, a wxChoice pointer. A name changed only here breaks the uses in
// options_dialog.cpp at compile time, while a mismatch with the resource shows only when the
// window is loaded. A new choice control also needs its place in choice_controls, which sets the
// OptionsChoice order independently of this list.
#define BRELIN_DIALOG_OPTIONS_OBJECTS(X)                     \
  X(wxPanel, panel_options_root)                             \
  X(wxStaticText, label_options_status)                      \
  X(wxScrolledWindow, scroll_options_rows)                   \
  X(wxStaticText, label_options_language)                    \
  X(wxChoice, choice_options_language)                       \
  X(wxStaticText, label_options_minimum_cards)               \
  X(wxSpinCtrl, spin_options_minimum_cards)                  \
  X(wxStaticText, label_options_deck_backups)                \
  X(wxChoice, choice_options_deck_backups)                   \
  X(wxStaticText, label_options_review_db_backups)           \
  X(wxChoice, choice_options_review_db_backups)              \
  X(wxStaticText, label_options_automatic_full_deck_backups) \
  X(wxChoice, choice_options_automatic_full_deck_backups)    \
  X(wxStaticText, label_options_sound_notifications)         \
  X(wxChoice, choice_options_sound_notifications)            \
  X(wxStaticText, label_options_review_audio)                \
  X(wxChoice, choice_options_review_audio)                   \
  X(wxCheckBox, checkbox_options_review_audio_cues)          \
  X(wxStaticText, label_options_audio_generation_format)     \
  X(wxChoice, choice_options_audio_generation_format)        \
  X(wxStaticText, label_options_exam_post_answer_audio)      \
  X(wxChoice, choice_options_exam_post_answer_audio)         \
  X(wxStaticText, label_options_quiz_audio)                  \
  X(wxChoice, choice_options_quiz_audio)                     \
  X(wxStaticText, label_options_calibration_recall_rule)     \
  X(wxChoice, choice_options_calibration_recall_rule)        \
  X(wxStaticText, label_options_sync_server_url)             \
  X(wxTextCtrl, text_options_sync_server_url)                \
  X(wxStaticText, label_options_local_device_name)           \
  X(wxTextCtrl, text_options_local_device_name)              \
  X(wxCheckBox, checkbox_options_minimize_to_tray)           \
  X(wxButton, button_options_prune_backups)                  \
  X(wxButton, button_options_cancel)                         \
  X(wxButton, button_options_ok)

// options_dialog.cpp defines the loader from the same record name, resource name and list, so the
// two macro calls must change together. The button roles below repeat two of the names as strings,
// which the compiler does not compare with the list: renaming the OK or Cancel button means
// changing them there too.
BRELIN_DECLARE_XRC_DIALOG(DialogOptionsXrc, dialog_options, BRELIN_DIALOG_OPTIONS_OBJECTS)

inline constexpr DialogButtonRoles options_button_roles{"button_options_ok", "button_options_cancel",
                                                        "button_options_ok"};

}  // namespace brelin
