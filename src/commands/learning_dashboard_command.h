// The "Learning Dashboard" command: the open deck's study statistics gathered and shown section by section
// in the learning dashboard dialog, whose Save Report writes them to a new file in "reports" beside the
// program.
//
// Threads: the GUI thread, with no borrow of the application state held by the caller.
#pragma once

#include <cstdint>
#include <filesystem>

#include "app/app_state.h"
#include "commands/screen_port.h"
#include "commands/ui_port.h"
#include "exams/report_files.h"
#include "settings/app_config.h"

namespace brelin {

// Save Report of the dashboard for `report`: the first press creates a new report file under the first
// free name (an earlier report is never replaced), later presses rewrite that same file. Each press gives
// the status line; a failure also gives an error box with the same text, and a later press tries again.
SaveDashboardReport learning_dashboard_report_saver(Language language, ReportFile report, FileSystem& fs);

// Gathers the dashboard under a shared borrow (new cards get their first-seen time), then shows it with the
// report stamped at the clock's time (0 when the clock cannot be read); a failure to gather shows "Could
// not show learning dashboard" with its text. Nothing is refreshed.
void learning_dashboard_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                                const SettingsStorage& settings);

}  // namespace brelin
