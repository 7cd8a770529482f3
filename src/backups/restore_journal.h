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

#include "backups/deck_bundle.h"
#include "common/progress.h"
#include "common/result.h"
#include "platform/file_ops.h"
#include "platform/file_system.h"

namespace brelin {

// One move of the install: the staging folder's `target_path` to the target folder's, or a folder made.
struct InstallStep {
  // Relative to both folders, '/' between components. Text: split into paths, a bundle's worth of deep
  // steps would take gigabytes.
  std::string target_path;
  bool is_directory = false;

  friend bool operator==(const InstallStep&, const InstallStep&) = default;
};

struct InstallJournal {
  std::string deck_file_name;
  // Where it was written; only its file name is looked for, in the backups folder the program has now.
  std::optional<std::filesystem::path> safety_backup;  // none when no deck was replaced
  std::vector<InstallStep> steps;                      // in install order
  // The safety backup is being put back: a crash then never lets the steps go on over the put-back deck.
  bool put_back = false;

  friend bool operator==(const InstallJournal&, const InstallJournal&) = default;
};

// The journal's bytes: NUL-separated fields (no path holds a NUL).
std::string encode_install_journal(const InstallJournal& journal);
// Decoded field by field, stopping at the first bad one: a journal of more than kMaxBundleEntries steps or
// kMaxJournalComponents path components, or naming one target twice, is damaged too. Errors (InvalidData):
// "the restore journal is damaged".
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

// Whether the journal of a restore with these steps, naming a safety backup in `backup_folder`, stays
// within kMaxJournalBytes and kMaxJournalComponents, so that the next opening can read it back.
bool install_journal_fits(const InstallJournal& journal, const std::filesystem::path& backup_folder);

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
  // SetAside only: why the journal was not followed, as an English text that may hold "{detail}" (a path or
  // an error's text, filled in after the text is translated), and the deck's safety backup when the journal
  // names one that lies in the backups folder and could be put back.
  std::string reason;
  std::string detail;
  std::optional<std::filesystem::path> safety_backup;

  friend bool operator==(const InterruptedRestoreOutcome&, const InterruptedRestoreOutcome&) = default;
};

// The name a journal that is not followed gets: neither an opening nor the start-up sweep looks at it, and
// its staging folder, no longer needed, goes with the sweep.
inline constexpr std::string_view kSetAsideJournalSuffix = ".set-aside";

// Largest journal read: far more than the steps of the largest bundle take.
inline constexpr std::size_t kMaxJournalBytes = 64u * 1024 * 1024;

// Most path components over all steps of a journal: room for every entry of the largest bundle to lie six
// folders below the audio folder, where real bundles keep their audio flat or one folder down, while a
// journal of steps each a hundred folders deep is refused before a folder of it is looked at.
inline constexpr std::size_t kMaxJournalComponents = 8 * kMaxBundleEntries;

// Completes the interrupted restore of `deck`, if one lies in its folder, then removes the journal and the
// staging folder. Call before anything reads the deck or its review database, and before a restore or a
// download touches the deck. A journal belongs to a deck when its header is whole and it names the deck's
// file; journals of other decks, and those whose deck cannot be told (no regular file, larger than
// kMaxJournalBytes, no header), are neither followed nor changed. Only the header of each is read, and only
// the newest journal of a deck is read whole; older ones are set aside. The newest is followed only when it
// is whole, every step names one of the deck's own entries (the deck file, its review database, the files
// and folders of its audio folder), the staging folder and everything staged are real folders and files (no
// link, no second name), and its safety backup, if named, has a backup name of the deck; otherwise it is set
// aside too and the outcome says why. The backup is needed only when a staged file was lost: it is then the
// file of that name in `backup_folder` (wherever the journal saw it), must hold the deck, and is put back
// only when the deck's audio folder is no link; the journal first records that it is being put back, so
// that a crash during the put-back leads to the same put-back. `now` names the backup that restoring the
// safety backup writes. Errors: "could not set aside the restore journal <path>: ...",
// write_file_atomically's for the journal, install_staged_entries's, and restore_deck_bundle's for the safety
// backup; the journal then stays for the next time.
[[nodiscard]] Result<InterruptedRestoreOutcome, FileOpError> finish_interrupted_restore(
    const std::filesystem::path& deck, const std::filesystem::path& backup_folder, std::int64_t now,
    FileSystem& fs = system_file_system());

// True when a journal of `deck` lies in its folder (see finish_interrupted_restore). Never fails: a folder
// that cannot be read has none.
bool has_interrupted_restore(const std::filesystem::path& deck, FileSystem& fs = system_file_system());

}  // namespace brelin
