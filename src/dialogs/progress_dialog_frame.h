// The shape both worker progress dialogs share: a caption-only modal dialog (no close box, Escape and the
// window manager's close requests refused, since the worker must not be left running) with a label over a
// gauge of 0 to kProgressGaugeRange. GUI thread only.
#pragma once

#include <string_view>

#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include "settings/language.h"

namespace brelin {

inline constexpr int kProgressGaugeRange = 1000;

struct ProgressDialogControls {
  wxStaticText* label = nullptr;
  wxGauge* gauge = nullptr;
};

// Creates `dialog` on `parent` with the translated `english_title` and the translated `english_first_text`
// on its label, laid out and centred; the controls belong to the dialog.
ProgressDialogControls build_progress_dialog(wxDialog& dialog, wxWindow* parent, Language language,
                                             std::string_view english_title,
                                             std::string_view english_first_text);

}  // namespace brelin
