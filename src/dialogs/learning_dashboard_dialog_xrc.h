// The XRC resources of the learning dashboard (dialog_learning_dashboard): the named objects in document
// order as X(class, name), the record and loader they make (ui/xrc_dialogs.h) and the roles of the buttons.
#pragma once

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ui/xrc_dialogs.h"

namespace brelin {

#define BRELIN_DIALOG_LEARNING_DASHBOARD_OBJECTS(X)       \
  X(wxPanel, panel_learning_dashboard_root)               \
  X(wxStaticText, label_learning_dashboard_status)        \
  X(wxScrolledWindow, scroll_learning_dashboard_sections) \
  X(wxPanel, panel_learning_dashboard_section_1)          \
  X(wxStaticText, label_learning_dashboard_section_1)     \
  X(wxTextCtrl, text_learning_dashboard_section_1)        \
  X(wxPanel, panel_learning_dashboard_section_2)          \
  X(wxStaticText, label_learning_dashboard_section_2)     \
  X(wxTextCtrl, text_learning_dashboard_section_2)        \
  X(wxPanel, panel_learning_dashboard_section_3)          \
  X(wxStaticText, label_learning_dashboard_section_3)     \
  X(wxTextCtrl, text_learning_dashboard_section_3)        \
  X(wxPanel, panel_learning_dashboard_section_4)          \
  X(wxStaticText, label_learning_dashboard_section_4)     \
  X(wxTextCtrl, text_learning_dashboard_section_4)        \
  X(wxPanel, panel_learning_dashboard_section_5)          \
  X(wxStaticText, label_learning_dashboard_section_5)     \
  X(wxTextCtrl, text_learning_dashboard_section_5)        \
  X(wxPanel, panel_learning_dashboard_section_6)          \
  X(wxStaticText, label_learning_dashboard_section_6)     \
  X(wxTextCtrl, text_learning_dashboard_section_6)        \
  X(wxPanel, panel_learning_dashboard_section_7)          \
  X(wxStaticText, label_learning_dashboard_section_7)     \
  X(wxTextCtrl, text_learning_dashboard_section_7)        \
  X(wxPanel, panel_learning_dashboard_section_8)          \
  X(wxStaticText, label_learning_dashboard_section_8)     \
  X(wxTextCtrl, text_learning_dashboard_section_8)        \
  X(wxButton, button_learning_dashboard_save_report)      \
  X(wxButton, button_learning_dashboard_copy_report)      \
  X(wxButton, button_learning_dashboard_close)

// Declares the record that the dialog code passes around and copies into its event handlers. The
// button roles below repeat the name of the Close button as plain strings, which the compiler does
// not check against the list above, so renaming that button means changing both places.
BRELIN_DECLARE_XRC_DIALOG(DialogLearningDashboardXrc, dialog_learning_dashboard,
                          BRELIN_DIALOG_LEARNING_DASHBOARD_OBJECTS)

inline constexpr DialogButtonRoles learning_dashboard_button_roles{
    "button_learning_dashboard_close", "button_learning_dashboard_close", "button_learning_dashboard_close"};

}  // namespace brelin
