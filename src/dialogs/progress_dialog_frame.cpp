/*
 * Builds the progress window on the GUI thread and lets other threads update it.
 * build_progress_dialog hands back the label and gauge, and QueuedProgressControls keeps weak
 * references to them and posts each change with its value copied in, so a caller never touches a
 * widget itself.
 */
#include "dialogs/progress_dialog_frame.h"

#include <wx/sizer.h>

#include "dialogs/wx_dialog_support.h"
#include "settings/translations.h"

namespace brelin {
namespace {

constexpr int kGaugeWidth = 420;
constexpr int kBorder = 12;

wxString translated(Language language, std::string_view english) {
  return wx_text(lookup_translation(language_code(language), english));
}

}  // namespace

ProgressDialogControls build_progress_dialog(wxDialog& dialog, wxWindow* parent, Language language,
                                             std::string_view english_title,
                                             std::string_view english_first_text) {
  const wxString title = translated(language, english_title);
  // The second step of two-step creation: the caller passes a dialog that has no window yet.
  dialog.Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxCAPTION);
  dialog.SetEscapeId(wxID_NONE);
  // A window manager's close request would otherwise end the modal loop with the worker still running.
  dialog.Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& event) {
    // wxWidgets allows Veto only when CanVeto is true, which it is not for a forced close.
    if (event.CanVeto()) event.Veto();
  });
  auto* label = new wxStaticText(&dialog, wxID_ANY, translated(language, english_first_text));
  auto* gauge = new wxGauge(&dialog, wxID_ANY, kProgressGaugeRange, wxDefaultPosition,
                            wxSize(kGaugeWidth, -1), wxGA_PROGRESS | wxGA_SMOOTH);
  gauge->SetName(title);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(label, 0, wxALL | wxEXPAND, kBorder);
  sizer->Add(gauge, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, kBorder);
  dialog.SetSizerAndFit(sizer);
  dialog.CentreOnParent(wxBOTH);
  return {label, gauge};
}

QueuedProgressControls::QueuedProgressControls(wxDialog& dialog, const ProgressDialogControls& controls)
    : dialog_(&dialog), label_(controls.label), gauge_(controls.gauge) {}

void QueuedProgressControls::show_text(std::string text) const {
  // The text becomes a wxString before it is queued, so the posted function owns its copy.
  post_to_gui<wxStaticText>(label_,
                            [text = wxString::FromUTF8(text)](wxStaticText& label) { label.SetLabel(text); });
}

void QueuedProgressControls::show_gauge(std::uint32_t per_mille) const {
  // The value is passed on unchecked and must lie within the gauge's range: 250 of 1000 fills a
  // quarter.
  post_to_gui<wxGauge>(gauge_, [per_mille](wxGauge& gauge) { gauge.SetValue(static_cast<int>(per_mille)); });
}

void QueuedProgressControls::end() const {
  post_to_gui<wxDialog>(dialog_, [](wxDialog& dialog) {
    // A dialog whose loop is not running is left alone, so a second call does nothing.
    if (dialog.IsModal()) dialog.EndModal(wxID_OK);
  });
}

}  // namespace brelin
