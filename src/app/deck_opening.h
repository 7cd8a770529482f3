// Opening a deck: the only way to build an AppState, and the path rule of start-up.
//
// `open_deck` reads and parses the deck file, opens its review database and brings both to the current format
// (a header, a card id for every card, history moved from content keys to card-id keys, legacy reversal
// exclusions moved into the deck), checks the database against the deck, records first-seen times, writes
// the daily automatic full-deck backup when that policy is on and collects the warnings to show. The deck
// file is backed up by policy and rewritten at most once, only when it has to be.
//
// Threads: the GUI thread; it blocks while it migrates and backs up.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "app/app_state.h"
#include "app/card_keys.h"
#include "app/opening_ahead.h"
#include "common/result.h"
#include "engine/deck_format.h"
#include "engine/review_store.h"
#include "settings/app_config.h"
#include "settings/language.h"

namespace brelin {

// The opened deck, or the translated and complete text for an error box ("Could not read deck file ...",
// "Could not parse deck file ...", "Could not open review database ...", "Could not write ...", "Could not
// save deck: ..."). On failure nothing of the new deck remains: the database connection is closed; a deck
// file already rewritten stays rewritten, and the error text then says so. The deck path and the database
// path are kept as given. `services` are kept in the state. What runs `ahead` (see OpeningAhead: the quick
// check of the review database started before, and the readings it starts beside it once the deck file is
// read) spares the open its own waits; without it the open still reads ahead what it can.
[[nodiscard]] Result<AppState, std::string> open_deck(const std::filesystem::path& deck_path,
                                                      std::filesystem::path review_db_path, Language language,
                                                      const SettingsSection& options,
                                                      const AppServices& services = {},
                                                      OpeningAhead* ahead = nullptr);

// Refuses a deck file whose review database beside it (named after the deck, with the files SQLite keeps
// beside that) would not fit the file name limit of the deck's folder, before anything is read or made.
// Errors: the translated "The name of the deck file {path} is too long: ..." naming the limit and the
// longest stem that fits.
[[nodiscard]] Result<void, std::string> check_deck_name_fits(const std::filesystem::path& deck_path,
                                                             Language language);

// open_deck with the review database beside the deck (review_db_path_for_deck). For the deck switches: the
// caller replaces the value of its cell only on success.
[[nodiscard]] Result<AppState, std::string> reopen_deck(const std::filesystem::path& deck_path,
                                                        Language language, const SettingsSection& options,
                                                        const AppServices& services = {});

// Starts the quick check of the deck's review database in `ahead`, to be given to open_deck. False when a
// restore of the deck waits to be finished (open_deck finishes it, which may replace the database, and then
// checks on its own) or no thread can be had. Threads: as open_deck; the check runs on a thread of its own.
bool start_deck_database_check(OpeningAhead& ahead, const std::filesystem::path& deck_path,
                               const AppServices& services = {});

// reopen_deck with the quick check started first, so that the deck file is read and the database checked
// against the deck while the quick check runs: for a deck just replaced, whose database nothing has read
// yet. Results and errors: reopen_deck's.
[[nodiscard]] Result<AppState, std::string> reopen_deck_checking_ahead(const std::filesystem::path& deck_path,
                                                                       Language language,
                                                                       const SettingsSection& options,
                                                                       const AppServices& services = {});

// The configured path when the file system reports something there (a folder counts too), else the default
// path.
std::filesystem::path choose_startup_deck_path(std::filesystem::path default_path,
                                               std::filesystem::path configured_path,
                                               FileSystem& fs = system_file_system());

// Moves the rows of each card's content key to its card-id key when the database holds the content key and
// not the card key, judged for every card at once and moved in deck order in one transaction (a move of most
// of the history through a copy of the database, see rename_referenced_datum_keys, whose file steps go
// through `fs`). Returns the review events moved. Errors: those of the database (nothing moved).
[[nodiscard]] Result<std::uint64_t, ReviewStoreError> migrate_content_keys_to_card_ids(
    std::span<const Datum> cards, ReviewStore& store, FileSystem& fs = system_file_system());

}  // namespace brelin
