// Fonts and sizes the exam and quiz windows share. Internal to src/dialogs. GUI thread only.
#pragma once

#include <string_view>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include "dialogs/report_texts.h"
#include "dialogs/wx_dialog_support.h"
#include "ui/window_fit.h"

namespace brelin {

// Raises a small font (enlarged_report_point_size); nullptr is skipped.
inline void enlarge_exam_font(wxWindow* window, ReportFontRole role) {
  if (window == nullptr) return;
  wxFont font = window->GetFont();
  if (const auto size = enlarged_report_point_size(role, font.GetPointSize())) {
    font.SetPointSize(*size);
    window->SetFont(font);
  }
}

inline void enlarge_exam_button(wxButton* button, int min_width) {
  enlarge_exam_font(button, ReportFontRole::Button);
  keep_least_size(*button, wxSize(min_width, 40));
}

// Sets the text after the fonts are raised (GTK sets it again on a font change, moving the caret to the
// end) and puts the caret at the start.
inline void show_exam_text(wxTextCtrl& control, std::string_view text) {
  control.ChangeValue(wx_text(text));
  control.SetInsertionPoint(0);
}

}  // namespace brelin
