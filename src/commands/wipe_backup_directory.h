// The "Wipe Backup Directory" command: after a question, everything inside the "backups" folder beside the
// executable is deleted, whoever wrote it, and the number of removed entries is reported.
//
// Threads: the GUI thread, with no borrow of the application state held by the caller.
#pragma once

#include "app/app_state.h"
#include "commands/screen_port.h"
#include "commands/ui_port.h"

namespace brelin {

// A No answer stops at once. Otherwise the folder is emptied (a missing folder counts as empty) and the box
// "Wipe Backup Directory" names the count, or "Could Not Wipe Backup Directory" the failure; then the
// ready-screen control that had the focus before the question gets it back. Nothing is refreshed.
void wipe_backup_directory_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen);

}  // namespace brelin
