// The commands that open a settings dialog and apply its result: "Options", "Deck Properties" and "Edit
// Deck Properties".
//
// Threads: the GUI thread, with no borrow of the application state held by the caller. Failures are shown
// in error boxes inside the flows; nothing is returned.
#pragma once

#include <filesystem>
#include <string>

#include "app/app_state.h"
#include "commands/screen_port.h"
#include "commands/ui_port.h"
#include "platform/file_system.h"
#include "settings/app_config.h"

namespace brelin {

// Shows the Options dialog over the state's preferences and the sync values of brelin.ini (the defaults
// when the file cannot be read, without a message). An unchanged result saves and refreshes nothing. A
// changed one is written into brelin.ini; a language choice left as it opened keeps the language the file
// held, so a language forced for one run never becomes the stored choice. On success the state takes the
// values and the chosen language, the status text is cleared and the window is relabelled and refreshed;
// on failure "Could not save options" shows the error and the state keeps its values.
void options_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                     const SettingsStorage& settings);

// The deck's metadata in the read-only report dialog ("Deck Properties").
void deck_properties_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                             const SettingsStorage& settings);

// The deck properties editor, then save_deck_properties with its draft; a draft equal to the deck's header
// saves and refreshes nothing. A failed save shows "Could not edit
// deck properties" and opens the editor again with the values the user had entered (Cancel then drops
// them). After a save with a new identity the old UUID's sync records are dropped from brelin.ini ("Could
// Not Clear Local Sync State" on failure). Ends by refreshing the ready screen with the focus it had.
void edit_deck_properties_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                                  const SettingsStorage& settings);

// "Delete Old Backups" of the Options dialog: renumbers the ordinary deck backups of `backups`, then prunes
// the automatic full backups, and gives the status line ("Old Backups Deleted: Deleted {removed} obsolete
// backups. Kept {kept} backups." or "Could not delete old backups: {error}"), translated. A failed
// renumbering skips the pruning.
std::string delete_old_backups(Language language, const std::filesystem::path& backups, FileSystem& fs);

}  // namespace brelin
