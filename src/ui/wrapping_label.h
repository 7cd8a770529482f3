// Static texts that wrap at the width their sizer gives them.
//
// GTK breaks the lines; the text's least height follows the number of lines it breaks into at its present
// width, so the sizer gives it room for all of them and no paragraph is cut off. The least width is small, so
// a long text never widens its window. GUI thread only.
#pragma once

#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace brelin {

// Makes `label` wrap from now on, refitting its height whenever its width changes (the parent is laid out
// again afterwards). The label must sit in a sizer that stretches it to the parent's width (wxEXPAND).
void wrap_label_to_width(wxStaticText& label);

// Refits the least height of a wrapping label to its present text and width, as after a new text; true when
// it changed, and then the caller lays the parent out again.
bool fit_wrapped_label(wxStaticText& label);

// Sets the least height of a read-only, word-wrapping multi-line text to the lines its text wraps into at its
// present width, at most `most_lines` (beyond that it scrolls); true when it changed, and then the caller
// lays the parent out again.
bool fit_text_to_lines(wxTextCtrl& text, int most_lines);

// Refits `text` as fit_text_to_lines does whenever its width changes (the parent is laid out again
// afterwards): a text drawn before its window had its size would otherwise keep the height of that width.
void wrap_text_to_width(wxTextCtrl& text, int most_lines);

}  // namespace brelin
