#include "backups/restore_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <set>
#include <tuple>
#include <utility>

#include "backups/deck_bundle.h"
#include "backups/deck_bundle_names.h"
#include "backups/deck_bundle_restore.h"
#include "backups/entry_kinds.h"
#include "backups/full_deck_backups.h"
#include "backups/restore_journal_coding.h"
#include "engine/deck_paths.h"

namespace brelin {

namespace {

constexpr std::string_view kStagingPrefix = ".brelin-restore-";
constexpr std::string_view kJournalExtension = ".journal";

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
  if (replace_atomically) return replaced_without_warning(replace_file_atomically(staged, target, fs));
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

// The deck a journal names, read from its header alone: the steps of another deck's journal are never
// decoded. None when the header or the deck's name is not whole.
std::optional<std::string_view> journal_deck_name(std::string_view bytes) {
  FieldReader fields(bytes);
  const auto header = fields.next();
  if (!header || !is_journal_header(*header)) return std::nullopt;
  const auto name = fields.next();
  if (!name || name->empty()) return std::nullopt;
  return name;
}

// Enough of a journal for its header and deck name, which is one file name.
constexpr std::size_t kJournalHeadBytes = 4096;

struct FoundJournal {
  std::filesystem::path path;
  std::int64_t modified_ns = 0;
};

// A regular file of at most kMaxJournalBytes, opened, and what fstat told of it; a handle that is not open
// for anything else. A link is not followed and a pipe never waited on.
FileHandle open_journal(const std::filesystem::path& path, struct stat& info) {
  FileHandle file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (file.is_open() && (::fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode) ||
                         static_cast<std::uint64_t>(info.st_size) > kMaxJournalBytes))
    return FileHandle();
  return file;
}

// Up to `max_bytes` from the start of a journal file (see open_journal), and when it last changed.
std::optional<RegularFileContent> read_journal_start(const std::filesystem::path& path,
                                                     std::size_t max_bytes) {
  struct stat info {};
  const FileHandle file = open_journal(path, info);
  if (!file.is_open()) return std::nullopt;
  RegularFileContent start{
      std::string(std::min(static_cast<std::size_t>(info.st_size), max_bytes), '\0'),
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
  std::size_t filled = 0;
  while (filled < start.bytes.size()) {
    const ssize_t count = ::read(file.fd(), start.bytes.data() + filled, start.bytes.size() - filled);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::nullopt;
    if (count == 0) break;
    filled += static_cast<std::size_t>(count);
  }
  start.bytes.resize(filled);
  return start;
}

// The journals of the deck named `deck_name` in `folder`, newest first; only their heads are read.
std::vector<FoundJournal> journals_of_deck(const std::filesystem::path& folder, const std::string& deck_name,
                                           FileSystem& fs) {
  std::vector<FoundJournal> found;
  auto names = fs.list_folder(folder);
  if (!names) return found;  // the opening reports a folder it cannot read
  for (const auto& name : *names) {
    if (!is_journal_name(name.filename().native())) continue;
    const auto path = folder / name.filename();
    auto head = read_journal_start(path, kJournalHeadBytes);
    if (!head || journal_deck_name(head->bytes) != std::string_view(deck_name)) continue;
    found.push_back({path, head->modified_ns});
  }
  std::sort(found.begin(), found.end(), [](const FoundJournal& a, const FoundJournal& b) {
    return std::tie(a.modified_ns, a.path) > std::tie(b.modified_ns, b.path);
  });
  return found;
}

Result<void, FileOpError> set_aside(const std::filesystem::path& journal, FileSystem& fs) {
  auto aside = journal;
  aside += kSetAsideJournalSuffix;
  if (auto renamed = fs.rename(journal, aside); !renamed)
    return Err{io_error_with_context("could not set aside the restore journal", journal, renamed.error())};
  return Ok{};
}

// Why a journal is not followed: an English text, which may hold "{detail}", and that detail.
struct Refusal {
  std::string reason;
  std::string detail;
};

Result<InterruptedRestoreOutcome, FileOpError> set_aside_with_reason(
    const std::filesystem::path& journal, Refusal refusal, std::optional<std::filesystem::path> safety_backup,
    FileSystem& fs) {
  if (auto aside = set_aside(journal, fs); !aside) return fail(std::move(aside).error());
  return InterruptedRestoreOutcome{InterruptedRestore::SetAside, std::move(refusal.reason),
                                   std::move(refusal.detail), std::move(safety_backup)};
}

// The file of the safety backup's name in `backup_folder`, when the name is one of the deck's backups and
// a regular file lies there: the folder the journal saw may have been renamed or moved since.
std::optional<std::filesystem::path> found_safety_backup(const std::optional<std::filesystem::path>& named,
                                                         const std::filesystem::path& deck,
                                                         const std::filesystem::path& backup_folder,
                                                         FileSystem& fs) {
  if (!named || !is_backup_file_name_of(deck, named->filename().native())) return std::nullopt;
  auto backup = backup_folder / named->filename();
  auto kind = fs.file_kind(backup, FollowLinks::No);
  if (!kind || *kind != FileKind::Regular) return std::nullopt;
  return backup;
}

// A file with a second name is another file too: writing into it once installed would change that one.
// Where its path cannot be looked at, the listing that found the file reached it where the move cannot.
bool has_one_name(const std::filesystem::path& file) {
  struct stat info {};
  return ::lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1;
}

// Whether `step` is one of the deck's own entries: the deck file, its review database, or its audio folder
// and what lies below it.
bool is_own_entry(const InstallStep& step, const DerivedNames& names) {
  const std::string_view target = step.target_path;
  if (target == names.deck_file_name || target == names.review_db_name) return !step.is_directory;
  if (target == names.stem) return step.is_directory;
  return target.starts_with(names.stem) && target.substr(names.stem.size()).starts_with('/');
}

std::vector<std::string_view> sorted_targets(const InstallJournal& journal) {
  std::vector<std::string_view> targets;
  targets.reserve(journal.steps.size());
  for (const auto& step : journal.steps) targets.push_back(step.target_path);
  std::sort(targets.begin(), targets.end());
  return targets;
}

// What lies at each step's target in the staging folder and in the deck's folder, each folder listed once.
struct StepKinds {
  StepKinds(const InstallJournal& journal, const std::filesystem::path& staging,
            const std::filesystem::path& folder)
      : targets(sorted_targets(journal)), staged(staging, targets), in_place(folder, targets) {}
  StepKinds(const StepKinds&) = delete;
  StepKinds& operator=(const StepKinds&) = delete;

  const std::vector<std::string_view> targets;  // held by both below
  const EntryKinds staged;
  const EntryKinds in_place;
};

// A staged entry is a real file (of one name) or folder, or missing, and so is each folder on its way.
bool is_plain_staged_entry(const EntryKinds& staged, const InstallStep& step,
                           const std::filesystem::path& staging) {
  const auto kind = staged.kind_through_folders(step.target_path);
  if (!kind || *kind == FileKind::Missing) return kind.has_value();
  if (*kind != (step.is_directory ? FileKind::Folder : FileKind::Regular)) return false;
  return step.is_directory || has_one_name(staging / step.target_path);
}

// Whether calls can name `relative` below `folder`: a longer path, or a longer name in it, fails each of
// them, so nothing could ever be made or moved there and the journal would stay for every opening.
bool can_name(const std::filesystem::path& folder, std::string_view relative) {
  if (folder.native().size() + 1 + relative.size() >= PATH_MAX) return false;
  for (std::size_t start = 0;;) {
    const auto end = std::min(relative.find('/', start), relative.size());
    if (end - start > NAME_MAX) return false;
    if (end == relative.size()) return true;
    start = end + 1;
  }
}

// A target file may be anything a rename replaces, but a folder, where calls can name it.
bool is_replaceable_target(const EntryKinds& in_place, const InstallStep& step,
                           const std::filesystem::path& folder) {
  if (!can_name(folder, step.target_path)) return false;
  const auto kind = in_place.kind_through_folders(step.target_path);
  if (!kind) return false;
  return step.is_directory ? *kind == FileKind::Folder || *kind == FileKind::Missing
                           : *kind != FileKind::Folder;
}

// Why the journal may not be followed for `deck`, or none when every step stays among the deck's entries.
std::optional<Refusal> journal_refusal(const InstallJournal& journal, const StepKinds& kinds,
                                       const std::filesystem::path& deck,
                                       const std::filesystem::path& staging, FileSystem& fs) {
  const auto names = derive_bundle_names(journal.deck_file_name);
  if (!names) return Refusal{"the restore journal names no usable deck", {}};
  for (const auto& step : journal.steps) {
    if (!is_own_entry(step, *names))
      return Refusal{"the restore journal names a file that is not the deck's: {detail}",
                     path_display_text(step.target_path)};
  }
  auto staging_kind = fs.file_kind(staging, FollowLinks::No);
  if (!staging_kind || (*staging_kind != FileKind::Folder && *staging_kind != FileKind::Missing))
    return Refusal{"the restore's staging folder is not a folder", {}};
  const auto folder = folder_or_current(deck);
  for (const auto& step : journal.steps) {
    if (!is_plain_staged_entry(kinds.staged, step, staging))
      return Refusal{"the restore's staged entry is not a plain file or folder: {detail}",
                     path_display_text(step.target_path)};
    if (!is_replaceable_target(kinds.in_place, step, folder))
      return Refusal{"the restore's target is in the way: {detail}", path_display_text(step.target_path)};
  }
  if (journal.safety_backup && !is_backup_file_name_of(deck, journal.safety_backup->filename().native()))
    return Refusal{"the restore journal's safety backup is not a backup of this deck", {}};
  return std::nullopt;
}

// Whether something lies at `relative`, counting what could not be told.
bool exists(const EntryKinds& kinds, std::string_view relative) {
  const auto kind = kinds.kind(relative);
  return !kind || *kind != FileKind::Missing;
}

// The journal without the steps already done: folders stay (making one twice is harmless), files whose
// staged copy has gone were moved. Sets `lost` when a staged file has gone without reaching its target.
InstallJournal steps_to_do(const InstallJournal& journal, const StepKinds& kinds, bool& lost) {
  InstallJournal rest{journal.deck_file_name, journal.safety_backup, {}, journal.put_back};
  for (const auto& step : journal.steps) {
    if (!step.is_directory && !exists(kinds.staged, step.target_path)) {
      if (!exists(kinds.in_place, step.target_path)) lost = true;
      continue;
    }
    rest.steps.push_back(step);
  }
  return rest;
}

// The plan of putting `backup` back, or why it may not be: a backup that cannot be read or holds another
// deck is the journal's fault.
Result<BundleRestorePlan, Refusal> put_back_plan(const std::filesystem::path& backup,
                                                 const InstallJournal& journal,
                                                 const std::filesystem::path& deck, FileSystem& fs) {
  auto plan = open_deck_bundle(backup, folder_or_current(deck), fs);
  if (!plan) return Err{Refusal{"the safety backup cannot be read: {detail}", plan.error().text}};
  if (plan->deck_file_name != journal.deck_file_name)
    return Err{Refusal{"the safety backup holds another deck", {}}};
  return std::move(*plan);
}

// Records in the journal that its safety backup is being put back, before anything is put back.
Result<void, FileOpError> mark_put_back(const InstallJournal& journal,
                                        const std::filesystem::path& journal_path, FileSystem& fs) {
  if (journal.put_back) return Ok{};
  const InstallJournal marked{journal.deck_file_name, journal.safety_backup, {}, true};
  return replaced_without_warning(write_file_atomically(journal_path, encode_install_journal(marked), fs));
}

Result<InterruptedRestoreOutcome, FileOpError> complete_journal(const InstallJournal& journal,
                                                                const StepKinds& kinds,
                                                                const std::filesystem::path& journal_path,
                                                                const std::filesystem::path& deck,
                                                                const std::filesystem::path& backup_folder,
                                                                std::int64_t now, FileSystem& fs) {
  const auto folder = folder_or_current(deck);
  const auto staging = std::filesystem::path(journal_path).replace_extension(".tmp");
  bool lost = false;
  const InstallJournal rest = steps_to_do(journal, kinds, lost);
  InterruptedRestore outcome = InterruptedRestore::Finished;
  if (!lost && !journal.put_back) {
    if (auto installed = install_staged_entries(rest, staging, folder, fs); !installed)
      return fail(std::move(installed).error());
  } else if (journal.safety_backup) {
    const auto backup = found_safety_backup(journal.safety_backup, deck, backup_folder, fs);
    if (!backup)
      return set_aside_with_reason(journal_path, {"the safety backup is missing", {}}, std::nullopt, fs);
    // The put-back would write through the link to wherever it leads.
    if (deck_audio_folder_is_link(deck, fs))
      return set_aside_with_reason(journal_path, {"the deck's audio folder is a link", {}}, backup, fs);
    auto plan = put_back_plan(*backup, journal, deck, fs);
    if (!plan) return set_aside_with_reason(journal_path, std::move(plan).error(), std::nullopt, fs);
    if (auto marked = mark_put_back(journal, journal_path, fs); !marked)
      return fail(std::move(marked).error());
    if (auto restored = restore_deck_bundle_as_planned(*backup, folder, backup_folder, now, *plan, fs, {});
        !restored)
      return fail(std::move(restored).error());
    outcome = InterruptedRestore::PutBack;
  } else {
    outcome = InterruptedRestore::Dropped;
  }
  // The journal goes first: a staging folder without one is only a leftover.
  (void)fs.remove_file(journal_path);
  (void)fs.remove_tree(staging);
  return InterruptedRestoreOutcome{outcome, {}, {}, {}};
}

// The folders whose entries the steps change: each target's folder, and each folder made.
std::set<std::filesystem::path> changed_folders(const InstallJournal& journal,
                                                const std::filesystem::path& target_folder) {
  std::set<std::filesystem::path> folders;
  for (const auto& step : journal.steps) {
    const auto target = target_folder / step.target_path;
    folders.insert(target.parent_path());
    if (step.is_directory) folders.insert(target);
  }
  return folders;
}

// A journal that cannot be read or decoded, and the safety backup it names when that field is whole.
struct UnreadJournal {
  std::string text;
  std::optional<std::filesystem::path> safety_backup;
};

// Hands the fields of a journal file to `decoder` a piece at a time: its bytes are never held whole beside
// its steps. False when a read fails, the file holds more than kMaxJournalBytes, a field is bad or the last
// one is not terminated.
bool decode_journal_file(const FileHandle& file, JournalDecoder& decoder) {
  std::vector<char> piece(1 << 20);
  std::string started;  // the start of a field that the next piece ends
  std::size_t total = 0;
  for (;;) {
    const ssize_t count = ::read(file.fd(), piece.data(), piece.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return count == 0 && started.empty();
    if ((total += static_cast<std::size_t>(count)) > kMaxJournalBytes) return false;
    std::string_view rest(piece.data(), static_cast<std::size_t>(count));
    for (auto end = rest.find('\0'); end != std::string_view::npos; end = rest.find('\0')) {
      const bool added = started.empty() ? decoder.add(rest.substr(0, end))
                                         : decoder.add(started.append(rest.substr(0, end)));
      if (!added) return false;
      started.clear();
      rest.remove_prefix(end + 1);
    }
    started.append(rest);
  }
}

// The journal at `path`, read and decoded.
Result<InstallJournal, UnreadJournal> read_journal(const std::filesystem::path& path) {
  struct stat info {};
  const FileHandle file = open_journal(path, info);
  JournalDecoder decoder;
  if (!file.is_open() || !decode_journal_file(file, decoder))
    return Err{UnreadJournal{damaged_journal().text, decoder.safety_backup()}};
  auto journal = decoder.take_journal();
  if (!journal) return Err{UnreadJournal{journal.error().text, decoder.safety_backup()}};
  return std::move(*journal);
}

}  // namespace

std::filesystem::path install_journal_path(const std::filesystem::path& staging) {
  return std::filesystem::path(staging).replace_extension(kJournalExtension);
}

Result<void, FileOpError> install_staged_entries(const InstallJournal& journal,
                                                 const std::filesystem::path& staging,
                                                 const std::filesystem::path& target_folder, FileSystem& fs,
                                                 const ProgressSink& progress) {
  const auto names = derive_bundle_names(journal.deck_file_name);
  std::uint64_t done = 0;
  for (const auto& step : journal.steps) {
    report_progress(progress, progress_per_mille(done++, journal.steps.size()));
    auto target = target_folder / step.target_path;
    auto folder = step.is_directory ? target : target.parent_path();
    if (auto created = fs.create_folders(folder); !created) {
      return Err{io_error_with_context("could not create restored deck directory", folder, created.error())};
    }
    if (step.is_directory) continue;
    const bool is_review_db = names && step.target_path == names->review_db_name;
    if (is_review_db) {
      if (auto removed = remove_stale_side_files(target, fs); !removed) return removed;
    }
    const bool whole_file = is_review_db || step.target_path == journal.deck_file_name;
    if (auto installed = install_file(staging / step.target_path, target, whole_file, fs); !installed) {
      return installed;
    }
  }
  for (const auto& folder : changed_folders(journal, target_folder)) {
    if (auto synced = fs.sync_folder(folder); !synced)
      return Err{io_error_with_context("could not flush restored deck directory", folder, synced.error())};
  }
  return Ok{};
}

Result<InterruptedRestoreOutcome, FileOpError> finish_interrupted_restore(
    const std::filesystem::path& deck, const std::filesystem::path& backup_folder, std::int64_t now,
    FileSystem& fs) {
  const auto folder = folder_or_current(deck);
  const auto deck_name = path_file_name_text_or(deck, "");
  const auto journals = journals_of_deck(folder, deck_name, fs);
  if (journals.empty()) return InterruptedRestoreOutcome{};
  // Only the newest was written after the others' moves: following an older one would move its files
  // over those of a later restore.
  for (auto older = journals.begin() + 1; older != journals.end(); ++older) {
    if (auto aside = set_aside(older->path, fs); !aside) return fail(std::move(aside).error());
  }
  const FoundJournal& newest = journals.front();
  auto journal = read_journal(newest.path);
  if (!journal) {
    return set_aside_with_reason(newest.path, {journal.error().text, {}},
                                 found_safety_backup(journal.error().safety_backup, deck, backup_folder, fs),
                                 fs);
  }
  const auto staging = std::filesystem::path(newest.path).replace_extension(".tmp");
  const StepKinds kinds(*journal, staging, folder);
  if (auto refusal = journal_refusal(*journal, kinds, deck, staging, fs)) {
    return set_aside_with_reason(newest.path, std::move(*refusal),
                                 found_safety_backup(journal->safety_backup, deck, backup_folder, fs), fs);
  }
  return complete_journal(*journal, kinds, newest.path, deck, backup_folder, now, fs);
}

bool has_interrupted_restore(const std::filesystem::path& deck, FileSystem& fs) {
  return !journals_of_deck(folder_or_current(deck), path_file_name_text_or(deck, ""), fs).empty();
}

}  // namespace brelin
