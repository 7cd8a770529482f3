// The upload job: carries the open deck, with its study history, to the sync server on a worker thread.
//
// The GUI thread builds a SyncUploadJob from the open deck, the settings and the stored login and moves it
// whole to the worker (the window waits beside it); the worker never touches the application state. It reads
// the deck's stored sync state, writes one bundle into the sync temporary folder, hashes it, uploads it,
// turns a conflict into a user text and stores the new DeckSyncState in the settings file. Progress and
// the final result go to the dialog the window waits in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "common/result.h"
#include "common/secret_text.h"
#include "engine/deck_format.h"
#include "platform/file_ops.h"
#include "platform/file_system.h"
#include "settings/app_config.h"
#include "settings/deck_sync_state.h"
#include "settings/language.h"
#include "sync/sync_errors.h"
#include "sync/sync_http_client.h"
#include "sync/sync_progress.h"
#include "sync/sync_records.h"
#include "sync/sync_remote_records.h"

namespace brelin {

// What a job needs from the program besides its values. Both must outlive the worker; the program's are
// process-wide, tests pass their own.
struct SyncJobServices {
  const SyncRequestExecutor& executor = default_sync_request_executor();
  FileSystem& fs = system_file_system();
};

// Which remote revision an upload expects to replace.
struct UploadExpectedRevision {
  enum class Kind {
    NoRevision,        // the request carries none
    LastSeenRevision,  // the stored state's last seen remote revision, none without one
    GivenRevision,     // `revision`
  };
  Kind kind = Kind::LastSeenRevision;
  std::string revision;

  static UploadExpectedRevision none() { return {Kind::NoRevision, {}}; }
  static UploadExpectedRevision last_seen() { return {Kind::LastSeenRevision, {}}; }
  static UploadExpectedRevision given(std::string revision) {
    return {Kind::GivenRevision, std::move(revision)};
  }
};

// Everything the worker needs, moved to it whole.
struct SyncUploadJob {
  SettingsStorage settings;  // brelin.ini beside the executable and the credential store
  std::string sync_server_url;
  std::filesystem::path temp_folder;  // "sync-temp" beside the executable
  std::filesystem::path deck_path;
  std::filesystem::path review_db_path;
  std::string deck_uuid;  // canonical
  std::string owner_identity;
  std::optional<SecretText> bearer_token;
  std::optional<std::string> device_name;  // trimmed, single line
  UploadExpectedRevision expected_revision;
  bool include_study_history = true;  // false: the content bundle without the review database
  DeckVisibility visibility = DeckVisibility::Private;
  Language language = Language::English;  // of the settings write's texts
  SyncJobServices services{};
};

struct SyncUploadOutcome {
  std::string deck_uuid;
  std::string revision;     // assigned by the server
  std::string bundle_hash;  // as the server reported it
  DeckSyncState sync_state;
  std::optional<std::string> content_bundle_hash;  // the local hash of an uploaded content bundle
};

// The job itself, reporting progress to `progress` (not empty): 50, 250, 300 to 750 during the transfer, 900.
// Failure texts: load_deck_sync_state's, "could not create sync temporary directory {path}: {error}",
// allocate_temporary_file_path's, "could not open review database for sync bundle {path}: {error}", the
// bundle writer's, "could not read sync bundle {path}: {error}", sync_bundle_error_text of a refused request,
// sync_conflict_message of a failed request, deck_sync_state_error_text and store_sync_deck_state's (in the
// job's language). The bundle file is removed whatever happens; the settings change only after the server
// accepted the upload. Worker thread.
[[nodiscard]] SyncJobResult<SyncUploadOutcome> run_sync_upload(SyncUploadJob job,
                                                               const SyncProgressSink& progress);

// The deck's stored state for (deck UUID, server URL, owner identity), or none. Errors: the text of
// load_settings, deck_sync_state_error_text of a refused key. Any thread.
[[nodiscard]] Result<std::optional<DeckSyncState>, std::string> load_deck_sync_state(
    const SettingsStorage& settings, std::string_view deck_uuid, std::string_view sync_server_url,
    const std::optional<std::string>& owner_identity);

// The first record with the key's deck UUID and server URL (byte for byte) and owner identity (equal, or
// absent on both sides), or none.
std::optional<DeckSyncState> find_sync_deck_settings_entry(std::span<const DeckSyncState> records,
                                                           const DeckSyncState& key);

// Reads the whole bundle file and hashes it once. Errors: "could not read sync bundle {path}: {error}";
// an empty file is InvalidData with sync_bundle_error_text of the refusal.
[[nodiscard]] Result<SyncBundle, FileOpError> hash_sync_bundle_file(const std::filesystem::path& path,
                                                                    bool includes_review_database,
                                                                    FileSystem& fs = system_file_system());

// The user's text for a failed upload or download request: the two conflict sentences, the ownership
// sentence, or sync_error_text.
std::string sync_conflict_message(const SyncError& error);

}  // namespace brelin
