// Clean-up of what a writer killed in the middle of its work left behind.
//
// Every such leftover carries the id of the process that made it in its name: temporary files
// (".<name>.<pid>.<n>.tmp") and the journals, logs and log indexes SQLite keeps beside them ("<temporary
// name>-journal", "-wal", "-shm"), the staged copies of a backup renumbering (".prune-<pid>-<n>.tmp") and the
// staging folders of a restore (".brelin-restore-<pid>-<n>.tmp"). One goes once it is older than an hour and
// its process is no longer running; a restore staging folder stays while its journal
// (".brelin-restore-<pid>-<n>.journal") is beside it, since the next opening of its deck finishes that
// restore from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/program_location.h"

namespace brelin {

// True when `name` has the shape temporary_file_path gives: ".<name>.<digits>.<digits>.tmp".
bool is_temporary_file_name(std::string_view name);

// Leftovers changed at most this long ago may belong to a writer still at work.
inline constexpr std::int64_t kStaleTemporaryFileSeconds = 3600;

// Removes from each of `folders` (not below them) the leftovers named above that are stale: files and
// staging folders of the expected kind (never a symbolic link), last changed more than
// kStaleTemporaryFileSeconds before `clock`'s time, whose process is not running. Returns how many were
// removed. Never fails: a folder that cannot be listed or an entry that cannot be removed is left as it is,
// since a clean-up is no reason to stop the program. Any thread may call it.
std::size_t remove_stale_temporary_files(std::span<const std::filesystem::path> folders, const Clock& clock,
                                         FileSystem& fs = system_file_system());

// The same for the folders the program writes: "decks" beside the program and each folder in it (the decks'
// audio folders), "backups", "reports", and the program's folder itself (where its settings live).
std::size_t remove_stale_program_temporary_files(const ProgramLocation& location, const Clock& clock,
                                                 FileSystem& fs = system_file_system());

}  // namespace brelin
