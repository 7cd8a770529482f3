// Downloading one deck from the sync server into this computer and opening it: the common end of Download
// Synced Deck, the No answer of the upload conflict, and Download in the remote decks dialog.
//
// The open deck's review database is closed (an in-memory placeholder takes its place in the state) while
// the worker may replace files. Afterwards the restored deck is opened; when it cannot be, the previous deck
// is reopened; when that fails too, the frame shows its no-deck look and asks for a deck as at start-up, so
// the program never goes on studying on the placeholder.
//
// Threads: the GUI thread, with no borrow of the application state held by the caller.
#pragma once

#include <optional>
#include <string>

#include "app/app_state.h"
#include "commands/screen_port.h"
#include "commands/ui_port.h"
#include "common/secret_text.h"
#include "settings/app_config.h"

namespace brelin {

struct SyncDownloadRequest {
  std::string deck_uuid;  // canonical
  std::optional<std::string> owner_identity;
  std::string sync_server_url;
  std::string sync_target;  // shown in the question
  std::optional<SecretText> bearer_token;
  bool with_study_history = false;  // the owner's bundle with the review database
};

// Asks, ends a running study pass, runs the download behind the progress dialog and opens the result.
void sync_download_step(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                        const SettingsStorage& settings, SyncDownloadRequest request);

}  // namespace brelin
