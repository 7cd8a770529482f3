#include "backups/restore_journal.h"

#include <utility>

#include "backups/deck_bundle.h"
#include "backups/deck_bundle_names.h"
#include "engine/deck_paths.h"

namespace brelin {

namespace {

constexpr std::string_view kJournalHeader = "brelin-restore-journal-1";
constexpr std::string_view kStagingPrefix = ".brelin-restore-";
constexpr std::string_view kJournalExtension = ".journal";
constexpr char kFolderStep = 'd';
constexpr char kFileStep = 'f';

FileOpError damaged_journal() {
  return FileOpError{IoErrorKind::InvalidData, "the restore journal is damaged"};
}

// The NUL-terminated fields of `bytes`; none when the last field is not terminated.
std::optional<std::vector<std::string_view>> split_fields(std::string_view bytes) {
  std::vector<std::string_view> fields;
  while (!bytes.empty()) {
    const auto end = bytes.find('\0');
    if (end == std::string_view::npos) return std::nullopt;
    fields.push_back(bytes.substr(0, end));
    bytes.remove_prefix(end + 1);
  }
  return fields;
}

std::optional<InstallStep> decode_step(std::string_view field) {
  if (field.size() < 2 || (field[0] != kFolderStep && field[0] != kFileStep)) return std::nullopt;
  InstallStep step{std::filesystem::path(field.substr(1)), field[0] == kFolderStep};
  if (!is_safe_relative_path(step.target_path)) return std::nullopt;
  return step;
}

// Removes the log, its index and a journal left beside the database about to be replaced, before it is
// replaced: SQLite would otherwise replay them into the restored file. Without them for a moment, the old
// database only loses what is being replaced anyway.
Result<void, FileOpError> remove_stale_side_files(const std::filesystem::path& review_db, FileSystem& fs) {
  for (const auto& side : sqlite_side_files(review_db)) {
    if (auto removed = fs.remove_file(side); !removed && removed.error().kind != IoErrorKind::NotFound) {
      return Err{
          io_error_with_context("could not remove the old review database's journal", side, removed.error())};
    }
  }
  return Ok{};
}

Result<void, FileOpError> install_file(const std::filesystem::path& staged,
                                       const std::filesystem::path& target, bool replace_atomically,
                                       FileSystem& fs) {
  if (replace_atomically) return replace_file_atomically(staged, target, fs);
  if (auto removed = fs.remove_file(target); !removed && removed.error().kind != IoErrorKind::NotFound) {
    return Err{
        io_error_with_context("could not remove existing restored sidecar file", target, removed.error())};
  }
  if (auto moved = fs.rename(staged, target); !moved) {
    return Err{io_error_with_rename_context("could not install restored sidecar file", staged, target,
                                            moved.error())};
  }
  return Ok{};
}

bool is_journal_name(const std::string& name) {
  return name.starts_with(kStagingPrefix) && name.ends_with(kJournalExtension);
}

bool exists(const std::filesystem::path& path, FileSystem& fs) {
  auto kind = fs.file_kind(path, FollowLinks::No);
  return !kind || *kind != FileKind::Missing;
}

// The journal without the steps already done: folders stay (making one twice is harmless), files whose
// staged copy has gone were moved. Sets `lost` when a staged file has gone without reaching its target.
InstallJournal steps_to_do(const InstallJournal& journal, const std::filesystem::path& staging,
                           const std::filesystem::path& folder, bool& lost, FileSystem& fs) {
  InstallJournal rest{journal.deck_file_name, journal.safety_backup, {}};
  for (const auto& step : journal.steps) {
    if (!step.is_directory && !exists(staging / step.target_path, fs)) {
      if (!exists(folder / step.target_path, fs)) lost = true;
      continue;
    }
    rest.steps.push_back(step);
  }
  return rest;
}

Result<void, FileOpError> restore_safety_backup(const std::filesystem::path& backup,
                                                const std::filesystem::path& folder, std::int64_t now,
                                                FileSystem& fs) {
  auto plan = open_deck_bundle(backup, folder, fs);
  if (!plan) return fail(std::move(plan).error());
  auto restored = restore_deck_bundle(backup, folder, backup.parent_path(), now, *plan, fs);
  if (!restored) return fail(std::move(restored).error());
  return Ok{};
}

Result<InterruptedRestore, FileOpError> complete_journal(const InstallJournal& journal,
                                                         const std::filesystem::path& journal_path,
                                                         const std::filesystem::path& folder,
                                                         std::int64_t now, FileSystem& fs) {
  const auto staging = std::filesystem::path(journal_path).replace_extension(".tmp");
  bool lost = false;
  const InstallJournal rest = steps_to_do(journal, staging, folder, lost, fs);
  InterruptedRestore outcome = InterruptedRestore::Finished;
  if (!lost) {
    if (auto installed = install_staged_entries(rest, staging, folder, fs); !installed)
      return fail(std::move(installed).error());
  } else if (journal.safety_backup) {
    if (auto put_back = restore_safety_backup(*journal.safety_backup, folder, now, fs); !put_back)
      return fail(std::move(put_back).error());
    outcome = InterruptedRestore::PutBack;
  } else {
    outcome = InterruptedRestore::Dropped;
  }
  // The journal goes first: a staging folder without one is only a leftover.
  (void)fs.remove_file(journal_path);
  (void)fs.remove_tree(staging);
  return outcome;
}

}  // namespace

std::string encode_install_journal(const InstallJournal& journal) {
  std::string bytes;
  auto field = [&bytes](std::string_view text) {
    bytes += text;
    bytes += '\0';
  };
  field(kJournalHeader);
  field(journal.deck_file_name);
  field(journal.safety_backup ? journal.safety_backup->native() : std::string());
  for (const auto& step : journal.steps) {
    field((step.is_directory ? kFolderStep : kFileStep) + step.target_path.native());
  }
  return bytes;
}

Result<InstallJournal, FileOpError> decode_install_journal(std::string_view bytes) {
  const auto fields = split_fields(bytes);
  if (!fields || fields->size() < 3 || (*fields)[0] != kJournalHeader || (*fields)[1].empty())
    return Err{damaged_journal()};
  InstallJournal journal{std::string((*fields)[1]), std::nullopt, {}};
  if (!(*fields)[2].empty()) journal.safety_backup = std::filesystem::path((*fields)[2]);
  for (std::size_t at = 3; at < fields->size(); ++at) {
    auto step = decode_step((*fields)[at]);
    if (!step) return Err{damaged_journal()};
    journal.steps.push_back(std::move(*step));
  }
  return journal;
}

std::filesystem::path install_journal_path(const std::filesystem::path& staging) {
  return std::filesystem::path(staging).replace_extension(kJournalExtension);
}

Result<void, FileOpError> install_staged_entries(const InstallJournal& journal,
                                                 const std::filesystem::path& staging,
                                                 const std::filesystem::path& target_folder, FileSystem& fs,
                                                 const ProgressSink& progress) {
  const auto names = derive_bundle_names(journal.deck_file_name);
  std::uint64_t done = 0;
  const std::filesystem::path deck_name(journal.deck_file_name);
  const std::filesystem::path review_name(names ? names->review_db_name : std::string());
  for (const auto& step : journal.steps) {
    report_progress(progress, progress_per_mille(done++, journal.steps.size()));
    auto target = target_folder / step.target_path;
    auto folder = step.is_directory ? target : target.parent_path();
    if (auto created = fs.create_folders(folder); !created) {
      return Err{io_error_with_context("could not create restored deck directory", folder, created.error())};
    }
    if (step.is_directory) continue;
    const bool is_review_db = names && step.target_path == review_name;
    if (is_review_db) {
      if (auto removed = remove_stale_side_files(target, fs); !removed) return removed;
    }
    const bool whole_file = is_review_db || step.target_path == deck_name;
    if (auto installed = install_file(staging / step.target_path, target, whole_file, fs); !installed) {
      return installed;
    }
  }
  return Ok{};
}

Result<InterruptedRestore, FileOpError> finish_interrupted_restore(const std::filesystem::path& deck,
                                                                   std::int64_t now, FileSystem& fs) {
  const auto folder = folder_or_current(deck);
  const auto deck_name = path_file_name_text_or(deck, "");
  auto names = fs.list_folder(folder);
  if (!names) return InterruptedRestore::None;  // the opening reports a folder it cannot read
  InterruptedRestore outcome = InterruptedRestore::None;
  for (const auto& name : *names) {
    if (!is_journal_name(name.filename().native())) continue;
    const auto path = folder / name.filename();
    auto bytes = fs.read_whole_file(path);
    if (!bytes) return Err{io_error_with_context("could not read the restore journal", path, bytes.error())};
    auto journal = decode_install_journal(*bytes);
    if (!journal)
      return Err{io_error_with_context("could not read the restore journal", path,
                                       IoError{IoErrorKind::InvalidData, journal.error().text})};
    if (journal->deck_file_name != deck_name) continue;
    auto completed = complete_journal(*journal, path, folder, now, fs);
    if (!completed) return completed;
    outcome = *completed;
  }
  return outcome;
}

}  // namespace brelin
