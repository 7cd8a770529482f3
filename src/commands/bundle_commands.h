// The full-deck bundle commands of the File menu: exporting the open deck as a bundle (with or without its
// study history), writing a manual full-deck backup, and restoring a bundle into the decks folder.
//
// Results and failures are shown in message boxes; only a restore changes the application state, by
// installing the restored deck. The bundle work itself runs on a worker behind a progress dialog
// (UiPort::run_beside_window) and touches no application state. Threads: the GUI thread, with no borrow of
// the application state held by the caller.
#pragma once

#include "app/app_state.h"
#include "commands/screen_port.h"
#include "commands/ui_port.h"
#include "settings/app_config.h"

namespace brelin {

// "Export full deck": the chooser in the backups folder suggests "<slug>-<stamp>.zip"; a name without an
// extension gets ".zip". The bundle holds the deck file and its audio folder.
void export_deck_bundle_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                                const SettingsStorage& settings);

// The same with a snapshot of the review database in the bundle, read through a connection of the worker's
// own (it sees every committed answer).
void export_deck_bundle_with_study_history_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                                                   const SettingsStorage& settings);

// A numbered full-deck backup (deck and audio) in the backups folder.
void write_deck_bundle_backup_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                                      const SettingsStorage& settings);

// "Restore Full Deck": chooses a bundle, shows what it holds and asks; then a running study pass is ended,
// the open review database is detached when the bundle replaces it, the bundle is restored into the decks
// folder (a safety backup of an overwritten deck first) and the restored deck is opened, both on the worker.
// Refused before anything changes when the backups folder cannot be made. When the restore or the opening
// fails with the database detached, the previous deck is reopened (else the user is asked for a deck, as at
// start-up), so the program never studies on the detached placeholder.
void restore_deck_bundle_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                                 const SettingsStorage& settings);

}  // namespace brelin
