// The keys under which backups record a file, and the backups folder itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.h"
#include "platform/file_ops.h"
#include "platform/file_system.h"

namespace brelin {

// Largest backup index read: one line a backup, for far more backups than are ever kept.
inline constexpr std::size_t kMaxBackupIndexBytes = std::size_t{64} << 20;

// The key under which backups record a file: the text of its canonical path (realpath), or of the path
// unchanged when it cannot be resolved (for example a file that does not exist); UTF-8, with invalid
// bytes shown as U+FFFD. Never fails.
std::string canonical_path_text(const std::filesystem::path& path);

// SipHash-1-3 with both keys zero over the UTF-8 bytes of `text` followed by the byte 0xFF.
std::uint64_t path_text_hash(std::string_view text);

// Readies path_text_hash on the calling thread. Its first use reads the environment (where the crypto
// library's configuration file is), which no thread may do while another changes it, as the toolkit does as
// it starts: a program that makes backups on threads beside the toolkit's start calls this first.
void ready_path_text_hash();

// A hash as exactly 16 lower-case hexadecimal digits.
std::string hash_hex16(std::uint64_t hash);

// True when a text can stand as one field of a line of a backup index: it holds no CR, LF or TAB.
bool fits_in_index_line(std::string_view text);

// Creates the backups folder and its missing ancestors; an existing folder is success.
// Errors: "could not create backup directory <folder>: <cause>".
[[nodiscard]] Result<void, FileOpError> create_backup_folder(const std::filesystem::path& folder,
                                                             FileSystem& fs = system_file_system());

}  // namespace brelin
