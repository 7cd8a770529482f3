// The shape the worker progress dialogs share: a caption-only modal dialog (no close box, Escape and the
// window manager's close requests refused, since the worker must not be left running) with a label over a
// gauge of 0 to kProgressGaugeRange. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include "settings/language.h"
#include "ui/post_to_gui.h"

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

// The dialog as a worker or relay thread reaches it: each call is queued onto the GUI thread (post_to_gui)
// and does nothing there once its control has gone. Made on the GUI thread; called from any thread.
class QueuedProgressControls {
 public:
  QueuedProgressControls(wxDialog& dialog, const ProgressDialogControls& controls);

  void show_text(std::string text) const;
  void show_gauge(std::uint32_t per_mille) const;
  // Ends the dialog's modal loop with wxID_OK.
  void end() const;

 private:
  WeakWindow<wxDialog> dialog_;
  WeakWindow<wxStaticText> label_;
  WeakWindow<wxGauge> gauge_;
};

}  // namespace brelin
