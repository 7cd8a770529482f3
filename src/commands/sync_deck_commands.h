// The Sync menu's deck flows: the open deck's sync status, its upload with study history (after a revision
// check that may ask), and the download of its remote copy; and what the server knows of the open deck.
//
// Threads: the GUI thread, with no borrow of the application state held by the caller. The short requests
// run on a worker behind the UiPort's wait, the transfers behind its progress dialog.
#pragma once

#include "app/app_state.h"
#include "commands/screen_port.h"
#include "commands/ui_port.h"
#include "engine/deck_format.h"
#include "settings/app_config.h"
#include "sync/sync_status_table.h"

namespace brelin {

// What the server holds of the deck: NotAsked without a deck UUID or a server URL; with a login, the
// account's own deck of that UUID when listed; else the public status (NotFound for 404). A failed request
// is Failed with its text. Blocks the calling thread for the requests.
RemoteSyncState fetch_remote_sync_state(const SyncRequestExecutor& executor, const DeckHeader& metadata,
                                        const AppConfig& config);

// "Deck Sync Status": the status table of the open deck, the server's copy and the account's quota.
void sync_status_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                         const SettingsStorage& settings);

// "Upload with Study History": gives the deck a UUID when it has none, compares the remote revision with
// the one last seen here and, when they differ, asks whether to replace the server's copy (Yes), download it
// instead (No) or stop; then uploads behind the progress dialog.
void sync_upload_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                         const SettingsStorage& settings);

// "Download Synced Deck": the open deck's remote copy, with study history when it is the account's own.
void sync_download_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                           const SettingsStorage& settings);

}  // namespace brelin
