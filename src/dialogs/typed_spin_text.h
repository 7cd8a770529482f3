// A spin control whose text stays as the user typed it when it is not a number the control can take.
//
// GTK reads the text of a spin button whenever it loses the focus or Enter is pressed, and replaces text it
// cannot read (or a number outside the range) with a number of its own, so a dialog's OK would never see
// what was typed. With this, such text stays on show and the value stays as it was, so that OK can refuse
// the text as typed. GUI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include <wx/spinctrl.h>

namespace brelin {

// The value `text` stands for, none when the dialog refuses it.
using SpinTextReader = std::function<std::optional<int>(std::string_view text)>;

// From now on `spin` takes a typed text only when `read` gives a value for it. Nothing here fails.
void keep_refused_spin_text(wxSpinCtrl& spin, SpinTextReader read);

}  // namespace brelin
