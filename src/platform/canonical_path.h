// Canonical paths from the file system.
#pragma once

#include <filesystem>
#include <optional>

#include "common/result.h"
#include "platform/io_error.h"

namespace brelin {

// The absolute path with every symbolic link, "." and ".." resolved (realpath), or none when the path
// cannot be resolved, for example because it does not exist. Any thread may call it.
std::optional<std::filesystem::path> resolve_canonical_path(const std::filesystem::path& path);

// The same, with the reason when the path cannot be resolved (realpath's errno, such as NotFound).
[[nodiscard]] Result<std::filesystem::path, IoError> canonical_path_or_error(
    const std::filesystem::path& path);

}  // namespace brelin
