// The Sync menu's login flows: logging in through a fediverse instance, logging out locally, and revoking
// this token or every token of the account on the server.
//
// Each flow loads brelin.ini afresh (the login lives only there and in the credential store), asks and
// reports through the UiPort and relabels the login menu items through the ScreenPort after a login or a
// log-out: those labels follow what the flows stored, as no menu opening reads the settings. The bearer
// token never reaches a box or a status text.
//
// Threads: the GUI thread, with no borrow of the application state held by the caller. The requests run
// behind the UiPort's wait, each bounded by the transport's time limit; the login's two have Cancel, after
// which nothing is stored.
#pragma once

#include "app/app_state.h"
#include "commands/screen_port.h"
#include "commands/sync_command_support.h"
#include "commands/ui_port.h"
#include "settings/app_config.h"

namespace brelin {

// Asks for the instance (checked by the instance rules before anything is sent), starts the login, opens
// the checked authorisation URL in the browser (or shows it for copying when the browser cannot start),
// asks for the code, completes the login and stores it.
void sync_log_in_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                         const SettingsStorage& settings);

// Forgets the stored login without asking the server.
void sync_log_out_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                          const SettingsStorage& settings);

// Revokes this token on the server, then forgets the login whatever the server said; the report names a
// failed revocation.
void sync_invalidate_token_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                                   const SettingsStorage& settings);

// After a question, revokes every token of the account; the login is forgotten only when the server
// accepted.
void sync_invalidate_all_tokens_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                                        const SettingsStorage& settings);

}  // namespace brelin
