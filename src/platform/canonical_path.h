// Canonical paths from the file system.
#pragma once

#include <filesystem>
#include <optional>

namespace brelin {

// The absolute path with every symbolic link, "." and ".." resolved (realpath), or none when the path
// cannot be resolved, for example because it does not exist. Any thread may call it.
std::optional<std::filesystem::path> resolve_canonical_path(const std::filesystem::path& path);

}  // namespace brelin
