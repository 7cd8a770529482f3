// The flows of the command table, one per command kind (app/menu_commands.h holds each row's id, XRC name,
// label and enable flag). The menu, the card list's context menu and keys, and the ready screen's buttons
// name a command by its kind and run its flow here, so a new command is one row, one flow and one test.
//
// Threads: the table is constant data; the flows run on the GUI thread with no borrow of the state held.
#pragma once

#include "app/app_state.h"
#include "app/menu_commands.h"
#include "commands/screen_port.h"
#include "commands/ui_port.h"
#include "settings/app_config.h"

namespace brelin {

// A flow with everything a command may need; settings is brelin.ini beside the executable.
using CommandFlow = void (*)(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                             const SettingsStorage& settings);

// The flow of `kind`; never null. It does nothing for the commands the frame handles itself (Quit, the
// tray's); OpenRecentDeck opens slot 0.
CommandFlow command_flow(MenuCommandKind kind);

// Runs the flow of `kind` to its end; failures are shown inside the flow.
void run_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen, const SettingsStorage& settings,
                 MenuCommandKind kind);

}  // namespace brelin
