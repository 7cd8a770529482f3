/*
 * Downloads a deck bundle, restores it over the matching local deck or into a new place, and
 * records the new sync state. The steps run strictly in order: load the stored state, fetch, write
 * to a temporary file, open the bundle as a plan, check that plan against the request, choose the
 * target, restore, save the state. Failures up to the restore end the job with an error text.
 * After it, the deck is already in place, so a failure to save the state becomes a warning within
 * the outcome. Progress climbs from 50 to 900 along the way.
 */
#include "sync/sync_download_job.h"

#include <utility>

#include "backups/deck_bundle.h"
#include "platform/file_ops.h"
#include "sync/sync_bundle_requests.h"
#include "sync/sync_job_steps.h"
#include "sync/sync_local_decks.h"

namespace brelin {

namespace {

// Performs the network part and turns its typed errors into the message text the job returns.
Result<DownloadedDeckBundle, std::string> download_bundle(const SyncDownloadJob& job,
                                                          const SyncProgressSink& progress) {
  auto config = sync_job::client_config(job.sync_server_url, job.bearer_token);
  if (!config) return Err{sync_conflict_message(config.error())};
  // The reporter starts at 300, the value the caller has just sent, so the transfer does not
  // repeat it; from there it reports up to 750, below the 800 of the restore step.
  TransferProgressReporter reporter{progress, kTransferStartPerMille, kSyncPhaseDownloading};
  auto downloaded = download_deck_bundle_request(job.services.executor, *config, job.deck_uuid,
                                                 job.owner_study_history, std::move(reporter));
  if (!downloaded) return Err{sync_conflict_message(downloaded.error())};
  return std::move(*downloaded);
}

std::string write_error(const std::filesystem::path& path, const IoError& error) {
  return io_error_with_context("could not write downloaded sync bundle", path, error).text;
}

// Writes the bytes into a new file of the temporary folder and lets go of them.
Result<std::filesystem::path, std::string> write_downloaded_bundle(const SyncDownloadJob& job,
                                                                   std::string bytes,
                                                                   sync_job::TemporaryFiles& files) {
  FileSystem& fs = job.services.fs;
  auto path = sync_job::allocate_bundle_path(job.temp_folder, "download.zip", files, fs);
  if (!path) return fail(std::move(path).error());
  // A file is created anew, not opened over an old one. The path is returned only after the whole
  // write has succeeded, so the restore does not see a partly written bundle.
  auto file = fs.create_new_file(*path);
  if (!file) return Err{write_error(*path, file.error())};
  auto written = write_all(fs, *file, bytes);
  if (!written) return Err{write_error(*path, written.error())};
  return std::move(*path);
}

// The server chose what it sent; only a bundle of the deck asked for may replace local files, and only the
// owner's study-history download may install a review database over the user's own history.
Result<void, std::string> check_bundle_matches_request(const SyncDownloadJob& job,
                                                       const BundleRestorePlan& plan) {
  // The plan's UUID is optional, and an empty one compares unequal to any text, so a bundle
  // without a UUID is refused just like one of another deck.
  if (plan.deck_uuid != job.deck_uuid) {
    const std::string found = plan.deck_uuid ? "deck " + *plan.deck_uuid : "a deck without a deck UUID";
    return Err{"the downloaded bundle holds " + found + ", not the requested deck " + job.deck_uuid};
  }
  // The check goes one way: an owner's study-history download that arrives without a review
  // database is still accepted.
  if (plan.includes_review_database && !job.owner_study_history) {
    return Err{
        std::string("the downloaded shared deck bundle holds a review database, which only the owner's "
                    "study-history download may restore")};
  }
  return Ok{};
}

// The local deck that carries the UUID, else the natural target when it carries it, else a free name.
Result<std::filesystem::path, std::string> choose_restore_target(const SyncDownloadJob& job,
                                                                 const BundleRestorePlan& plan) {
  FileSystem& fs = job.services.fs;
  // The search comes before the natural target, so a deck the user has renamed or moved is updated
  // where it lies and not duplicated under the bundle's name.
  auto found = find_local_deck_by_uuid(job.deck_uuid, job.current_deck_path, job.current_deck_uuid,
                                       job.recent_deck_paths, job.decks_folder, fs);
  if (!found) return Err{std::move(found.error().text)};
  // The outer layer is the result and the inner one an optional path: an empty optional means that
  // no local deck was found, which is no error.
  if (*found) return std::move(**found);
  auto natural_uuid = read_local_deck_uuid(plan.target_deck_path, fs);
  if (!natural_uuid) return Err{std::move(natural_uuid.error().text)};
  // The natural target is used only when the deck there carries the requested UUID. Another UUID
  // or none leads on to choose_synced_deck_path, so a different deck of the same name is not
  // overwritten.
  if (*natural_uuid == job.deck_uuid) return plan.target_deck_path;
  auto chosen = choose_synced_deck_path(job.decks_folder, job.deck_uuid, plan, fs);
  if (!chosen) return Err{std::move(chosen.error().text)};
  return std::move(*chosen);
}

Result<RestoreOutcome, std::string> restore_bundle(const SyncDownloadJob& job,
                                                   const std::filesystem::path& bundle,
                                                   const BundleRestorePlan& plan,
                                                   const std::filesystem::path& target) {
  FileSystem& fs = job.services.fs;
  // The plan was made for the natural target in the decks folder, while the chosen one may have
  // another folder or name. Its entries must be adapted before the restore, which works from the
  // adapted plan.
  auto retargeted = retarget_bundle_entries(plan, target, fs);
  if (!retargeted) return Err{std::move(retargeted.error().text)};
  auto restored =
      restore_deck_bundle(bundle, folder_or_current(target), job.backups_folder, job.now, *retargeted, fs);
  if (!restored) return Err{std::move(restored.error().text)};
  return std::move(*restored);
}

// Stores the state of the restored deck; a failure comes back as the text of the warning.
Result<DeckSyncState, std::string> store_downloaded_state(const SyncDownloadJob& job,
                                                          const std::optional<DeckSyncState>& stored,
                                                          const DownloadedDeckBundle& downloaded) {
  // The hash of the last upload is carried over from the stored state, since a download does not
  // change what was last uploaded; without a stored state it stays empty. The downloaded hash and
  // revision are the new ones.
  auto state = new_deck_sync_state(
      job.deck_uuid, job.sync_server_url, job.owner_identity, downloaded.revision,
      stored ? stored->last_uploaded_local_bundle_hash : std::nullopt, downloaded.bundle.bundle_hash);
  if (!state) return Err{deck_sync_state_error_text(state.error())};
  auto saved = store_sync_deck_state(job.settings, *state, job.language);
  if (!saved) return Err{settings_error_text(saved.error())};
  return std::move(*state);
}

}  // namespace

void report_saving_sync_state(const SyncProgressSink& progress) {
  progress(SyncProgress{900, kSyncPhaseSavingState});
}

SyncJobResult<SyncDownloadOutcome> download_and_restore_sync_bundle(SyncDownloadJob job,
                                                                    const SyncProgressSink& progress) {
  progress(SyncProgress{50, kSyncPhaseStarting});
  // Loaded before the transfer, so unreadable settings end the job before anything is fetched or
  // replaced. The result is needed again only at the end, for the last uploaded hash.
  auto stored = load_deck_sync_state(job.settings, job.deck_uuid, job.sync_server_url, job.owner_identity);
  if (!stored) return fail(std::move(stored).error());

  progress(SyncProgress{kTransferStartPerMille, kSyncPhaseDownloading});
  auto downloaded = download_bundle(job, progress);
  if (!downloaded) return fail(std::move(downloaded).error());
  sync_job::TemporaryFiles files(job.services.fs);
  // Takes the bytes out of the download and leaves an empty string, so the bundle is not held in
  // memory during the restore. The revision and the hash stay behind, and the outcome and the
  // state still need them.
  auto bundle = write_downloaded_bundle(job, std::exchange(downloaded->bundle.bytes, {}), files);
  if (!bundle) return fail(std::move(bundle).error());

  progress(SyncProgress{800, kSyncPhaseRestoring});
  auto plan = open_deck_bundle(*bundle, job.decks_folder, job.services.fs);
  if (!plan) return Err{std::move(plan.error().text)};
  // Must pass before a target is chosen, as the restore after it replaces local files. For
  // example, a bundle of deck B in answer to a request for deck A stops here.
  auto matches = check_bundle_matches_request(job, *plan);
  if (!matches) return fail(std::move(matches).error());
  auto target = choose_restore_target(job, *plan);
  if (!target) return fail(std::move(target).error());
  auto restored = restore_bundle(job, *bundle, *plan, *target);
  // Placed before the result is examined, so the temporary files are removed after a failed
  // restore as well.
  files.remove_all();
  if (!restored) return fail(std::move(restored).error());

  report_saving_sync_state(progress);
  // The path and the review flag come from the plan the restore returned, because the first plan
  // still names the natural target, which may not be the one used.
  SyncDownloadOutcome outcome{job.deck_uuid,
                              downloaded->revision,
                              downloaded->bundle.bundle_hash,
                              restored->plan.target_deck_path,
                              std::nullopt,
                              std::nullopt,
                              restored->safety_backup_path,
                              restored->plan.includes_review_database};
  auto state = store_downloaded_state(job, *stored, *downloaded);
  // Exactly one of the two fields is filled. The job succeeds either way, since reporting an error
  // now would hide that the deck has already been restored.
  if (state) {
    outcome.sync_state = std::move(*state);
  } else {
    outcome.sync_state_error = std::move(state.error());
  }
  return outcome;
}

}  // namespace brelin
