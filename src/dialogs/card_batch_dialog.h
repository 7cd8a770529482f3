// The card batch window: loads dialog_card_batch and adds one card per Add (button, Ctrl+Enter, or Tab in
// the response field) through the input's AddCardToDeck until the user closes it.
#pragma once

#include <wx/window.h>

#include "dialogs/card_batch.h"

namespace brelin {

// Modal on `parent`; whether at least one card was added. The dialog is destroyed before the call returns;
// a failed add shows an error box over the dialog, which stays open. A missing XRC resource or control ends
// the program. GUI thread only, with no borrow of the application state held (each add borrows it).
CardBatchOutcome show_card_batch_dialog(wxWindow* parent, const CardBatchInput& input);

}  // namespace brelin
