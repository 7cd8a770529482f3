// The XRC resources of the remote decks window (dialog_sync_remote_decks): the named objects in document
// order as X(class, name), the record and loader they make (ui/xrc_dialogs.h) and the roles of the buttons.
#pragma once

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include "ui/virtual_text_list.h"
#include "ui/xrc_dialogs.h"

namespace brelin {

#define BRELIN_DIALOG_SYNC_REMOTE_DECKS_OBJECTS(X) \
  X(wxPanel, panel_sync_remote_decks_root)         \
  X(wxStaticText, label_sync_remote_decks_status)  \
  X(VirtualTextList, list_sync_remote_decks)       \
  X(wxButton, button_sync_remote_decks_details)    \
  X(wxButton, button_sync_remote_decks_copy_id)    \
  X(wxButton, button_sync_remote_decks_find_by_id) \
  X(wxButton, button_sync_remote_decks_download)   \
  X(wxButton, button_sync_remote_decks_delete)     \
  X(wxButton, button_sync_remote_decks_close)

BRELIN_DECLARE_XRC_DIALOG(DialogSyncRemoteDecksXrc, dialog_sync_remote_decks,
                          BRELIN_DIALOG_SYNC_REMOTE_DECKS_OBJECTS)

// Download while the list has entries, else Find by ID, as affirmative and default; Close as escape.
DialogButtonRoles sync_remote_decks_button_roles(bool list_has_entries);

}  // namespace brelin
