// The learning dashboard window: loads dialog_learning_dashboard and shows the sections in its panels, with
// Save Report, Copy to Clipboard and Close.
#pragma once

#include <wx/window.h>

#include "dialogs/learning_dashboard.h"
#include "platform/clipboard.h"

namespace brelin {

// Modal on `parent`; returns when it has closed (Close, Enter in a section, Escape or the close box). Save
// Report runs the input's callback and shows its line (and its error box, if any); Copy puts the report on
// `clipboard`. The dialog is destroyed before the call returns; a missing XRC resource or control ends the
// program. GUI thread only, with no borrow of the application state held.
void show_learning_dashboard_dialog(wxWindow* parent, const DashboardDialogInput& input,
                                    Clipboard& clipboard);

}  // namespace brelin
