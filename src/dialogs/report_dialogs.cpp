/*
 * Fills two XRC dialogs from plain texts and runs them modally. Both show functions keep the same
 * order: load the controls, give the dialog an owner, set the labels, raise the fonts, put in the
 * text, bind the buttons and the Enter key, then focus the text and lay out the root panel before
 * ShowModal. Texts and font sizes come from the wx-free functions of report_texts, so the code
 * here just handles controls. The button handlers copy the record of control pointers and run
 * while the dialog that owns those controls is open.
 */
#include "dialogs/report_dialogs.h"

#include "dialogs/report_dialogs_xrc.h"
#include "dialogs/wx_dialog_support.h"
#include "ui/window_fit.h"

namespace brelin {

BRELIN_DEFINE_XRC_DIALOG_LOADER(DialogCardDetailsXrc, dialog_card_details, BRELIN_DIALOG_CARD_DETAILS_OBJECTS)
BRELIN_DEFINE_XRC_DIALOG_LOADER(DialogStatsXrc, dialog_stats, BRELIN_DIALOG_STATS_OBJECTS)

namespace {

// The font is set only when the size rule gives a new size: a 10 point button font becomes 11,
// while a 12 point text is not touched at all.
void enlarge_font(wxWindow* window, ReportFontRole role) {
  if (window == nullptr) return;
  wxFont font = window->GetFont();
  if (const auto size = enlarged_report_point_size(role, font.GetPointSize())) {
    font.SetPointSize(*size);
    window->SetFont(font);
  }
}

void enlarge_button(wxButton* button) {
  if (button == nullptr) return;
  enlarge_font(button, ReportFontRole::Button);
  keep_least_size(*button, wxSize(120, 40));
}

// After the fonts are raised: GTK sets a multi-line text again on a font change, leaving the caret at the
// end.
void show_text_from_start(wxTextCtrl& control, std::string_view text) {
  // ChangeValue, unlike SetValue, sends no text event for a change the user did not make.
  control.ChangeValue(wx_text(text));
  control.SetInsertionPoint(0);
}

// The handler sits on the text because the focused control gets the key first. It holds the dialog
// by reference, which works as the text is a child of that dialog.
void close_on_enter_in(wxTextCtrl& text, wxDialog& dialog) {
  text.Bind(wxEVT_KEY_DOWN, [&dialog](wxKeyEvent& event) { close_report_dialog_on_enter(dialog, event); });
}

}  // namespace

void enlarge_report_dialog_fonts(wxStaticText* status_label, wxTextCtrl* text, wxButton* first_button,
                                 wxButton* second_button) {
  enlarge_font(status_label, ReportFontRole::StatusLabel);
  enlarge_font(text, ReportFontRole::Text);
  enlarge_button(first_button);
  enlarge_button(second_button);
}

void close_report_dialog_on_enter(wxDialog& dialog, wxKeyEvent& event) {
  if (is_enter_key(key_press_of(event))) {
    dialog.EndModal(wxID_OK);
    return;
  }
  // Without Skip the text control would not see the other keys, so scrolling and copying by
  // keyboard would stop working.
  event.Skip();
}

void show_text_report_dialog(wxWindow* parent, const TextReport& report) {
  const DialogCardDetailsXrc xrc = load_xrc_dialog_card_details(parent);
  const ScopedDialog owner(xrc.dialog);
  xrc.dialog->SetTitle(wx_text(report.title));
  xrc.label_card_details_status->SetLabel(wx_text(report.heading));
  xrc.button_card_details_close->SetLabel(wx_text(report.close_label));
  enlarge_report_dialog_fonts(xrc.label_card_details_status, xrc.text_card_details,
                              xrc.button_card_details_save_report, xrc.button_card_details_close);
  show_text_from_start(*xrc.text_card_details, report.text);
  // Hidden before the Layout call below, because a sizer reserves no room for a hidden window.
  xrc.button_card_details_save_report->Show(false);

  xrc.button_card_details_close->Bind(wxEVT_BUTTON,
                                      [xrc](wxCommandEvent&) { xrc.dialog->EndModal(wxID_OK); });
  close_on_enter_in(*xrc.text_card_details, *xrc.dialog);
  apply_dialog_button_roles(*xrc.dialog, text_report_button_roles);
  xrc.text_card_details->SetFocus();
  xrc.panel_card_details_root->Layout();
  xrc.dialog->ShowModal();
}

bool show_session_summary_dialog(wxWindow* parent, const SessionSummaryInput& input) {
  const DialogStatsXrc xrc = load_xrc_dialog_stats(parent);
  const ScopedDialog owner(xrc.dialog);
  // Built once and copied into the save handler, so a saved report has the very text on show, a
  // warning included.
  const std::string shown_text = session_summary_dialog_text(input);
  const SessionSummaryTexts texts = session_summary_texts(input.language);
  xrc.dialog->SetTitle(wx_text(texts.title));
  xrc.label_stats_status->SetLabel(wx_text(texts.status));
  xrc.button_continue->SetLabel(wx_text(texts.continue_));
  xrc.button_save_report->SetLabel(wx_text(texts.save_report));
  enlarge_report_dialog_fonts(xrc.label_stats_status, xrc.text_stats_summary, xrc.button_save_report,
                              xrc.button_continue);
  show_text_from_start(*xrc.text_stats_summary, shown_text);

  // An empty save function would throw when called, hence the test; a click then just moves the
  // focus to Continue.
  xrc.button_save_report->Bind(wxEVT_BUTTON, [xrc, shown_text, save = input.save_report](wxCommandEvent&) {
    if (save) xrc.label_stats_status->SetLabel(wx_text(save(shown_text)));
    // Enter goes to the focused button: after a save it must not write yet another report.
    xrc.button_continue->SetFocus();
  });
  xrc.button_continue->Bind(wxEVT_BUTTON, [xrc](wxCommandEvent&) { xrc.dialog->EndModal(wxID_OK); });
  close_on_enter_in(*xrc.text_stats_summary, *xrc.dialog);
  apply_dialog_button_roles(*xrc.dialog, session_summary_button_roles);
  // With the focus here, the arrow and page keys scroll the text at once and Enter reaches the
  // handler bound above.
  xrc.text_stats_summary->SetFocus();
  xrc.panel_stats_root->Layout();

  const int result = xrc.dialog->ShowModal();
  // The handlers bound above end with wxID_OK. The button's id is read while the owner still keeps
  // the dialog alive.
  return result == wxID_OK || result == xrc.button_continue->GetId();
}

}  // namespace brelin
