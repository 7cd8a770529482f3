// The Options window: loads dialog_options, shows the input's values, refuses a two-line URL or device
// name and returns the values after OK.
#pragma once

#include <optional>

#include <wx/window.h>

#include "dialogs/options.h"

namespace brelin {

// Modal on `parent`. The values after OK, none after Cancel, Escape or the close box. "Delete Old Backups"
// asks first, then runs the input's callback and shows its line in the status label. The dialog is
// destroyed before the call returns; a missing XRC resource or control ends the program. GUI thread only,
// with no borrow of the application state held.
std::optional<OptionsDialogResult> show_options_dialog(wxWindow* parent, const OptionsDialogInput& input);

}  // namespace brelin
