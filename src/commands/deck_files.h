// Opening another deck from the menu: choosing a deck file (an existing deck, or a new name that becomes an
// empty deck after a question), the recent decks, and installing a newly opened deck as the application
// state and as the start-up deck.
//
// Threads: the GUI thread, with no borrow of the application state held by the caller.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_state.h"
#include "commands/screen_port.h"
#include "commands/ui_port.h"
#include "common/result.h"
#include "settings/app_config.h"

namespace brelin {

// The default deck, resolved beside the executable.
inline constexpr std::string_view kDefaultDeckPath = "decks/deck.brelin-deck";

// The default deck's file name ("deck.brelin-deck"), the chooser's suggestion when no deck is open.
std::string default_deck_file_name();

// The "decks" folder beside the executable (the folder of the default deck "decks/deck.brelin-deck").
std::filesystem::path default_decks_directory(const ProgramLocation& location = system_program_location());

// Makes a file chooser's start folder with all missing parents. Success also when it exists as a folder
// anyway. Errors: the creation's error.
[[nodiscard]] Result<void, IoError> make_chooser_folder(const std::filesystem::path& folder,
                                                        FileSystem& fs = system_file_system());

// `folder` after make_chooser_folder succeeded on it, else the empty path (the chooser's own default).
std::filesystem::path chooser_start_folder(const std::filesystem::path& folder,
                                           FileSystem& fs = system_file_system());

// Creates the deck's folder with all missing parents, writes an empty deck file in place and opens it with
// the review database beside it. Errors: "Could not create deck file {path}: {source}..." when the folder
// or the file cannot be made (a half-written file is removed), else open_deck's text. Blocks on the file
// system.
[[nodiscard]] Result<AppState, std::string> create_and_open_deck(const std::filesystem::path& deck_path,
                                                                 Language language,
                                                                 const SettingsSection& options,
                                                                 const AppServices& services = {});

// Offers to create the missing deck `deck_path`: a name too long for its review database is refused before
// the question, so Yes never leads to a refusal. The created and opened deck, or the refusal's or
// create_and_open_deck's error text; none when the user answered No.
[[nodiscard]] std::optional<Result<AppState, std::string>> offer_to_create_missing_deck(
    UiPort& ui, const std::filesystem::path& deck_path, Language language, const SettingsSection& options,
    const AppServices& services = {});

// Installs a newly opened deck: an error text shows "Could not open deck" and refreshes, the open deck
// staying. Otherwise a running pass ends first (end_pass_before_deck_change; the open deck stays when its
// summary was left otherwise), then the new state takes over the card list's text filter, filter, sort and
// direction, has no selection, recomputes its shown list and replaces the old state (whose database closes
// once its session start's copy is over; a failure of that copy stays the pending warning);
// then the deck becomes the last open and first recent deck in `settings`, the deck it replaced the second
// ("Could Not Save Startup Deck" when that fails, the deck staying open), the recent-deck menu is rebuilt and
// the screen refreshed after the change; then the opening's notice, if any, is shown.
void open_deck_and_save_as_startup(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                                   const SettingsStorage& settings, Language language,
                                   Result<AppState, std::string> outcome);

// Shows the open deck's notice (AppState::opening_notice) in a box, once: it is taken out of the state, and
// no borrow is held while the box is up.
void show_opening_notice(const AppStateCell& cell, UiPort& ui);

// "Open Deck": the chooser in the decks folder (the open deck's name suggested when it lies there); an
// existing file is opened, a missing one is created empty after "Create Deck" says Yes.
void open_deck_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                       const SettingsStorage& settings);

// The recent-deck item `slot` (0 to 7) of the list that leaves out the open deck; a slot past that list
// (the menu was out of date) only rebuilds the menu. An unreadable brelin.ini shows "Could not open deck".
void open_recent_deck_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                              const SettingsStorage& settings, std::uint8_t slot);

}  // namespace brelin
