// The download job: fetches a deck bundle from the sync server on a worker thread and restores it into a
// local deck file.
//
// The GUI thread builds a SyncDownloadJob and moves it whole to the worker (the window waits beside it),
// having released the open deck's review database first. The worker downloads the bundle (its bytes
// verified against the server's hash), checks that it holds the requested deck and, for a shared deck, no
// review database, writes it into the sync temporary folder, chooses the local target (the local deck with
// that UUID, else a name that overwrites nothing), restores it there with a safety backup of an overwritten
// deck, and stores the new DeckSyncState.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/secret_text.h"
#include "settings/app_config.h"
#include "settings/deck_sync_state.h"
#include "settings/language.h"
#include "sync/sync_progress.h"
#include "sync/sync_upload_job.h"

namespace brelin {

// Everything the worker needs, moved to it whole.
struct SyncDownloadJob {
  SettingsStorage settings;  // brelin.ini beside the executable and the credential store
  std::string sync_server_url;
  std::filesystem::path temp_folder;  // "sync-temp" beside the executable
  std::string deck_uuid;              // canonical; the deck asked for
  std::filesystem::path current_deck_path;
  std::vector<std::filesystem::path> recent_deck_paths;  // empty when the settings cannot be read
  std::filesystem::path decks_folder;
  std::filesystem::path backups_folder;
  std::optional<SecretText> bearer_token;
  std::optional<std::string> owner_identity;
  std::optional<std::string> current_deck_uuid;
  std::int64_t now = 0;                   // Unix seconds when the job was built; names the safety backup
  bool owner_study_history = false;       // true: the owner's study-history bundle; false: the shared content
  Language language = Language::English;  // of the settings write's texts
  SyncJobServices services{};
};

struct SyncDownloadOutcome {
  std::string deck_uuid;
  std::string revision;
  std::string bundle_hash;
  std::filesystem::path deck_path;  // the deck file that was restored
  // The new state as stored. When the deck was restored but its state could not be stored, the download
  // still succeeded (the files are replaced): `sync_state` is none and `sync_state_error` holds the text
  // of the failure, for the flow to show as a warning.
  std::optional<DeckSyncState> sync_state;
  std::optional<std::string> sync_state_error;
  std::optional<std::filesystem::path> backup_path;  // safety backup of an overwritten deck
  bool review_database_restored = false;
};

// The job itself, reporting progress to `progress` (not empty): 50, 300 to 750 during the transfer, 800,
// 900. Failure texts: load_deck_sync_state's; sync_conflict_message of a failed request (a bundle whose
// bytes do not match their hash never reaches the disk); "could not create sync temporary directory
// {path}: {error}"; allocate_temporary_file_path's; "could not write downloaded sync bundle {path}: {error}";
// open_deck_bundle's; "the downloaded bundle holds deck {found}, not the requested deck {deck_uuid}" (or
// "holds a deck without a deck UUID"); "the downloaded shared deck bundle holds a review database, which
// only the owner's study-history download may restore"; the target search's; retarget_bundle_entries' and
// restore_deck_bundle's. Local deck files change only in the restore, and not at all after any failure
// before it. The bundle file is removed whatever happens. Worker thread.
[[nodiscard]] SyncJobResult<SyncDownloadOutcome> download_and_restore_sync_bundle(
    SyncDownloadJob job, const SyncProgressSink& progress);

// Sends (900, saving the sync state).
void report_saving_sync_state(const SyncProgressSink& progress);

}  // namespace brelin
