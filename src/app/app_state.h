// The application state: the open deck, its review database, the settings values the deck operations read,
// the card list's view and selection, the status texts, the running study session and the audio player.
//
// An AppState exists only as the result of `open_deck` (app/deck_opening.h). It lives on the GUI thread in
// one AppStateCell; handlers borrow it exclusively to change it or to read the review database (a read
// runs statements on the connection and may fill the read cache), and shared to read the values alone, so
// `const AppState&` reads and changes nothing. Never hold a borrow across a call that can run a modal loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/deck_items.h"
#include "app/review_read_cache.h"
#include "app/session_start_backup.h"
#include "app/study_session.h"
#include "audio/review_audio_player.h"
#include "common/shared_cell.h"
#include "engine/deck_format.h"
#include "engine/review_store.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/program_location.h"
#include "settings/app_config.h"
#include "settings/language.h"
#include "settings/ready_card_filter.h"
#include "sync/sync_http_client.h"

namespace brelin {

// The services the deck operations reach the outside world through; tests put doubles in. The objects must
// outlive every state that refers to them.
struct AppServices {
  const Clock* clock = &system_wall_clock();
  FileSystem* fs = &system_file_system();
  const ProgramLocation* program = &system_program_location();
  // The trust list and limits of the Sync menu's requests.
  const SyncRequestExecutor* sync_executor = &default_sync_request_executor();
};

struct AppState {
  // ---- Deck and files ----
  std::filesystem::path deck_path{};       // exactly as given to open_deck
  std::filesystem::path review_db_path{};  // as given to open_deck
  std::filesystem::path backup_dir{};      // "backups" beside the executable; not created by opening
  // The cards (file order; every card has an id, no two share one) with their study items; replaced whole
  // by the operations that write cards or reversal rows (app/card_keys.h).
  DeckItems deck{};
  DeckHeader deck_metadata{};  // has_metadata_header is true after opening
  // The open database; closes with the state. Its readers take the state exclusively.
  ReviewStore review_store;
  // True while an in-memory store stands in for the deck's database (a download or restore may replace the
  // file): nothing is counted or studied until a deck is opened again.
  bool review_store_is_placeholder = false;

  // ---- Settings and language ----
  SettingsSection options{};
  Language language = Language::English;

  // ---- Card list and selection ----
  // The selection's item key, which survives rebuilds. An operation sets the item it means; the redraw after
  // a change carries it over to the list as drawn (app/ready_screen_updates.h).
  std::optional<std::string> selected_item_key{};
  std::string filter_text{};
  ReadyCardFilter ready_card_filter = ReadyCardFilter::All;
  ReadyCardSort ready_card_sort = ReadyCardSort::DeckOrder;
  SortDirection ready_card_sort_direction = SortDirection::Ascending;
  // The schedules and review statistics of the last reads, read again only when the database changed, and
  // the ready view's last reads.
  ReviewReadCache review_read_cache{};

  // ---- Status and warnings ----
  std::string status_text{};
  std::vector<std::string> startup_warnings{};   // shown on the ready screen after the duplicate warning
  std::optional<std::string> pending_warning{};  // shown once in a message box, then taken out
  // What the opening of the deck must tell in a box before anything else (an interrupted restore it could
  // not finish); shown once when the opened deck is put in place, then taken out.
  std::optional<std::string> opening_notice{};
  // The due count of the last recount, which the 60-second tick compares with to sound the due tone.
  std::optional<std::uint64_t> due_count_baseline{};

  // ---- Study and audio ----
  std::optional<ReviewSession> session{};
  ReviewAudioPlayer review_audio{};
  // The retained review-database backup of the last session start while its copy runs or its outcome is
  // still to be taken (app/review_db_maintenance.h). After review_store, so it ends before the database
  // closes.
  std::unique_ptr<SessionStartBackup> session_start_backup{};
  std::string session_start_text{};  // the start's sentence, which a failed copy's warning joins

  AppServices services{};
};

// The one shared cell of the application state, held by every window handler. A deck switch replaces the
// value inside the same cell, so the bindings stay.
using AppStateCell = std::shared_ptr<SharedCell<AppState>>;

// A new cell holding `state`.
AppStateCell make_app_state_cell(AppState state);

// "Card modifications are only allowed before a cycle starts.", translated: the refusal of every card and
// deck change while a study session runs.
std::string card_modifications_refused_text(Language language);

}  // namespace brelin
