// The toolkit's own boxes (message boxes, file choosers) with their buttons labelled from the translation
// table, so that they speak the interface language even on a system without that locale.
//
// GUI thread only. Nothing here fails: a button the toolkit does not have is left alone.
#pragma once

#include <string>
#include <string_view>

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/window.h>

#include "dialogs/message_boxes.h"
#include "settings/language.h"

namespace brelin {

// The lower-cased letter after the first '&' of `label`, 0 when there is none.
char32_t mnemonic_letter(std::string_view label);

// Sets the box's Yes, No, OK and Cancel labels to the translated texts; Yes, No and Cancel carry mnemonics.
void label_message_box_buttons(wxMessageDialog& box, Language language);

// Shows a modal box of `style` on `parent` with translated buttons; the id it ended with. In a question
// each button answers its mnemonic letter, alone or with Alt.
int show_translated_message_box(wxWindow* parent, Language language, std::string_view title,
                                std::string_view text, long style);

// The style of a Yes/No question: the question icon, and No as the default button when the question asks.
long yes_no_question_style(const QuestionRequest& question);

// Sets the labels of the dialog's OK and Cancel buttons (those with the ids wxID_OK and wxID_CANCEL).
void label_ok_cancel_buttons(wxWindow& dialog, Language language);

// Relabels the GTK file chooser's accept and cancel buttons; an empty label keeps the toolkit's.
void label_file_chooser_buttons(wxFileDialog& dialog, const std::string& accept, const std::string& cancel);

// The accept button's label as the chooser shows it, empty when there is none.
std::string file_chooser_accept_label(wxFileDialog& dialog);

}  // namespace brelin
