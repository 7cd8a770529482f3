// Numbered deck backups: a copy of a deck file, as it is on disk, taken before the file is rewritten.
//
// Copies live in the backups folder as "<number, six digits>-<stem>.<extension>"; the folder's
// "index.txt" has one line per copy: its file name, a TAB, the canonical path text of the deck, a LF.
// All functions run on the thread of the command that calls them and take no locks; the FileSystem
// argument exists for tests. Every failure is a FileOpError whose text names the action and the path.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "platform/file_ops.h"
#include "platform/file_system.h"
#include "settings/backup_policies.h"

namespace brelin {

// One line of index.txt as read.
struct DeckBackupIndexEntry {
  std::string backup_name;  // before the first TAB: a plain file name inside the backups folder
  std::string deck_key;     // after the first TAB; further TABs stay part of it
  std::uint64_t number;     // parse_backup_number of backup_name
};

// What a pruning removed and kept.
struct BackupPruneCounts {
  std::uint64_t removed = 0;
  std::uint64_t kept = 0;
};

// The folder joined with "<number>-<stem>[.<extension>]": the number padded to six digits (more when it is
// larger), the stem of `source` ("deck" when it is missing, empty or not UTF-8), the extension only when it
// is a non-empty UTF-8 text.
std::filesystem::path numbered_backup_path(const std::filesystem::path& source,
                                           const std::filesystem::path& folder, std::uint64_t number);

// The number of a backup file name: present when the first hyphen is the seventh byte and the six bytes
// before it are ASCII digits.
std::optional<std::uint64_t> parse_backup_number(std::string_view file_name);

// The entry of one index line, or none when the line has no TAB, its name has no number, or the name is
// not a single plain file name ("/" or NUL inside), so that no line can reach outside the folder.
std::optional<DeckBackupIndexEntry> parse_deck_backup_index_line(std::string_view line);

// The index line "<name>\t<key>\n", or none when the name or the key holds a CR, LF or TAB, which a line
// cannot carry.
std::optional<std::string> deck_backup_index_line(std::string_view backup_name, std::string_view deck_key);

// Copies the deck file into the folder under the next free number (one more than the largest six-digit
// number of any entry in the folder, 1 for none; up to 1000 numbers are tried when names are taken),
// flushes the copy and appends its index line. Returns the copy's path, or none (and touches nothing)
// when the deck file does not exist.
// Errors: "could not check deck file", "could not create backup directory", "could not check backup
// directory", "could not read backup directory", "could not open source file", "could not create backup
// file", "could not copy file" (from the deck to the copy), "could not flush backup file", the errors of
// append_deck_backup_index, and the plain "could not allocate a deck backup file name". A copy that
// failed half-way stays in the folder without an index line.
[[nodiscard]] Result<std::optional<std::filesystem::path>, FileOpError> create_deck_backup(
    const std::filesystem::path& deck, const std::filesystem::path& folder,
    FileSystem& fs = system_file_system());

// Appends the line of a new copy to "index.txt" in the copy's folder and flushes it; the key is the
// canonical path text of the deck. A name or key that a line cannot carry leaves the index as it was; an
// index whose last line lacks its LF gets one first, so the new line stays a line of its own.
// Errors: "could not open deck backup index", "could not write deck backup index", "could not flush deck
// backup index", each with the index path.
[[nodiscard]] Result<void, FileOpError> append_deck_backup_index(const std::filesystem::path& deck,
                                                                 const std::filesystem::path& copy,
                                                                 FileSystem& fs = system_file_system());

// Full: create_deck_backup. LastOnly: create_deck_backup, then renumber_deck_backups when a copy was made
// (its failure is returned; the copy stays). None: nothing is read or written. Returns the new copy's path
// (the name it was created under) or none.
[[nodiscard]] Result<std::optional<std::filesystem::path>, FileOpError> back_up_deck_by_policy(
    const std::filesystem::path& deck, const std::filesystem::path& folder, DeckBackupPolicy policy,
    FileSystem& fs = system_file_system());

// back_up_deck_by_policy, then write_file_atomically of the deck with `bytes`; a failed backup leaves the
// deck file untouched.
[[nodiscard]] Result<void, FileOpError> back_up_and_write_deck_file(const std::filesystem::path& deck,
                                                                    const std::filesystem::path& folder,
                                                                    DeckBackupPolicy policy,
                                                                    std::string_view bytes,
                                                                    FileSystem& fs = system_file_system());

// Keeps the newest listed copy of each deck, deletes the older listed ones and renames the kept copies
// 1, 2, 3 ... in the byte order of their deck keys, then rewrites "index.txt". Lines whose copy is missing
// are dropped; files the index does not list are left alone, and the renumbering is refused before any
// change when a new name is taken by such a file. Without "index.txt" nothing changes and 0, 0 returns.
// When it fails after copies were staged, they are moved back to their old names and the index keeps its
// old text; deleted obsolete copies stay deleted.
// Errors: "could not check deck backup index", "could not read deck backup index", "could not check backup
// file", "cannot renumber backups because <path> already exists and is not listed in index.txt", "could not
// remove obsolete backup file", "could not stage backup while renumbering", "could not rename staged
// backup", and the errors of write_file_atomically.
[[nodiscard]] Result<BackupPruneCounts, FileOpError> renumber_deck_backups(
    const std::filesystem::path& folder, FileSystem& fs = system_file_system());

// Empties the backups folder: real subfolders are removed with their content, everything else (symbolic
// links included) is deleted as a file. Returns the number of entries removed; 0 for a missing folder.
// Stops at the first entry that cannot be removed.
// Errors: "could not check backup directory", "backup path is not a directory: <path>" (kind InvalidInput),
// "could not read backup directory", "could not read backup directory entry", "could not remove backup
// directory", "could not remove backup file".
[[nodiscard]] Result<std::uint64_t, FileOpError> wipe_backup_directory(const std::filesystem::path& folder,
                                                                       FileSystem& fs = system_file_system());

}  // namespace brelin
