// The install of a restore as one step that a crash cannot leave half done.
//
// Before the first staged entry is moved into place, the restore writes a journal beside its staging folder
// (".brelin-restore-<pid>-<n>.journal" next to ".brelin-restore-<pid>-<n>.tmp", written atomically) that
// lists every move and names the safety backup. It removes the journal once every entry is in place. A
// journal found when a deck is opened means a restore of that deck ended in the middle of its moves: the
// moves still to do are done, or, when staged entries were lost, the safety backup is restored, so that
// the deck, its review database and its audio always come from one bundle.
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
// the target and renaming), making folders as it goes. Errors: "could not create restored deck directory",
// "could not remove the old review database's journal", "could not remove existing restored sidecar file",
// "could not install restored sidecar file", replace_file_atomically's.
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
};

// Completes every interrupted restore of `deck` found in its folder, then removes the journal and the
// staging folder. Call before anything reads the deck or its review database. `now` names the backup
// that restoring the safety backup writes. Errors: "could not read the restore journal <path>: ...", the
// damaged-journal text, install_staged_entries's, and those of open_deck_bundle and restore_deck_bundle for
// the safety backup; the journal then stays for the next opening.
[[nodiscard]] Result<InterruptedRestore, FileOpError> finish_interrupted_restore(
    const std::filesystem::path& deck, std::int64_t now, FileSystem& fs = system_file_system());

}  // namespace brelin
