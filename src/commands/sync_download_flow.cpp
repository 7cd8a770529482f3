/*
 * Carries one download from the question to an open deck. A snapshot of the open deck is copied
 * out of the state first, and the later steps work from that copy, because the state itself is
 * changed halfway through. The search for a local deck with the requested UUID decides how the
 * question is worded. Once the study pass has ended and the placeholder store is in the state, the
 * worker runs. From then on each path must end in an opened deck or in a request to close the
 * frame.
 */
#include "commands/sync_download_flow.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "app/deck_opening.h"
#include "app/review_db_maintenance.h"
#include "commands/deck_files.h"
#include "commands/deck_replacement.h"
#include "commands/no_deck_loop.h"
#include "commands/study_pass.h"
#include "commands/work_beside_window.h"
#include "engine/deck_format.h"
#include "engine/deck_paths.h"
#include "engine/review_store.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "settings/messages.h"
#include "settings/translations.h"
#include "sync/sync_local_decks.h"

namespace brelin {
namespace {

// What the flow copies out of the state before anything changes.
struct OpenDeckFacts {
  std::filesystem::path deck_path;
  std::filesystem::path review_db_path;
  // None when the open deck's metadata carries no UUID. The local deck search and the download job
  // both receive it together with deck_path.
  std::optional<std::string> deck_uuid;
  SettingsSection options;
  Language language = Language::English;
  AppServices services;
};

// The borrow lives only inside this function, and the values are returned as copies. The caller
// can therefore show boxes and run waits, which must not start while a borrow is held.
OpenDeckFacts open_deck_facts(const AppStateCell& cell) {
  auto state = cell->borrow();
  return {state->deck_path, state->review_db_path, get_deck_uuid(state->deck_metadata),
          state->options,   state->language,       state->services};
}

void show_sync_failure(UiPort& ui, Language language, std::string text) {
  show_error_message(ui, translate_message(language, "Could Not Sync Deck"), std::move(text));
}

// Settings that cannot be loaded count as an empty list without a report, so the search goes on
// with the open deck and the decks folder alone.
std::vector<std::filesystem::path> recent_deck_paths(const SettingsStorage& settings) {
  auto config = load_settings(settings);
  return config ? std::move(config->recent_decks) : std::vector<std::filesystem::path>{};
}

// Without a target the download adds a new deck, so the question names just the sync target. With
// one it also names the local file to be replaced and says whether study history comes along. It
// must be built before the request is moved into the job.
std::string download_question(const SyncDownloadRequest& request, Language language,
                              const std::optional<std::filesystem::path>& target) {
  if (!target) return message_download_new_synced_deck_question(language, request.sync_target);
  return message_replace_local_deck_from_sync_question(
      language, request.sync_target, path_display_text(*target), request.with_study_history);
}

// Takes the request and the recent list by value and moves their strings into the job, so the
// caller must not read either of them afterwards. The time is read here, before the worker starts.
SyncDownloadJob download_job(const SettingsStorage& settings, const OpenDeckFacts& facts,
                             SyncDownloadRequest request, std::vector<std::filesystem::path> recent) {
  const ProgramLocation& program = *facts.services.program;
  return SyncDownloadJob{
      .settings = settings,
      .sync_server_url = std::move(request.sync_server_url),
      .temp_folder = app_relative_path("sync-temp", program),
      .deck_uuid = std::move(request.deck_uuid),
      .current_deck_path = facts.deck_path,
      .recent_deck_paths = std::move(recent),
      .decks_folder = default_decks_directory(program),
      .backups_folder = app_relative_path("backups", program),
      .bearer_token = std::move(request.bearer_token),
      .owner_identity = std::move(request.owner_identity),
      .current_deck_uuid = facts.deck_uuid,
      .now = unix_seconds_or_zero(*facts.services.clock),
      .owner_study_history = request.with_study_history,
      .language = facts.language,
  };
}

// Closes the open deck's review database so that the restore may replace it. The placeholder marks the
// state as not studiable until a deck is opened again.
bool install_placeholder_store(const AppStateCell& cell, UiPort& ui, Language language) {
  // Opened before the state is borrowed: a failure leaves the state as it was, and its error box
  // is shown with no borrow held.
  auto placeholder = open_in_memory_review_store();
  if (!placeholder) {
    show_sync_failure(ui, language, review_store_error_text(placeholder.error()));
    return false;
  }
  auto state = cell->borrow_mut();
  // Must come before the next line, while the deck's own review store is still the one in the
  // state.
  finish_session_start_backup(*state);
  state->review_store = std::move(*placeholder);
  state->review_store_is_placeholder = true;
  return true;
}

// The "No Deck Is Open" questions of start-up, until a deck opens or the user declines (the frame is then
// asked to close).
void ask_for_a_deck(const AppStateCell& cell, UiPort& ui, ScreenPort& screen, const SettingsStorage& settings,
                    const OpenDeckFacts& facts, std::string reason) {
  // Built from the copied language, options and services, since the state holds just the
  // placeholder at this point.
  const NoDeckLoop loop = replacement_no_deck_loop(facts.language, facts.options, facts.services);
  std::optional<AppState> chosen = ask_until_a_deck_opens(ui, screen, loop, std::move(reason));
  if (!chosen) return screen.close_main_frame();
  open_deck_and_save_as_startup(cell, ui, screen, settings, facts.language, std::move(*chosen));
}

// Reopens the deck that was open before; none when it is open again, else the failure (already shown).
std::optional<std::string> reopen_previous_deck(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                                                const SettingsStorage& settings, const OpenDeckFacts& facts) {
  // Uses the review database path copied at the start, so the deck comes back with the same
  // database it had before the placeholder took over.
  auto reopened =
      open_deck(facts.deck_path, facts.review_db_path, facts.language, facts.options, facts.services);
  if (reopened) {
    open_deck_and_save_as_startup(cell, ui, screen, settings, facts.language, std::move(reopened));
    return std::nullopt;
  }
  // The box reads the error text before the return moves it out. The caller passes that text on as
  // the reason shown with the no-deck question.
  show_error_message(ui, translate_message(facts.language, "Could not open deck"), reopened.error());
  return std::move(reopened).error();
}

void open_downloaded_deck(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                          const SettingsStorage& settings, const OpenDeckFacts& facts,
                          const SyncDownloadOutcome& outcome) {
  const Language language = facts.language;
  // Only the deck path is passed, unlike in reopen_previous_deck: the downloaded deck may be a
  // different file from the one open before, so the old review database path does not apply.
  auto opened = reopen_deck(outcome.deck_path, language, facts.options, facts.services);
  if (!opened) {
    show_error_message(ui, translate_message(language, "Could not open deck"), opened.error());
    // A returned text means the previous deck failed too. None means it is open again, and the
    // flow ends without asking for a deck.
    if (auto failure = reopen_previous_deck(cell, ui, screen, settings, facts)) {
      ask_for_a_deck(cell, ui, screen, settings, facts, std::move(*failure));
    }
    return;
  }
  // Puts the new state in place before the report below, so the placeholder is already gone while
  // that box is open.
  open_deck_and_save_as_startup(cell, ui, screen, settings, language, std::move(opened));
  const std::optional<std::string> backup =
      outcome.backup_path ? std::optional(path_display_text(*outcome.backup_path)) : std::nullopt;
  show_info_message(
      ui, translate_message(language, "Deck Downloaded"),
      message_downloaded_and_restored_deck(language, path_display_text(outcome.deck_path), outcome.revision,
                                           outcome.review_database_restored, backup));
  // The files are replaced, but brelin.ini did not take the deck's new sync state.
  if (outcome.sync_state_error) show_sync_failure(ui, language, *outcome.sync_state_error);
}

}  // namespace

void sync_download_step(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                        const SettingsStorage& settings, SyncDownloadRequest request) {
  const OpenDeckFacts facts = open_deck_facts(cell);
  const Language language = facts.language;
  std::vector<std::filesystem::path> recent = recent_deck_paths(settings);
  // The result has two layers. An error means the search itself failed and ends the flow; a
  // success holding none means no local deck has this UUID, and the download creates one.
  const auto target =
      find_local_deck_by_uuid(request.deck_uuid, facts.deck_path, facts.deck_uuid, recent,
                              default_decks_directory(*facts.services.program), *facts.services.fs);
  if (!target) return show_sync_failure(ui, language, target.error().text);
  if (!ask_yes_no(ui, Question::DownloadSyncedDeck, translate_message(language, "Download Synced Deck?"),
                  download_question(request, language, *target))) {
    return;
  }
  // Placed after the question, so that answering No leaves a running pass untouched. A false
  // result stops the flow while the deck's own review store is still in the state.
  if (!end_pass_before_deck_change(cell, ui, screen)) return;
  if (!install_placeholder_store(cell, ui, language)) return;
  // The placeholder is in the state from here on, so an early return below this line would leave
  // the program without a studiable deck.
  auto result =
      download_deck_behind_wait(ui, download_job(settings, facts, std::move(request), std::move(recent)));
  if (!result) {
    // The previous deck is reopened before the download error is shown, so that box appears over a
    // working deck. If reopening fails too, its own box comes first, then the sync error, and then
    // the question for another deck.
    auto reopen_failure = reopen_previous_deck(cell, ui, screen, settings, facts);
    show_sync_failure(ui, language, std::move(result).error());
    if (reopen_failure) ask_for_a_deck(cell, ui, screen, settings, facts, std::move(*reopen_failure));
    return;
  }
  open_downloaded_deck(cell, ui, screen, settings, facts, *result);
}

}  // namespace brelin
