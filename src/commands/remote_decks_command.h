// "Remote Decks": the decks the sync server holds (the account's own first, then the public ones) in the
// Remote Sync Decks dialog, shown again after each action until Close or Download.
//
// Threads: the GUI thread, with no borrow of the application state held by the caller. Every request runs
// behind the UiPort's wait. The lists are fetched once, before the first showing; a deletion asks first and
// removes a row only after the server accepted it.
#pragma once

#include "app/app_state.h"
#include "commands/screen_port.h"
#include "commands/ui_port.h"
#include "settings/app_config.h"

namespace brelin {

void sync_remote_decks_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                               const SettingsStorage& settings);

}  // namespace brelin
