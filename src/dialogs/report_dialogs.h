// The read-only report dialog (dialog_card_details) and the session summary dialog (dialog_stats).
// Each is modal on its parent, created for one call and destroyed before it returns; a missing XRC resource
// or control ends the program. GUI thread only, with no borrow of the application state held.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/report_texts.h"

namespace brelin {

// Shows the report's text from its first line, with its title, heading and close label; Close, Enter in the
// text, Escape and the close box all close it. The Save Report button stays hidden: this dialog saves
// nothing.
void show_text_report_dialog(wxWindow* parent, const TextReport& report);

// Shows the pass's summary (session_summary_dialog_text). Save Report calls the input's save_report with the
// text as shown and puts the returned line into the status label; the dialog stays open. Continue, Enter in
// the text, Escape and the close box all end it with OK. True when it ended with OK or Continue's id.
bool show_session_summary_dialog(wxWindow* parent, const SessionSummaryInput& input);

// Raises small fonts (enlarged_report_point_size) of the controls that exist (nullptr is skipped) and gives
// both buttons a minimum size of 120 x 40.
void enlarge_report_dialog_fonts(wxStaticText* status_label, wxTextCtrl* text, wxButton* first_button,
                                 wxButton* second_button);

// Key-down handler of a report dialog's read-only text: Enter ends `dialog` with OK and is consumed; every
// other key goes on to the text control.
void close_report_dialog_on_enter(wxDialog& dialog, wxKeyEvent& event);

}  // namespace brelin
