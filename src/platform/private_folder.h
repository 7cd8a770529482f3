// A folder only this user can enter, for files that other users must not plant or swap (the tone files),
// and writing a file there without ever replacing one.
#pragma once

#include <filesystem>
#include <string_view>

#include "common/result.h"
#include "platform/io_error.h"
#include "platform/locale.h"

namespace brelin {

// "$XDG_RUNTIME_DIR/brelin" when that variable holds an absolute path, else "/tmp/brelin-{uid}".
std::filesystem::path private_user_folder_path(const Environment& environment);

// The private folder, created with mode 0700 when missing. An existing one must be a real folder (not a
// symbolic link) owned by this user; a wider mode is narrowed to 0700. Errors: the errno of mkdir, lstat or
// chmod, or PermissionDenied "private folder is not a folder owned by this user" for a folder that fails
// the check. Any thread may call it.
[[nodiscard]] Result<std::filesystem::path, IoError> ensure_private_user_folder(
    const Environment& environment);

// Writes `bytes` under `path` unless something already has that name: the bytes go to a new temporary
// file beside it (created exclusively, never through a link, mode 0600), are flushed, and the file is
// linked to its final name, which fails rather than replaces. So a partial write never stays under the
// final name. Gives true when this call created the file, false when the name was taken (then nothing
// changes). Errors: the errno of the creation, write, flush or link; the temporary file is removed.
[[nodiscard]] Result<bool, IoError> write_file_without_replacing(const std::filesystem::path& path,
                                                                 std::string_view bytes);

}  // namespace brelin
