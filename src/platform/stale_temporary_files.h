// Clean-up of temporary files that a writer killed in the middle of a write left behind.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string_view>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/program_location.h"

namespace brelin {

// True when `name` has the shape temporary_file_path gives: ".<name>.<digits>.<digits>.tmp".
bool is_temporary_file_name(std::string_view name);

// Temporary files older than this belong to no writer still at work.
inline constexpr std::int64_t kStaleTemporaryFileSeconds = 3600;

// Removes from each of `folders` (not below them) the regular files with a temporary file name last changed
// more than kStaleTemporaryFileSeconds before `clock`'s time. Returns how many were removed. Never fails:
// a folder that cannot be listed or a file that cannot be removed is left as it is, since a clean-up is no
// reason to stop the program. Any thread may call it.
std::size_t remove_stale_temporary_files(std::span<const std::filesystem::path> folders, const Clock& clock,
                                         FileSystem& fs = system_file_system());

// The same for the folders the program writes: "decks", "backups" and "reports" beside the program, and the
// program's folder itself (where its settings live).
std::size_t remove_stale_program_temporary_files(const ProgramLocation& location, const Clock& clock,
                                                 FileSystem& fs = system_file_system());

}  // namespace brelin
