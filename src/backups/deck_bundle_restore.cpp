#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "backups/backup_keys.h"
#include "backups/deck_bundle.h"
#include "backups/deck_bundle_names.h"
#include "backups/deck_bundle_restore.h"
#include "backups/full_deck_backups.h"
#include "backups/restore_journal.h"
#include "common/outside_text.h"
#include "common/text.h"
#include "engine/deck_format.h"
#include "engine/deck_paths.h"
#include "engine/review_store_error.h"
#include "platform/program_location.h"

namespace brelin {

namespace {

constexpr std::size_t kCopyChunk = 65536;
constexpr int kStagingAttempts = 10000;

FileOpError invalid_data(std::string text) { return FileOpError{IoErrorKind::InvalidData, std::move(text)}; }

// Creates ".brelin-restore-<pid>-<n>.tmp" in the target folder, a fresh folder of this restore alone.
Result<std::filesystem::path, FileOpError> create_staging_folder(const std::filesystem::path& target_folder) {
  const std::string prefix = ".brelin-restore-" + std::to_string(current_process_id()) + "-";
  for (int attempt = 0; attempt < kStagingAttempts; ++attempt) {
    auto staging = target_folder / (prefix + std::to_string(attempt) + ".tmp");
    if (::mkdir(staging.c_str(), 0700) == 0) return staging;
    if (errno == EEXIST) continue;
    return Err{io_error_with_context("could not create temporary restore directory", staging,
                                     io_error_from_errno(errno))};
  }
  return Err{
      FileOpError{IoErrorKind::AlreadyExists, "could not create a unique temporary restore directory"}};
}

// A plan's relative path must stay below the folder it is joined to.
Result<void, FileOpError> check_relative(const std::filesystem::path& path) {
  if (!is_safe_relative_path(path))
    return Err{invalid_data("archive entry has an unsafe path: " + outside_text_for_message(path.native()))};
  return Ok{};
}

// The archive name of an entry: its components joined with slashes.
Result<std::string, FileOpError> archive_name_of(const std::filesystem::path& source) {
  if (auto checked = check_relative(source); !checked) return fail(std::move(checked).error());
  std::string name;
  for (const auto& part : source) {
    if (!is_valid_utf8(part.native())) {
      return Err{
          invalid_data("archive entry is not valid Unicode: " + outside_text_for_message(source.native()))};
    }
    if (!name.empty()) name += '/';
    name += part.native();
  }
  return name;
}

// Streams one entry into a new file; the data never outgrows the entry's declared size.
Result<void, FileOpError> extract_file(ZipReader& archive, const BundleEntry& entry,
                                       const std::filesystem::path& staged, std::uint64_t limit,
                                       FileSystem& fs) {
  if (auto created = fs.create_folders(staged.parent_path()); !created) {
    return Err{io_error_with_context("could not create restore staging directory", staged.parent_path(),
                                     created.error())};
  }
  auto name = archive_name_of(entry.source_path);
  if (!name) return fail(std::move(name).error());
  auto index = archive.locate(*name);
  if (!index) return Err{FileOpError{IoErrorKind::Other, std::move(index).error()}};
  auto reader = archive.open_entry(*index);
  if (!reader) return Err{FileOpError{IoErrorKind::Other, std::move(reader).error()}};
  if (reader->declared_size() > limit) {
    return Err{FileOpError{IoErrorKind::Other, "entry is larger than " + std::to_string(limit) + " bytes"}};
  }
  // Exclusive creation in the fresh staging folder: never through an existing file or link.
  auto file = fs.create_new_file(staged);
  if (!file) return Err{io_error_with_context("could not create restore staging file", staged, file.error())};
  std::array<char, kCopyChunk> buffer;
  while (true) {
    auto got = reader->read(buffer);
    if (!got) {
      return Err{io_error_with_context("could not write restore staging file", staged,
                                       IoError{IoErrorKind::Other, std::move(got).error()})};
    }
    if (*got == 0) break;
    if (auto written = write_all(fs, *file, std::string_view(buffer.data(), *got)); !written) {
      return Err{io_error_with_context("could not write restore staging file", staged, written.error())};
    }
  }
  return Ok{};
}

// Called with each file entry as soon as it lies in the staging folder, and the path it lies at.
using OnExtracted = std::function<void(const BundleEntry&, const std::filesystem::path&)>;

Result<void, FileOpError> extract_entries(const std::filesystem::path& bundle, const BundleRestorePlan& plan,
                                          const std::filesystem::path& staging, FileSystem& fs,
                                          const ProgressSink& progress, const OnExtracted& on_extracted) {
  auto archive = open_bundle_archive(bundle, fs);
  if (!archive) return fail(std::move(archive).error());
  std::uint64_t done = 0;
  for (const auto& entry : plan.entries) {
    report_progress(progress, progress_per_mille(done++, plan.entries.size()));
    if (auto checked = check_relative(entry.target_path); !checked) return checked;
    auto staged = staging / entry.target_path;
    if (entry.is_directory) {
      if (auto created = fs.create_folders(staged); !created) {
        return Err{
            io_error_with_context("could not create restore staging directory", staged, created.error())};
      }
      continue;
    }
    // The deck is read whole later on, so it gets the same bound as when the bundle was opened.
    const bool is_deck = entry.target_path == std::filesystem::path(plan.deck_file_name);
    const auto limit = is_deck ? kMaxDeckEntryBytes : std::numeric_limits<std::uint64_t>::max();
    if (auto extracted = extract_file(*archive, entry, staged, limit, fs); !extracted) return extracted;
    on_extracted(entry, staged);
  }
  return Ok{};
}

Result<void, FileOpError> check_staged_deck(const std::filesystem::path& staged_deck, FileSystem& fs) {
  auto bytes = fs.read_whole_file(staged_deck, kMaxDeckEntryBytes);
  if (!bytes)
    return Err{io_error_with_context("could not read restored deck file", staged_deck, bytes.error())};
  if (!is_valid_utf8(*bytes)) {
    return Err{
        io_error_with_context("could not read restored deck file", staged_deck,
                              IoError{IoErrorKind::InvalidData, "stream did not contain valid UTF-8"})};
  }
  if (auto deck = parse_deck(*bytes); !deck) {
    return Err{invalid_data("could not read the restored deck file: " + deck_parse_error_text(deck.error()))};
  }
  return Ok{};
}

// `started_check`, when not null, is the quick check started on `staged_db` once it was extracted.
Result<void, FileOpError> check_staged_review_database(const std::filesystem::path& staged_db,
                                                       StartedQuickCheck* started_check) {
  auto store = open_review_store(staged_db, {}, started_check);
  if (!store) {
    return Err{
        io_error_with_context("could not open restored review database", staged_db,
                              IoError{IoErrorKind::InvalidData, review_store_error_text(store.error())})};
  }
  return Ok{};
}

// The backup of the deck about to be replaced, with its review database when one lies beside it, copied
// page for page: the backup only has to hold what is there. `started_check`, when not null, is the quick
// check started on that database.
Result<std::filesystem::path, FileOpError> write_safety_backup(const std::filesystem::path& deck,
                                                               const std::filesystem::path& backup_folder,
                                                               std::int64_t now, FileSystem& fs,
                                                               const ProgressSink& progress,
                                                               StartedQuickCheck* started_check) {
  auto review_db = review_db_path_for_deck(deck);
  auto review_kind = fs.file_kind(review_db, FollowLinks::Yes);
  if (!review_kind || *review_kind != FileKind::Regular) {
    auto written = write_manual_full_deck_backup(deck, backup_folder, now, fs, progress);
    if (!written) return fail(std::move(written).error());
    return written->bundle_path;
  }
  if (auto created = create_backup_folder(backup_folder, fs); !created)
    return fail(std::move(created).error());
  auto backup = unique_backup_file_name(deck, backup_folder, now, fs);
  auto store = open_review_store(review_db, {}, started_check);
  if (!store) {
    return Err{io_error_with_context("could not open review database for bundle backup", review_db,
                                     IoError{IoErrorKind::Other, review_store_error_text(store.error())})};
  }
  auto written = write_deck_bundle_with_review_copy(deck, review_db, *store, backup, fs, progress);
  if (!written) return fail(std::move(written).error());
  if (auto recorded = append_deck_bundle_backup_index(deck, backup, fs); !recorded)
    return fail(std::move(recorded).error());
  return backup;
}

// The quick check of the review database beside the deck the plan replaces, when the deck was there as the
// plan was made (a database that is not there only fails the check).
std::unique_ptr<StartedQuickCheck> start_replaced_database_check(const BundleRestorePlan& plan) {
  if (!std::ranges::binary_search(plan.existing_targets, plan.target_deck_path)) return nullptr;
  return std::make_unique<StartedQuickCheck>(review_db_path_for_deck(plan.target_deck_path), "");
}

bool replaces_a_deck(const BundleRestorePlan& plan, FileSystem& fs) {
  auto deck_kind = fs.file_kind(plan.target_deck_path, FollowLinks::Yes);
  return deck_kind && *deck_kind == FileKind::Regular;
}

Result<std::optional<std::filesystem::path>, FileOpError> back_up_replaced_deck(
    const BundleRestorePlan& plan, const std::filesystem::path& backup_folder, std::int64_t now,
    FileSystem& fs, const ProgressSink& progress, StartedQuickCheck* started_check) {
  if (replaces_a_deck(plan, fs)) {
    auto backup = write_safety_backup(plan.target_deck_path, backup_folder, now, fs, progress, started_check);
    if (!backup) return fail(std::move(backup).error());
    (void)update_automatic_backup_index(plan.target_deck_path, *backup, now, fs);
    return std::optional(*backup);
  }
  if (!plan.existing_targets.empty()) {
    return Err{
        FileOpError{IoErrorKind::AlreadyExists,
                    "restore would overwrite existing files, but no target deck file exists to back up"}};
  }
  return std::optional<std::filesystem::path>();
}

// The journal of the install: every entry of the plan in plan order, and the safety backup.
InstallJournal install_journal_of(const BundleRestorePlan& plan,
                                  const std::optional<std::filesystem::path>& safety_backup) {
  InstallJournal journal{plan.deck_file_name, safety_backup, {}};
  journal.steps.reserve(plan.entries.size());
  for (const auto& entry : plan.entries)
    journal.steps.push_back({entry.target_path.native(), entry.is_directory});
  return journal;
}

// Every staged file and name on the disk before the journal that lists them, since after a crash the journal
// may move them into place: one sync of their file system, where a flush of each file would cost a wait on
// the device per file.
Result<void, FileOpError> flush_staged_entries(FileHandle& staging_folder, const std::filesystem::path& staging,
                                               FileSystem& fs) {
  if (auto synced = fs.sync_file_system(staging_folder); !synced)
    return Err{io_error_with_context("could not flush restore staging directory", staging, synced.error())};
  return Ok{};
}

// Writes the journal, moves the entries into place and removes the journal again. A failed move is reported
// now and its journal removed too: the restore has ended, and the next opening must not carry it on.
Result<void, FileOpError> install_through_journal(const InstallJournal& journal, FileHandle& staging_folder,
                                                  const std::filesystem::path& staging,
                                                  const std::filesystem::path& target_folder, FileSystem& fs,
                                                  const ProgressSink& progress) {
  const auto journal_path = install_journal_path(staging);
  if (auto flushed = flush_staged_entries(staging_folder, staging, fs); !flushed) return flushed;
  if (auto written = write_file_atomically(journal_path, encode_install_journal(journal), fs); !written)
    return fail(std::move(written).error());
  auto installed = install_staged_entries(journal, staging, target_folder, fs, progress);
  (void)fs.remove_file(journal_path);
  return installed;
}

FileOpError target_in_the_way(std::string_view what, const std::filesystem::path& target) {
  return FileOpError{IoErrorKind::AlreadyExists, std::string(what) + path_display_text(target)};
}

// The folders of `relative` below the target folder, each either missing or a folder. A link is refused: the
// install would write through it to wherever it leads, and the next opening would not follow its journal.
Result<void, FileOpError> check_target_folders(const std::filesystem::path& target_folder,
                                               const std::filesystem::path& relative,
                                               std::set<std::filesystem::path>& checked, FileSystem& fs) {
  std::filesystem::path folder = target_folder;
  for (const auto& part : relative) {
    folder /= part;
    if (!checked.insert(folder).second) continue;
    auto kind = fs.file_kind(folder, FollowLinks::No);
    if (!kind) return Err{io_error_with_context("could not check restore target", folder, kind.error())};
    if (*kind == FileKind::Missing) return Ok{};
    if (*kind == FileKind::SymbolicLink)
      return Err{target_in_the_way("restore target folder is a link: ", folder)};
    if (*kind != FileKind::Folder)
      return Err{target_in_the_way("restore target is a file, not a folder: ", folder)};
  }
  return Ok{};
}

// A folder where a file goes, or a file where a folder goes, would stop the install halfway; found here,
// before the safety backup and the first replaced file, it leaves the target folder as it was.
Result<void, FileOpError> check_install_targets(const BundleRestorePlan& plan,
                                                const std::filesystem::path& target_folder, FileSystem& fs) {
  std::set<std::filesystem::path> checked;
  for (const auto& entry : plan.entries) {
    const auto folders = entry.is_directory ? entry.target_path : entry.target_path.parent_path();
    if (auto ok = check_target_folders(target_folder, folders, checked, fs); !ok) return ok;
    if (entry.is_directory) continue;
    const auto target = target_folder / entry.target_path;
    auto kind = fs.file_kind(target, FollowLinks::No);
    if (!kind) return Err{io_error_with_context("could not check restore target", target, kind.error())};
    if (*kind == FileKind::Folder)
      return Err{target_in_the_way("restore target is a folder, not a file: ", target)};
  }
  return Ok{};
}

// What stops a restore before anything changes: a journal the next opening could not follow safely.
Result<void, FileOpError> check_restore_is_journaled_safely(const BundleRestorePlan& plan,
                                                            const std::filesystem::path& backup_folder,
                                                            FileSystem& fs) {
  const auto reason = unsafe_restore_reason(plan, backup_folder, fs);
  if (!reason) return Ok{};
  switch (*reason) {
    case UnsafeRestore::AudioFolderIsLink: {
      const auto names = derive_bundle_names(plan.deck_file_name);
      return Err{invalid_data(
          "the deck's audio folder is a link: " +
          path_display_text(folder_or_current(plan.target_deck_path) / (names ? names->stem : "")))};
    }
    case UnsafeRestore::JournalTooLarge:
      return Err{invalid_data(
          "the restore journal would be too large: the bundle has too many entries or too long names")};
  }
  return Ok{};
}

// Steps after the staging folder exists; the caller removes it whatever happens.
Result<RestoreOutcome, FileOpError> restore_through_staging(const std::filesystem::path& bundle,
                                                            const std::filesystem::path& target_folder,
                                                            const std::filesystem::path& backup_folder,
                                                            std::int64_t now, const BundleRestorePlan& plan,
                                                            const std::filesystem::path& staging,
                                                            FileSystem& fs, const ProgressSink& progress) {
  // Shares of the gauge: the extraction and the safety backup take about as long as each other, the moves
  // much less.
  const std::uint32_t extracted_at = replaces_a_deck(plan, fs) ? 450 : 900;
  constexpr std::uint32_t kBackedUpAt = 900;
  // Opened before the first staged file is written, so that the sync of their file system through it also
  // reports a failed write-back of any of them.
  auto staging_folder = fs.open_folder(staging);
  if (!staging_folder) {
    return Err{
        io_error_with_context("could not open restore staging directory", staging, staging_folder.error())};
  }
  // Both databases are opened later with a quick check that reads every page; each check starts as soon as
  // its file is there and runs beside the extraction.
  const std::unique_ptr<StartedQuickCheck> replaced_check = start_replaced_database_check(plan);
  const auto names = derive_bundle_names(plan.deck_file_name);
  std::unique_ptr<StartedQuickCheck> staged_check;
  const auto start_staged_check = [&](const BundleEntry& entry, const std::filesystem::path& staged) {
    if (plan.includes_review_database && names && entry.target_path == names->review_db_name)
      staged_check = std::make_unique<StartedQuickCheck>(staged, "");
  };
  if (auto extracted = extract_entries(bundle, plan, staging, fs, progress_part(progress, 0, extracted_at),
                                       start_staged_check);
      !extracted)
    return fail(std::move(extracted).error());
  if (auto checked = check_staged_deck(staging / plan.deck_file_name, fs); !checked)
    return fail(std::move(checked).error());
  if (!names) return Err{invalid_data("could not derive the review database file name")};
  if (plan.includes_review_database) {
    if (auto checked = check_staged_review_database(staging / names->review_db_name, staged_check.get());
        !checked) {
      return fail(std::move(checked).error());
    }
  }
  if (auto checked = check_install_targets(plan, target_folder, fs); !checked)
    return fail(std::move(checked).error());
  auto backup = back_up_replaced_deck(
      plan, backup_folder, now, fs, progress_part(progress, extracted_at, kBackedUpAt), replaced_check.get());
  if (!backup) return fail(std::move(backup).error());
  if (auto installed = install_through_journal(install_journal_of(plan, *backup), *staging_folder, staging,
                                               target_folder, fs,
                                               progress_part(progress, kBackedUpAt, kProgressComplete));
      !installed) {
    return fail(std::move(installed).error());
  }
  report_progress(progress, kProgressComplete);
  return RestoreOutcome{plan, *backup};
}

// The log, its index and the journal of `review_db` that are not there.
std::vector<std::filesystem::path> absent_side_files(const std::filesystem::path& review_db, FileSystem& fs) {
  std::vector<std::filesystem::path> absent;
  for (auto& side : sqlite_side_files(review_db)) {
    auto kind = fs.file_kind(side, FollowLinks::No);
    if (kind && *kind == FileKind::Missing) absent.push_back(std::move(side));
  }
  return absent;
}

// The check of the database a refused restore would have replaced reads it through a read-only connection,
// which leaves the log and its index behind when it closes; the restore leaves the folder as it found it.
void remove_side_files_made_since(const std::vector<std::filesystem::path>& absent, FileSystem& fs) {
  for (const auto& side : absent) (void)fs.remove_file(side);
}

}  // namespace

std::optional<UnsafeRestore> unsafe_restore_reason(const BundleRestorePlan& plan,
                                                   const std::filesystem::path& backup_folder,
                                                   FileSystem& fs) {
  if (deck_audio_folder_is_link(plan.target_deck_path, fs)) return UnsafeRestore::AudioFolderIsLink;
  const auto journal =
      install_journal_of(plan, replaces_a_deck(plan, fs) ? std::optional(backup_folder) : std::nullopt);
  if (!install_journal_fits(journal, backup_folder)) return UnsafeRestore::JournalTooLarge;
  return std::nullopt;
}

bool deck_audio_folder_is_link(const std::filesystem::path& deck, FileSystem& fs) {
  const auto names = derive_bundle_names(path_file_name_text_or(deck, ""));
  if (!names) return false;
  auto kind = fs.file_kind(folder_or_current(deck) / names->stem, FollowLinks::No);
  return kind && *kind == FileKind::SymbolicLink;
}

Result<RestoreOutcome, FileOpError> restore_deck_bundle(const std::filesystem::path& bundle,
                                                        const std::filesystem::path& target_folder,
                                                        const std::filesystem::path& backup_folder,
                                                        std::int64_t now, const BundleRestorePlan& plan,
                                                        FileSystem& fs, const ProgressSink& progress) {
  // An earlier restore of this deck killed during its moves is finished (or put back) first, so that the
  // safety backup and the result each hold one bundle, and its journal is never followed over this one.
  auto earlier = finish_interrupted_restore(plan.target_deck_path, backup_folder, now, fs);
  if (!earlier) return fail(std::move(earlier).error());
  if (earlier->outcome == InterruptedRestore::None)
    return restore_deck_bundle_as_planned(bundle, target_folder, backup_folder, now, plan, fs, progress);
  BundleRestorePlan current = plan;
  current.existing_targets = existing_restore_targets(plan.entries, target_folder, fs);
  return restore_deck_bundle_as_planned(bundle, target_folder, backup_folder, now, current, fs, progress);
}

Result<RestoreOutcome, FileOpError> restore_deck_bundle_as_planned(
    const std::filesystem::path& bundle, const std::filesystem::path& target_folder,
    const std::filesystem::path& backup_folder, std::int64_t now, const BundleRestorePlan& plan,
    FileSystem& fs, const ProgressSink& progress) {
  if (auto safe = check_restore_is_journaled_safely(plan, backup_folder, fs); !safe)
    return fail(std::move(safe).error());
  if (auto created = fs.create_folders(target_folder); !created) {
    return Err{io_error_with_context("could not create decks directory", target_folder, created.error())};
  }
  auto staging = create_staging_folder(target_folder);
  if (!staging) return fail(std::move(staging).error());
  const auto absent = absent_side_files(review_db_path_for_deck(plan.target_deck_path), fs);
  auto outcome =
      restore_through_staging(bundle, target_folder, backup_folder, now, plan, *staging, fs, progress);
  if (!outcome) remove_side_files_made_since(absent, fs);
  auto removed = fs.remove_tree(*staging);
  if (!outcome && !removed) {
    auto error = outcome.error();
    error.text += "; additionally, Brelin could not remove the temporary restore directory " +
                  path_display_text(*staging) + ": " + removed.error().text;
    return Err{std::move(error)};
  }
  return outcome;
}

}  // namespace brelin
