// The Remote Sync Decks dialog: the server's decks in a list, with the buttons of their actions.
#pragma once

#include <wx/window.h>

#include "dialogs/remote_decks.h"

namespace brelin {

// Modal on `parent`. Each button ends the dialog with its action; Enter presses Download while the list has
// rows, else Find by ID; Escape and the close box give Close. Delete follows the selection: enabled only on
// one of the account's own decks. The dialog is destroyed before the call returns. A missing XRC resource or
// control ends the program. GUI thread only, with no borrow of the application state held.
RemoteDecksChoice show_remote_decks_dialog(wxWindow* parent, const RemoteDecksInput& input);

}  // namespace brelin
