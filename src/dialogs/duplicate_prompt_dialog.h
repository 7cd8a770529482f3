// The "Resolve Duplicate Prompt" dialog: one group of cards sharing a prompt, a choice of the card to keep.
#pragma once

#include <wx/window.h>

#include "dialogs/duplicate_prompt.h"

namespace brelin {

// Modal on `parent`. Choose (or Enter) keeps the selected row's card; Skip Prompt skips the group; Cancel
// Resolution, Escape and the close box cancel. The dialog is destroyed before the call returns. A missing
// XRC resource or control ends the program. GUI thread only, with no borrow of the application state held.
DuplicatePromptChoice show_duplicate_prompt_dialog(wxWindow* parent, const DuplicatePromptInput& input);

}  // namespace brelin
