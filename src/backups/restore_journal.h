// The install of a restore as one step that a crash cannot leave half done.
//
// Before the first staged entry is moved into place, the restore writes a journal beside its staging folder
// (".brelin-restore-<pid>-<n>.journal" next to ".brelin-restore-<pid>-<n>.tmp", written atomically) that
// lists every move and names the safety backup. It removes the journal once every entry is in place. A
// journal found when a deck is opened means a restore of that deck ended in the middle of its moves: the
// moves still to do are done, or, when staged entries were lost, the safety backup is restored, so that
// the deck, its review database and its audio always come from one bundle. The journal is the commit point:
// every file it names is flushed before it is written, and every move it lists is flushed before it goes.
//
// No function keeps state between calls; any thread may call them, one call per deck folder at a time.
// Failures are FileOpError values. The FileSystem argument exists for tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/progress.h"
#include "common/result.h"
#include "platform/file_ops.h"
#include "platform/file_system.h"

namespace brelin {

// One move of the install: the staging folder's `target_path` to the target folder's, or a folder made.
struct InstallStep {
  std::filesystem::path target_path;  // relative to both folders
  bool is_directory = false;

  friend bool operator==(const InstallStep&, const InstallStep&) = default;
};

struct InstallJournal {
  std::string deck_file_name;
  std::optional<std::filesystem::path> safety_backup;  // absolute; none when no deck was replaced
  std::vector<InstallStep> steps;                      // in install order

  friend bool operator==(const InstallJournal&, const InstallJournal&) = default;
};

// The journal's bytes: NUL-separated fields (no path holds a NUL).
std::string encode_install_journal(const InstallJournal& journal);
// Errors (InvalidData): "the restore journal is damaged".
[[nodiscard]] Result<InstallJournal, FileOpError> decode_install_journal(std::string_view bytes);

// The journal of a staging folder: its name with ".journal" for ".tmp".
std::filesystem::path install_journal_path(const std::filesystem::path& staging);

// Moves each step's staged file over its target (the deck and the review database by
// replace_file_atomically, after the old database's log and journal are removed; a sidecar file by removing
// the target and renaming), making folders as it goes, then flushes every folder it moved into or made a
// folder in, so that the moves are on the disk before the journal goes. Errors: "could not create restored
// deck directory", "could not remove the old review database's journal", "could not remove existing
// restored sidecar file", "could not install restored sidecar file", "could not flush restored deck
// directory", replace_file_atomically's.
// `progress` hears the share of the steps done.
[[nodiscard]] Result<void, FileOpError> install_staged_entries(const InstallJournal& journal,
                                                               const std::filesystem::path& staging,
                                                               const std::filesystem::path& target_folder,
                                                               FileSystem& fs = system_file_system(),
                                                               const ProgressSink& progress = {});

enum class InterruptedRestore {
  None,      // no journal of this deck
  Finished,  // the moves still to do were done
  PutBack,   // staged entries were lost; the safety backup was restored
  Dropped,   // staged entries were lost and no deck was replaced: the journal was dropped
  SetAside,  // the journal could not be followed and was set aside; nothing of the deck was touched
};

// What became of the newest journal of a deck.
struct InterruptedRestoreOutcome {
  InterruptedRestore outcome = InterruptedRestore::None;
  // SetAside only: why the journal was not followed, and the safety backup it names, when it names one.
  std::string reason;
  std::optional<std::filesystem::path> safety_backup;

  friend bool operator==(const InterruptedRestoreOutcome&, const InterruptedRestoreOutcome&) = default;
};

// The name a journal that is not followed gets: neither an opening nor the start-up sweep looks at it, and
// its staging folder, no longer needed, goes with the sweep.
inline constexpr std::string_view kSetAsideJournalSuffix = ".set-aside";

// Largest journal read: far more than the steps of the largest bundle take.
inline constexpr std::size_t kMaxJournalBytes = 64u * 1024 * 1024;

// Completes the interrupted restore of `deck`, if one lies in its folder, then removes the journal and the
// staging folder. Call before anything reads the deck or its review database, and before a restore or a
// download touches the deck. A journal belongs to a deck when its header is whole and it names the deck's
// file; journals of other decks, and those whose deck cannot be told (no regular file, larger than
// kMaxJournalBytes, no header), are neither followed nor changed. Of a deck's journals only the newest is
// followed; older ones are set aside. The newest is followed only when it is whole, every step names one of
// the deck's own entries (the deck file, its review database, the files and folders of its audio folder),
// the staging folder and everything staged are real folders and files (no link), and the safety backup is a
// file of `backup_folder` named for the deck and holding it; otherwise it is set aside too and the outcome
// says why. `now` names the backup that restoring the safety backup writes. Errors: "could not set aside the
// restore journal <path>: ...", install_staged_entries's, and restore_deck_bundle's for the safety backup;
// the journal then stays for the next time.
[[nodiscard]] Result<InterruptedRestoreOutcome, FileOpError> finish_interrupted_restore(
    const std::filesystem::path& deck, const std::filesystem::path& backup_folder, std::int64_t now,
    FileSystem& fs = system_file_system());

// True when a journal of `deck` lies in its folder (see finish_interrupted_restore). Never fails: a folder
// that cannot be read has none.
bool has_interrupted_restore(const std::filesystem::path& deck, FileSystem& fs = system_file_system());

}  // namespace brelin
