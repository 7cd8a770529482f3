// Windows and controls kept large enough for what they show: dialogs laid out for a large screen stay usable
// on a small one, and buttons keep room for their translated labels. GUI thread only.
#pragma once

#include <wx/scrolwin.h>
#include <wx/toplevel.h>

namespace brelin {

// Widens `window` where `content` (its root panel, laid out by a sizer) needs more than the window's own size,
// as longer translated labels do, then shrinks it to the work area of the display it opens on (less room for
// the window manager's frame). A window whose rows sit in a scrolled area keeps its buttons on the screen and
// scrolls the rows.
void fit_to_display(wxTopLevelWindow& window, const wxWindow& content);

// Makes `area` scroll its rows vertically at a step of `step` pixels, with a scroll bar that stays drawn
// (not an overlay that appears only under the pointer), keeps it as wide as its rows and that bar, and lets
// it shrink below its rows' height. Call it after the rows' labels are set.
void scroll_rows_visibly(wxScrolledWindow& area, int step);

// Gives `control` at least `least` (a uniform look for a row of buttons) and never less than its present label
// needs, whatever the language. Call it after the label and the font are set.
void keep_least_size(wxWindow& control, const wxSize& least);

}  // namespace brelin
