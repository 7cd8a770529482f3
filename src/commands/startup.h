// Program start-up: from the loaded, still hidden main window to an open deck.
//
// The configured deck (the last open one, else the default deck, created when missing) opens without a
// question; when it cannot, the "No Deck Is Open" loop asks until a deck opens or the user quits. The
// questions go through the UiPort and the window's no-deck look through the ScreenPort, so the loop runs
// headless in tests.
//
// Threads: the GUI thread, before the event loop. The lock and the start of the configured deck's check and
// opening come before the toolkit starts; the rest runs inside its initialisation.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_state.h"
#include "app/opening_ahead.h"
#include "commands/deck_files.h"
#include "commands/screen_port.h"
#include "commands/ui_port.h"
#include "common/result.h"
#include "engine/review_store.h"
#include "platform/locale.h"
#include "platform/program_folder_lock.h"
#include "settings/app_config.h"
#include "settings/language.h"

namespace brelin {

// What the start-up reads and writes through: the settings file, read once before (none when it could not
// be read, else kept as the start changes the file), and the deck services.
struct StartupContext {
  const SettingsStorage& settings;
  const AppServices& services;
  Language language = Language::English;
  SettingsSection options{};
  std::optional<AppConfig> config{};
  // What runs ahead of the opening (start_configured_deck_opening), owned by the caller; none to open
  // without it.
  OpeningAhead* ahead = nullptr;
  // The lines of brelin.ini that reading it left out (not UTF-8 text); the status line says so.
  std::size_t unreadable_settings_lines = 0;
  // Why the program folder's lock is not held (lock_program_folder_for_start); the status line says so.
  std::optional<ProgramFolderLockError> folder_not_locked{};
  // Why brelin.ini could not be read, and why its lock was not held while it was; the status line says so.
  std::optional<SettingsError> settings_not_read{};
  std::optional<ProgramFolderLockError> settings_not_locked{};
};

// Takes the program folder's lock (lock_program_folder), before brelin.ini or a deck is read, to be held
// while the program runs. None when another process holds it: the start is to say so
// (say_program_already_running) and end. When no lock can be had (a read-only folder without the lock file, a
// folder or a link of that name, a file system without locks) the start goes on with a lock that holds
// nothing and says why (why_not_held), for the status line to tell.
std::optional<ProgramFolderLock> lock_program_folder_for_start(const ProgramLocation& program);

// Shows the box "Brelin Is Already Running", in the language that brelin.ini and `environment` choose.
void say_program_already_running(UiPort& ui, const ProgramLocation& program, const Environment& environment,
                                 FileSystem& fs);

// Starts in `ahead` the quick check of the review database of the deck that open_configured_deck opens with
// `config`, so that it runs while the toolkit starts and the window loads. False when that deck file is
// missing and so made anew, or when no thread can be started.
bool start_configured_deck_check(OpeningAhead& ahead, const std::optional<AppConfig>& config,
                                 const AppServices& services);

// Whether open_configured_deck reads or writes a ZIP file: the deck has an interrupted restore to finish or a
// daily backup may be due. The ZIP library converts entry times through the local time zone, which the C
// library reads from the environment at every conversion, so such an opening must not run while the toolkit
// starts.
bool configured_opening_uses_zip(const StartupContext& context);

// Runs the sweep of stale temporary files and open_configured_deck beside the toolkit's start and the
// window's loading in the context's `ahead` (OpeningAhead::open_beside), with a copy of the context; its
// result is OpeningAhead::take_opened.
void start_configured_deck_opening(const StartupContext& context);

// Opens the deck that the read brelin.ini names as last open (the default deck when it names none or that
// file is gone; a missing deck file is created empty, an existing one is never overwritten). On success the
// selection is cleared, the card-list view saved in the settings applied and its first list read ahead
// (prepare_ready_view) for the first draw (refresh_ready_screen_keeping_selection_shown), which selects its
// top row.
// Errors: the translated "No deck is currently open. ..." reason naming the deck and its review database.
// The quick check the context's `ahead` started is over when it returns.
[[nodiscard]] Result<AppState, std::string> open_configured_deck(const StartupContext& context);

// The "No Deck Is Open" loop, starting from `reason`: the window shows its no-deck look and the question
// repeats until a deck opens (returned, and remembered as the start-up deck in brelin.ini and in the
// context's config) or the user answers No (none).
std::optional<AppState> open_startup_deck(ScreenPort& screen, UiPort& ui, StartupContext& context,
                                          std::string reason);

// The configured deck, else the loop with its failure as the reason; none when the user quit. First sweeps
// the program's stale temporary files. The opened deck's status line also tells of settings lines that were
// left out and of a program folder that the start could not lock; the opening's notice (an interrupted
// restore it could not finish) stays in the state, for the wired window to show once it is drawn.
std::optional<AppState> open_startup_state(ScreenPort& screen, UiPort& ui, StartupContext& context);

// The same, from an opening that has already run (OpeningAhead::take_opened).
std::optional<AppState> open_startup_state(ScreenPort& screen, UiPort& ui, StartupContext& context,
                                           Result<AppState, std::string> opened);

}  // namespace brelin
