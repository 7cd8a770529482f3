// The Help menu's pages: the user guide beside the executable (one file per interface language) and the
// program's bug report and wiki pages, opened in the user's web browser (UiPort::open_url_in_browser).
//
// The browser gets only the file: URL of the guide and the https: addresses of the program's own pages;
// anything else is refused with the command's error box. No state changes. Threads: the GUI thread, with
// no borrow of the application state held by the caller.
#pragma once

#include <string_view>

#include "app/app_state.h"
#include "commands/screen_port.h"
#include "commands/ui_port.h"
#include "settings/app_config.h"

namespace brelin {

// "docs/user-guide.html" translated ("docs/user-guide-es.html", "docs/user-guide-gl.html") beside the
// executable; a missing file shows "The compiled user guide was not found" with no fallback to English.
void open_user_guide_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                             const SettingsStorage& settings);

// The bug report page and the project wiki, their addresses taken from the translation table.
void report_bug_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                        const SettingsStorage& settings);
void project_wiki_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                          const SettingsStorage& settings);

// True for an https: address under the program's own site without white space or control characters.
bool is_program_page_address(std::string_view url);

}  // namespace brelin
