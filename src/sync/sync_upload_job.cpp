/*
 * Carries one upload from stored state to new stored state as a chain of fallible steps, where the
 * first failure ends the job with its text. The DeckSyncState read at the start is used twice: for
 * the revision the request expects to replace, and for the downloaded hash that the new record
 * carries over. The bundle goes to disk, comes back as bytes with a hash, and is then moved into
 * the request, so anything needed from it later is copied out first. The lookup, hashing and
 * conflict text functions stand apart from the job and share no state with it.
 */
#include "sync/sync_upload_job.h"

#include <utility>
#include <variant>

#include "backups/deck_bundle.h"
#include "common/outside_text.h"
#include "engine/review_store.h"
#include "sync/sync_bundle_requests.h"
#include "sync/sync_job_steps.h"

namespace brelin {

namespace {

// Writes the job's bundle into the temporary folder and reads it back hashed.
Result<SyncBundle, std::string> write_upload_bundle(const SyncUploadJob& job,
                                                    sync_job::TemporaryFiles& files) {
  FileSystem& fs = job.services.fs;
  const std::string_view base_name = job.include_study_history ? "study-history.zip" : "content.zip";
  // The path is allocated through `files`, the same object run_sync_upload clears after the
  // transfer; a path made elsewhere would not be covered by that clean-up.
  auto path = sync_job::allocate_bundle_path(job.temp_folder, base_name, files, fs);
  if (!path) return fail(std::move(path).error());
  if (job.include_study_history) {
    // The snapshot writer takes an open store next to the database path, so the store is opened
    // first. It closes with this block, before the bundle is read back.
    auto store = open_review_store(job.review_db_path);
    if (!store) {
      return Err{"could not open review database for sync bundle " + path_display_text(job.review_db_path) +
                 ": " + review_store_error_text(store.error())};
    }
    auto written =
        write_deck_bundle_with_review_snapshot(job.deck_path, job.review_db_path, *store, *path, fs);
    if (!written) return Err{std::move(written.error().text)};
  } else {
    auto written = write_deck_bundle(job.deck_path, *path, std::nullopt, fs);
    if (!written) return Err{std::move(written.error().text)};
  }
  // The hash covers the bytes read back from the written file, and these same bytes become the
  // request's body data.
  auto bundle = hash_sync_bundle_file(*path, job.include_study_history, fs);
  if (!bundle) return Err{std::move(bundle.error().text)};
  return std::move(*bundle);
}

// With LastSeenRevision and no stored state the result is none, the same as NoRevision.
// GivenRevision returns its text even when that is empty, so an empty string there is still a
// present value.
std::optional<std::string> expected_revision(const UploadExpectedRevision& expected,
                                             const std::optional<DeckSyncState>& stored) {
  switch (expected.kind) {
    case UploadExpectedRevision::Kind::NoRevision:
      return std::nullopt;
    case UploadExpectedRevision::Kind::LastSeenRevision:
      return stored ? stored->last_seen_remote_revision : std::nullopt;
    case UploadExpectedRevision::Kind::GivenRevision:
      break;
  }
  return expected.revision;
}

// One of the two slots receives the bundle and the other stays none: the conditional picks the
// variable itself, and the move assigns into it. `bundle` is empty of use afterwards.
Result<SyncUploadRequest, SyncBundleError> upload_request(const SyncUploadJob& job, SyncBundle bundle,
                                                          const std::optional<DeckSyncState>& stored) {
  std::optional<SyncBundle> content;
  std::optional<SyncBundle> study_history;
  (job.include_study_history ? study_history : content) = std::move(bundle);
  return new_sync_upload_request(job.deck_uuid, job.owner_identity, job.visibility,
                                 expected_revision(job.expected_revision, stored), job.device_name,
                                 std::move(content), std::move(study_history));
}

Result<SyncUploadReceipt, SyncError> send_upload(const SyncUploadJob& job, SyncUploadRequest request,
                                                 const SyncProgressSink& progress) {
  auto config = sync_job::client_config(job.sync_server_url, job.bearer_token);
  if (!config) return fail(std::move(config).error());
  // The reporter starts at the per mille value that run_sync_upload has just reported, so the
  // transfer continues from there.
  TransferProgressReporter reporter{progress, kTransferStartPerMille, kSyncPhaseUploading};
  return upload_deck_bundle_request(job.services.executor, *config, std::move(request), std::move(reporter));
}

// A revision the server named, or "none".
std::string optional_text(const std::optional<std::string>& text) {
  // Revisions come from the server, so they pass through outside_text_for_message before entering
  // a user text.
  return text ? outside_text_for_message(*text) : "none";
}

}  // namespace

SyncJobResult<SyncUploadOutcome> run_sync_upload(SyncUploadJob job, const SyncProgressSink& progress) {
  progress(SyncProgress{50, kSyncPhaseStarting});
  // Reading the state first means that unreadable settings or a refused key end the job before a
  // bundle is written or a request sent.
  auto stored = load_deck_sync_state(job.settings, job.deck_uuid, job.sync_server_url, job.owner_identity);
  if (!stored) return fail(std::move(stored).error());

  progress(SyncProgress{250, kSyncPhasePreparingBundle});
  sync_job::TemporaryFiles files(job.services.fs);
  auto bundle = write_upload_bundle(job, files);
  if (!bundle) return fail(std::move(bundle).error());
  std::optional<std::string> content_bundle_hash;
  // Copied here because the next step moves the bundle away. A study history upload leaves it
  // none.
  if (!job.include_study_history) content_bundle_hash = bundle->bundle_hash;
  auto request = upload_request(job, std::move(*bundle), *stored);
  if (!request) return Err{sync_bundle_error_text(request.error())};

  progress(SyncProgress{kTransferStartPerMille, kSyncPhaseUploading});
  auto receipt = send_upload(job, std::move(*request), progress);
  // The file goes before the receipt is examined, so success and failure both drop it. The request
  // held the bundle's bytes in memory and did not need the file.
  files.remove_all();
  if (!receipt) return Err{sync_conflict_message(receipt.error())};

  progress(SyncProgress{900, kSyncPhaseSavingState});
  // The receipt supplies the new revision and hash, while the last downloaded hash is kept from
  // the old record, since an upload downloads nothing. The receipt's fields are passed without a
  // move because the outcome below still needs them.
  auto state = new_deck_sync_state(job.deck_uuid, job.sync_server_url, job.owner_identity, receipt->revision,
                                   receipt->bundle_hash,
                                   *stored ? (*stored)->last_downloaded_remote_bundle_hash : std::nullopt);
  if (!state) return Err{deck_sync_state_error_text(state.error())};
  // A failure from here on is reported after the server has accepted the upload; the remote
  // revision has already changed by then.
  auto saved = store_sync_deck_state(job.settings, *state, job.language);
  if (!saved) return Err{settings_error_text(saved.error())};
  return SyncUploadOutcome{job.deck_uuid, std::move(receipt->revision), std::move(receipt->bundle_hash),
                           std::move(*state), std::move(content_bundle_hash)};
}

Result<std::optional<DeckSyncState>, std::string> load_deck_sync_state(
    const SettingsStorage& settings, std::string_view deck_uuid, std::string_view sync_server_url,
    const std::optional<std::string>& owner_identity) {
  auto config = load_settings(settings);
  if (!config) return Err{settings_error_text(config.error())};
  // The lookup key is a full record with its three non-key fields left none, so it passes the same
  // checks as a record that is about to be stored.
  auto key = new_deck_sync_state(std::string(deck_uuid), std::string(sync_server_url), owner_identity,
                                 std::nullopt, std::nullopt, std::nullopt);
  if (!key) return Err{deck_sync_state_error_text(key.error())};
  return find_sync_deck_settings_entry(config->deck_sync_states, *key);
}

std::optional<DeckSyncState> find_sync_deck_settings_entry(std::span<const DeckSyncState> records,
                                                           const DeckSyncState& key) {
  // The first match wins; a later record with the same key is ignored. The result is a copy and
  // does not depend on the records' lifetime.
  for (const DeckSyncState& record : records) {
    if (record.deck_uuid == key.deck_uuid && record.sync_server_url == key.sync_server_url &&
        record.owner_identity == key.owner_identity) {
      return record;
    }
  }
  return std::nullopt;
}

Result<SyncBundle, FileOpError> hash_sync_bundle_file(const std::filesystem::path& path,
                                                      bool includes_review_database, FileSystem& fs) {
  // kMaxBundleDeclaredBytes is handed to the read as its size limit.
  auto bytes = fs.read_whole_file(path, kMaxBundleDeclaredBytes);
  if (!bytes) return Err{io_error_with_context("could not read sync bundle", path, bytes.error())};
  // The hash is computed here, so there is nothing to compare it with; new_sync_bundle would hash again.
  if (bytes->empty()) {
    return Err{
        FileOpError{IoErrorKind::InvalidData, sync_bundle_error_text(SyncBundleError::empty_field("bytes"))}};
  }
  // Must run before the bytes are moved into the result.
  std::string hash = sync_bundle_hash(*bytes);
  return SyncBundle{std::move(*bytes), std::move(hash), includes_review_database};
}

std::string sync_conflict_message(const SyncError& error) {
  // Errors that carry no remote payload keep their general text; below this line `error.remote`
  // holds a value.
  if (error.kind != SyncError::Kind::Remote || !error.remote) return sync_error_text(error);
  if (std::holds_alternative<UploadNotAllowed>(*error.remote)) {
    return "sync ownership mismatch: the server already has this deck UUID under a different sync owner. If "
           "this is test data, clear the sync server storage or use a fresh storage directory. Otherwise, "
           "log in as the account that originally uploaded the deck before replacing it.";
  }
  // std::get throws when the variant holds another type, so a further alternative in it needs its
  // own branch above.
  const auto& conflict = std::get<RevisionConflict>(*error.remote);
  // Nothing expected but a revision found, such as none against "r7": this installation has no
  // revision to name. The other combinations, such as "r6" against "r7", get the text below, where
  // a missing side reads "none".
  if (!conflict.expected_revision && conflict.found_revision) {
    return "sync conflict: the server already has revision " +
           outside_text_for_message(*conflict.found_revision) +
           " for this deck, but this Brelin installation has not downloaded it yet. Download Synced Deck "
           "first, then upload again if this local copy should replace it.";
  }
  return "sync conflict: expected remote revision " + optional_text(conflict.expected_revision) +
         ", but the server has revision " + optional_text(conflict.found_revision) +
         ". Download Synced Deck first if you want to adopt the current remote state before uploading again.";
}

}  // namespace brelin
