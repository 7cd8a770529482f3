// Safe file replacement, program-relative paths and path name helpers.
//
// Every file the program rewrites goes through write_file_atomically: a fresh temporary file in the
// target's own folder, flushed to the storage device, then renamed over the target and the folder
// flushed, so a crash or a full disk never leaves a half-written target. None of these functions keeps
// state or takes a lock; any thread may call them. The FileSystem argument exists for tests; production
// callers leave it at its default.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/file_name_safe.h"
#include "common/result.h"
#include "platform/file_system.h"
#include "platform/io_error.h"
#include "platform/program_location.h"

namespace brelin {

// An I/O failure: the kind of the underlying error, kept unchanged, and the whole text shown to the user.
// The text is either "<action> <path>: <cause>", "<action> from <source> to <target>: <cause>", or a
// plain text without a path. Action texts are fixed lower-case English and never translated.
struct FileOpError {
  IoErrorKind kind;
  std::string text;
};

// The display form of the error: its text.
const std::string& file_op_error_text(const FileOpError& error);

// A path as shown in texts: its bytes, with anything that is not valid UTF-8 shown as U+FFFD.
std::string path_display_text(const std::filesystem::path& path);

// "<action> <path>: <cause text>", with the cause's kind.
FileOpError io_error_with_context(std::string_view action, const std::filesystem::path& path,
                                  const IoError& cause);
// "<action> from <source> to <target>: <cause text>", with the cause's kind.
FileOpError io_error_with_rename_context(std::string_view action, const std::filesystem::path& source,
                                         const std::filesystem::path& target, const IoError& cause);

// The temporary path that attempt `attempt` of process `process_id` uses for `target`:
// ".<name>.<pid>.<attempt>.tmp" in the target's folder ("." when the target has none); "brelin-file"
// stands for a missing or non-UTF-8 file name. A name too long for the whole to fit a file name, with room
// for SQLite's "-journal" after it, is shortened (fit_file_name_part).
std::filesystem::path temporary_file_path(const std::filesystem::path& target, long process_id, int attempt);

// A free temporary path beside `target`: the first of attempts 0 to 999 whose name can be created
// exclusively; the probe file is removed again before returning.
// Errors: "could not create temporary file <path>: ..." (a creation failure other than "already
// exists"), "could not remove temporary file probe <path>: ...", and the plain "could not allocate a
// temporary file name" (kind AlreadyExists) when all 1000 names exist.
[[nodiscard]] Result<std::filesystem::path, FileOpError> allocate_temporary_file_path(
    const std::filesystem::path& target, FileSystem& fs = system_file_system());

// A replacement that is done. `unflushed_folder` is set when the folder could not be flushed after the
// rename: every reader already sees the new file, but a crash may still bring the old one back. Its text
// is "could not flush the directory after replacing <target>: <cause>", with the cause's kind.
struct FileReplaced {
  std::optional<FileOpError> unflushed_folder;
};

// Replaces `target` with `bytes` in one rename: creates missing parent folders, writes a temporary file
// beside the target, syncs it, renames it over the target and syncs the folder (a failed folder sync is
// the success's warning, see FileReplaced). On failure the temporary file is removed (unless its creation
// failed, when the name may be another writer's) and the target keeps its old content.
// Errors: "could not create directory", "could not create temporary file", "could not write temporary
// file", "could not flush temporary file" (each with the temporary path, except the directory), "could
// not replace file" with the target path, and the errors of allocate_temporary_file_path.
[[nodiscard]] Result<FileReplaced, FileOpError> write_file_atomically(const std::filesystem::path& target,
                                                                      std::string_view bytes,
                                                                      FileSystem& fs = system_file_system());
// The same for a caller that hands over its path.
[[nodiscard]] Result<FileReplaced, FileOpError> write_file_atomically_owned_path(
    std::filesystem::path target, std::string bytes, FileSystem& fs = system_file_system());

// A replacement's outcome for a caller whose own result has no room for a warning: success once the target
// is replaced. Its folder's entries then reach the disk with the system's own write-back.
[[nodiscard]] Result<void, FileOpError> replaced_without_warning(Result<FileReplaced, FileOpError> replaced);

// Creates a file that must not exist yet, writes `bytes` into it and flushes it and its folder (creating
// missing parent folders). An existing file is never touched. Errors: "could not create directory"
// (parent), "could not create file" (also kind AlreadyExists when it exists), "could not write file",
// "could not flush file", "could not flush directory" (the folder); after a failed write or flush the new
// file is removed again.
[[nodiscard]] Result<void, FileOpError> write_file_in_place(const std::filesystem::path& path,
                                                            std::string_view bytes,
                                                            FileSystem& fs = system_file_system());

// Flushes the closed file at `path` to the storage device. Errors: the system's text alone.
[[nodiscard]] Result<void, IoError> sync_file_at(const std::filesystem::path& path,
                                                 FileSystem& fs = system_file_system());

// The file at `path` opened for writing, so that free_unnamed_file_in_steps can free it once a replace has
// taken its name; an empty handle when it does not exist, is no regular file or cannot be opened so.
FileHandle hold_file_for_freeing(const std::filesystem::path& path);

// When `file` no longer has a name (a rename has replaced it), gives its space back a few mebibytes at a time
// with a sync after each step, so that a sync of another file on the same device (a database commit) never
// waits for a whole large file to be freed at once, as it does when a rename frees it. A file that still has
// a name, or an empty handle, is left as it is. Only a hint: nothing is reported.
void free_unnamed_file_in_steps(const FileHandle& file);

// Flushes the closed file `source`, renames it over `target` and syncs the target's folder, so that the
// replace has reached the disk when it returns; a failed folder sync after the rename is the success's
// warning (FileReplaced). Both must lie on one file system. On failure the target is unchanged and the
// error carries the system's text alone, without an action text.
[[nodiscard]] Result<FileReplaced, FileOpError> replace_file_atomically(
    const std::filesystem::path& source, const std::filesystem::path& target,
    FileSystem& fs = system_file_system());

// An absolute path unchanged; otherwise the path joined to the executable's folder, or to "." when the
// executable's path is unknown or has no parent. Never fails.
std::filesystem::path app_relative_path(const std::filesystem::path& path,
                                        const ProgramLocation& location = system_program_location());

// The longest file name, in bytes, that the file system of `folder` takes (pathconf of the folder, or of its
// nearest existing ancestor when it does not exist yet); kFileNameMaxBytes when the system does not say.
std::size_t file_name_limit(const std::filesystem::path& folder);

// The folder of a path, or "." when it has none.
std::filesystem::path folder_or_current(const std::filesystem::path& path);

// One normal path component: not empty, not "." or "..", without "/" or NUL, so never a way out of a folder.
bool is_plain_file_name(std::string_view name);

// The last name of a path, or none when the path ends in "..", is a root or is empty. Trailing slashes
// and a final "." are skipped, so "a/b/" names "b".
std::optional<std::filesystem::path> path_file_name(const std::filesystem::path& path);
// The text of path_file_name, or `fallback` when there is none or it is not valid UTF-8.
std::string path_file_name_text_or(const std::filesystem::path& path, std::string_view fallback);
// The file name without its last extension, when it is valid UTF-8 and not empty.
std::optional<std::string> path_file_stem_text(const std::filesystem::path& path);
// The last extension without its dot, when there is one and it is valid UTF-8 and not empty.
std::optional<std::string> path_extension_text(const std::filesystem::path& path);

}  // namespace brelin
