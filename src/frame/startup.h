// Program start-up: from the loaded, still hidden main window to a frame wired to an open deck.
//
// The configured deck (the last open one, else the default deck, created when missing) opens without a
// question; when it cannot, the "No Deck Is Open" loop asks until a deck opens or the user quits. Every
// modal question goes through the UiPort, so the loop runs headless in tests.
//
// Threads: the GUI thread, inside the toolkit's initialisation, before the event loop.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_state.h"
#include "commands/deck_files.h"
#include "commands/ui_port.h"
#include "common/result.h"
#include "settings/app_config.h"
#include "settings/language.h"
#include "ui/main_frame.h"

namespace brelin {

// What the start-up reads and writes through: the settings file and the deck services.
struct StartupContext {
  const SettingsStorage& settings;
  const AppServices& services;
  Language language = Language::English;
  SettingsSection options{};
};

// Opens the deck that brelin.ini names as last open (the default deck when it names none or that file is
// gone; a missing deck file is created empty, an existing one is never overwritten). On success the
// selection is cleared, the card-list view saved in the settings applied and the shown items computed.
// Errors: the translated "No deck is currently open. ..." reason naming the deck and its review database.
[[nodiscard]] Result<AppState, std::string> open_configured_deck(const StartupContext& context);

// The "No Deck Is Open" loop, starting from `reason`: the frame shows its no-deck look and the question
// repeats until a deck opens (returned, and remembered as the start-up deck) or the user answers No (none).
std::optional<AppState> open_startup_deck(const MainFrame& frame, UiPort& ui, const StartupContext& context,
                                          std::string reason);

// The configured deck, else the loop with its failure as the reason; none when the user quit.
std::optional<AppState> open_startup_state(const MainFrame& frame, UiPort& ui, const StartupContext& context);

// Puts the frame into its no-deck look with `text` on the status line: every menu command off, the ready
// and review panels hidden and emptied.
void show_no_deck_screen(const MainFrame& frame, std::string_view text);

// Shows the main frame in the middle of the screen.
void show_frame_centred(const MainFrame& frame);

}  // namespace brelin
