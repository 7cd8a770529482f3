// Closing the main window: the audio stops and the card list's view (filter, sort, direction, language) is
// saved in brelin.ini before the window may go; then a running study pass ends with its pass stored.
//
// Threads: the GUI thread, with no borrow of the application state held by the caller.
#pragma once

#include <functional>

#include "app/app_state.h"
#include "commands/ui_port.h"
#include "settings/app_config.h"

namespace brelin {

// True when the window may close: the audio is stopped, the view saved and a running pass ended
// (end_pass_on_close). When the save fails,
// `keep_running` runs first (the window restarts what it stopped for the close), then the error box
// "Could not save view" shows why; false.
bool on_main_frame_close(const AppStateCell& cell, UiPort& ui, const SettingsStorage& settings,
                         const std::function<void()>& keep_running);

}  // namespace brelin
