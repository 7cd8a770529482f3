// The XRC resources of the text report and the session summary (dialog_card_details, dialog_stats): the named
// objects in document order as X(class, name), the record and loader they make (ui/xrc_dialogs.h) and the
// roles of the buttons.
#pragma once

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ui/xrc_dialogs.h"

namespace brelin {

#define BRELIN_DIALOG_CARD_DETAILS_OBJECTS(X)  \
  X(wxPanel, panel_card_details_root)          \
  X(wxStaticText, label_card_details_status)   \
  X(wxTextCtrl, text_card_details)             \
  X(wxButton, button_card_details_save_report) \
  X(wxButton, button_card_details_close)

BRELIN_DECLARE_XRC_DIALOG(DialogCardDetailsXrc, dialog_card_details, BRELIN_DIALOG_CARD_DETAILS_OBJECTS)

#define BRELIN_DIALOG_STATS_OBJECTS(X) \
  X(wxPanel, panel_stats_root)         \
  X(wxStaticText, label_stats_status)  \
  X(wxTextCtrl, text_stats_summary)    \
  X(wxButton, button_save_report)      \
  X(wxButton, button_continue)

BRELIN_DECLARE_XRC_DIALOG(DialogStatsXrc, dialog_stats, BRELIN_DIALOG_STATS_OBJECTS)

inline constexpr DialogButtonRoles text_report_button_roles{
    "button_card_details_close", "button_card_details_close", "button_card_details_close"};
inline constexpr DialogButtonRoles session_summary_button_roles{"button_continue", "button_continue",
                                                                "button_continue"};

}  // namespace brelin
