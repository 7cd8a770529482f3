// The main window's own texts (app/main_window_texts.h) from the settings: the recent decks without the
// open deck and the sync login by has_sync_login.
//
// Threads: the GUI thread, with no borrow of the application state held by the caller.
#pragma once

#include <filesystem>

#include "app/app_state.h"
#include "app/main_window_texts.h"
#include "commands/screen_port.h"
#include "settings/app_config.h"

namespace brelin {

// The texts in `language` for the settings record `settings` (null: a file that could not be read, so no
// recent deck and no login). Without `open_deck` (empty: no deck is open yet) no recent deck is listed;
// otherwise every recent deck but the open one, the list that the recent-deck command counts.
MainWindowTexts main_window_texts(Language language, const AppConfig* settings,
                                  const std::filesystem::path& open_deck);
// The same with the login known otherwise (SyncLoginLookup), for settings read without their token.
MainWindowTexts main_window_texts(Language language, const AppConfig* settings,
                                  const std::filesystem::path& open_deck, bool logged_in);

// Reads brelin.ini through `settings` and draws the texts for the state's language and open deck: after a
// flow changed the file, the language, the login or the open deck. A menu opening shows the texts drawn
// last and reads nothing.
void redraw_window_texts(const AppStateCell& cell, ScreenPort& screen, const SettingsStorage& settings);

}  // namespace brelin
