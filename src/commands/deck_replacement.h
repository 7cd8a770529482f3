// Steps of the flows that replace the open deck under the running program or end it: ending a running study
// pass first, and finding a deck again when the replacement left none usable.
//
// Threads: the GUI thread, with no borrow of the application state held by the caller.
#pragma once

#include <filesystem>
#include <string>

#include "app/app_state.h"
#include "commands/screen_port.h"
#include "commands/ui_port.h"
#include "settings/app_config.h"

namespace brelin {

// Ends a running study pass as End Session does: the review audio stops, the pass's summary is shown and,
// when the user goes on, the pass ends (its pass and answers are already stored). True when no pass ran or
// the user went on; false when the summary's modal loop ended otherwise (the frame was asked to close).
bool end_pass_before_deck_change(const AppStateCell& cell, UiPort& ui, ScreenPort& screen);

// The same step for a program that is ending: the audio stops and a running pass ends with its pass stored,
// without the summary (end_study_session_on_close); a session start's backup copy still running is waited
// for, and a failure of it is not shown.
void end_pass_on_close(const AppStateCell& cell);

// Puts a usable deck back after a deck replacement failed while the open deck's review database was
// detached: reopens `deck_path` and installs it (open_deck_and_save_as_startup), then shows `failure` (the
// replacement's own error box). When the reopening fails too, the frame takes its no-deck look and "No Deck
// Is Open" asks, as at start-up, until a chosen deck opens; answering No asks the main frame to close.
void reopen_or_ask_for_deck(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                            const SettingsStorage& settings, const std::filesystem::path& deck_path,
                            const MessageBoxRequest& failure);

}  // namespace brelin
