// The "No Deck Is Open" loop: the window shows its no-deck look and the user is asked, until a chosen deck
// opens or the user answers No. Start-up runs it when the configured deck cannot open; the flows that replace
// the open deck run it when neither the new nor the old deck opens.
//
// Threads: the GUI thread, with no borrow of the application state held by the caller.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/app_state.h"
#include "commands/screen_port.h"
#include "commands/ui_port.h"
#include "settings/app_config.h"
#include "settings/language.h"

namespace brelin {

// How the loop opens a chosen deck file, and where the chooser starts.
struct NoDeckLoop {
  // Open: open_deck with the deck's own review database path; Reopen: reopen_deck.
  enum class Opening : std::uint8_t { Open, Reopen };

  Language language = Language::English;
  SettingsSection options{};
  AppServices services{};
  Opening opening = Opening::Reopen;
  // A chosen file that does not exist: when true, the user is asked to create it (declining asks again);
  // when false, it is opened like any other and its failure becomes the next reason.
  bool offers_to_create_missing = false;
  // The chooser's start folder, asked for before each choice (empty: the chooser's own default).
  std::function<std::filesystem::path()> start_folder;
  std::string suggested_file_name;
};

// The loop of the flows that replace the open deck: reopens the chosen deck, offers to create a missing one,
// and starts the chooser in the decks folder (made when missing) with the default deck's file name.
NoDeckLoop replacement_no_deck_loop(Language language, SettingsSection options, AppServices services);

// Asks from `reason` on: each round shows the no-deck look with the reason and "No Deck Is Open"; Yes offers
// the chooser; a chosen deck that fails to open gives the next round's reason. Returns the opened deck, or
// none when the user answered No. Installs nothing and writes no settings.
std::optional<AppState> ask_until_a_deck_opens(UiPort& ui, ScreenPort& screen, const NoDeckLoop& loop,
                                               std::string reason);

}  // namespace brelin
