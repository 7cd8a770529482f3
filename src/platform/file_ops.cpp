/*
 * Writes files so that a failure does not leave a half-written one under the target name, and
 * takes paths apart for names and messages. An atomic write has a fixed order: create the parent
 * folders, find a free temporary name beside the target, fill and sync that file, rename it over
 * the target, sync the folder. Errors carry a kind for the code and a finished message for the
 * user. The writing functions reach the disk through the FileSystem passed in, while freeing a
 * held file and asking for the name limit call the system directly.
 */
#include "platform/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "common/file_name_safe.h"
#include "common/text.h"
#include "platform/canonical_path.h"

namespace brelin {

namespace {

// Bounds the search for a free name: attempts 0 to 999 are tried.
constexpr int kTemporaryNameAttempts = 1000;
constexpr std::string_view kSqliteJournalSuffix = "-journal";

Result<void, FileOpError> create_parent_folders(const std::filesystem::path& target, FileSystem& fs) {
  auto parent = target.parent_path();
  // A bare file name has no parent part and goes into the current folder, so there is nothing to
  // create.
  if (parent.empty()) return Ok{};
  auto created = fs.create_folders(parent);
  if (!created) return Err{io_error_with_context("could not create directory", parent, created.error())};
  return Ok{};
}

// Writes and syncs a freshly created file. The caller owns the file and removes it on failure.
Result<void, FileOpError> write_and_sync(FileSystem& fs, FileHandle& file, const std::filesystem::path& path,
                                         std::string_view bytes, std::string_view write_action,
                                         std::string_view flush_action) {
  auto written = write_all(fs, file, bytes);
  if (!written) return Err{io_error_with_context(write_action, path, written.error())};
  // The bytes must be on disk before the file is renamed over a target; otherwise a crash could
  // leave the new name with missing content.
  auto synced = fs.sync(file);
  if (!synced) return Err{io_error_with_context(flush_action, path, synced.error())};
  return Ok{};
}

// Fills the temporary file that the caller has just created and moves it over the target.
Result<FileReplaced, FileOpError> write_temporary_and_replace(FileHandle file,
                                                              const std::filesystem::path& temporary,
                                                              const std::filesystem::path& target,
                                                              std::string_view bytes, FileSystem& fs) {
  auto stored = write_and_sync(fs, file, temporary, bytes, "could not write temporary file",
                               "could not flush temporary file");
  file = FileHandle();  // closed before the rename
  // Looked at only after the handle is closed, so on failure too the caller removes a closed file.
  if (!stored) return fail(std::move(stored).error());
  auto replaced = replace_file_atomically(temporary, target, fs);
  // replace_file_atomically returns the bare cause; the message gets the target's name here, not
  // the temporary one, which would mean nothing to the user.
  if (!replaced)
    return Err{FileOpError{replaced.error().kind, "could not replace file " + path_display_text(target) +
                                                      ": " + replaced.error().text}};
  return replaced;
}

}  // namespace

Result<void, IoError> sync_file_at(const std::filesystem::path& path, FileSystem& fs) {
  // A handle opened for reading is enough, since a sync covers the file's data whichever handle
  // wrote it.
  auto file = fs.open_for_reading(path);
  if (!file) return fail(std::move(file).error());
  return fs.sync(*file);
}

FileHandle hold_file_for_freeing(const std::filesystem::path& path) {
  // Not blocking: a pipe put in the copy's place would otherwise hold the copy until it had a reader.
  FileHandle file(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat status {};
  // Checked on the open descriptor, so the file tested is the file held. Anything but a regular
  // file gives a closed handle, which free_unnamed_file_in_steps passes over.
  if (!file.is_open() || ::fstat(file.fd(), &status) != 0 || !S_ISREG(status.st_mode)) return FileHandle();
  return file;
}

void free_unnamed_file_in_steps(const FileHandle& file) {
  constexpr off_t kStep = 16 * 1024 * 1024;
  struct stat status {};
  // A link count of 0 shows that the file's last name is gone. One that still has a name is left
  // alone, because the truncation would destroy its content.
  if (!file.is_open() || ::fstat(file.fd(), &status) != 0 || status.st_nlink != 0) return;
  for (off_t size = status.st_size; size > 0;) {
    // Cuts 16 MiB off the end per round and syncs, so no single call has to free the whole file:
    // 40 MiB shrinks to 24, 8 and then 0.
    size = std::max<off_t>(0, size - kStep);
    // Stopping early loses nothing: the system frees the rest when the last descriptor closes.
    if (::ftruncate(file.fd(), size) != 0 || ::fdatasync(file.fd()) != 0) return;
  }
}

const std::string& file_op_error_text(const FileOpError& error) { return error.text; }

// For display only: replaced bytes mean that the text may no longer open the file.
std::string path_display_text(const std::filesystem::path& path) {
  return to_valid_utf8_lossy(path.native());
}

// Gives "<action> <path>: <cause>" and keeps the cause's kind, so callers can still branch on it.
FileOpError io_error_with_context(std::string_view action, const std::filesystem::path& path,
                                  const IoError& cause) {
  std::string text(action);
  text += ' ';
  text += path_display_text(path);
  text += ": ";
  text += cause.text;
  return FileOpError{cause.kind, std::move(text)};
}

FileOpError io_error_with_rename_context(std::string_view action, const std::filesystem::path& source,
                                         const std::filesystem::path& target, const IoError& cause) {
  std::string text(action);
  text += " from ";
  text += path_display_text(source);
  text += " to ";
  text += path_display_text(target);
  text += ": ";
  text += cause.text;
  return FileOpError{cause.kind, std::move(text)};
}

// For "data/cards.db", process 42 and attempt 0 this gives "data/.cards.db.42.0.tmp", as long as
// the name needs no shortening. It stays in the target's folder because a rename works only within
// one file system.
std::filesystem::path temporary_file_path(const std::filesystem::path& target, long process_id, int attempt) {
  const std::string suffix = "." + std::to_string(process_id) + "." + std::to_string(attempt) + ".tmp";
  // Room is kept for the journal that SQLite makes beside a database written under this name.
  const std::size_t fixed = 1 + suffix.size() + kSqliteJournalSuffix.size();
  return folder_or_current(target) /
         ("." + fit_file_name_part(path_file_name_text_or(target, "brelin-file"), fixed) + suffix);
}

Result<std::filesystem::path, FileOpError> allocate_temporary_file_path(const std::filesystem::path& target,
                                                                        FileSystem& fs) {
  const long process_id = current_process_id();
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    auto candidate = temporary_file_path(target, process_id, attempt);
    // Creating the file is the test: it fails if the name is taken, with no gap between looking
    // and creating.
    auto probe = fs.create_new_file(candidate);
    if (!probe) {
      // Only a taken name is worth another attempt; other errors end the search.
      if (probe.error().kind == IoErrorKind::AlreadyExists) continue;
      return Err{io_error_with_context("could not create temporary file", candidate, probe.error())};
    }
    *probe = FileHandle();
    // The probe is removed again, so the result is a name that was free and not a reservation. The
    // caller must create the file with create_new_file and be ready for that to fail.
    auto removed = fs.remove_file(candidate);
    if (!removed) {
      return Err{io_error_with_context("could not remove temporary file probe", candidate, removed.error())};
    }
    return candidate;
  }
  return Err{FileOpError{IoErrorKind::AlreadyExists, "could not allocate a temporary file name"}};
}

Result<FileReplaced, FileOpError> write_file_atomically(const std::filesystem::path& target,
                                                        std::string_view bytes, FileSystem& fs) {
  auto folders = create_parent_folders(target, fs);
  if (!folders) return fail(std::move(folders).error());
  auto temporary = allocate_temporary_file_path(target, fs);
  if (!temporary) return fail(std::move(temporary).error());
  auto file = fs.create_new_file(*temporary);
  // Not created means the name may belong to another writer now: leave it alone.
  if (!file) return Err{io_error_with_context("could not create temporary file", *temporary, file.error())};
  auto written = write_temporary_and_replace(std::move(*file), *temporary, target, bytes, fs);
  // After a success the rename has used up the temporary name. A failed removal is ignored, so the
  // caller sees the error that caused it.
  if (!written) (void)fs.remove_file(*temporary);
  return written;
}

// Holds its own path and bytes, so the call does not depend on the caller's strings staying alive;
// `fs` still has to.
Result<FileReplaced, FileOpError> write_file_atomically_owned_path(std::filesystem::path target,
                                                                   std::string bytes, FileSystem& fs) {
  return write_file_atomically(target, bytes, fs);
}

// A file that was replaced but whose folder could not be synced counts as plain success here; the
// note about it is dropped.
Result<void, FileOpError> replaced_without_warning(Result<FileReplaced, FileOpError> replaced) {
  if (!replaced) return fail(std::move(replaced).error());
  return Ok{};
}

Result<void, FileOpError> write_file_in_place(const std::filesystem::path& path, std::string_view bytes,
                                              FileSystem& fs) {
  auto folders = create_parent_folders(path, fs);
  if (!folders) return folders;
  // Fails if the path exists, so no existing file is overwritten, and the removal at the end
  // concerns only a file that this call created. Until the write ends, others can see the file
  // partly filled.
  auto file = fs.create_new_file(path);
  if (!file) return Err{io_error_with_context("could not create file", path, file.error())};
  auto stored = write_and_sync(fs, *file, path, bytes, "could not write file", "could not flush file");
  *file = FileHandle();
  if (stored) {
    // The new name itself must reach the disk too, or a crash may leave no file at all.
    const auto folder = folder_or_current(path);
    if (auto synced = fs.sync_folder(folder); !synced)
      stored = Err{io_error_with_context("could not flush directory", folder, synced.error())};
  }
  if (!stored) (void)fs.remove_file(path);
  return stored;
}

Result<FileReplaced, FileOpError> replace_file_atomically(const std::filesystem::path& source,
                                                          const std::filesystem::path& target,
                                                          FileSystem& fs) {
  // Repeated even if the caller has synced already, since the source may also come from a caller
  // that has not.
  auto flushed = sync_file_at(source, fs);
  if (!flushed) return Err{FileOpError{flushed.error().kind, flushed.error().text}};
  auto renamed = fs.rename(source, target);
  if (!renamed) return Err{FileOpError{renamed.error().kind, renamed.error().text}};
  FileReplaced done;
  // The rename has already taken effect, so a failure here is noted in the result and not returned
  // as an error: the new content is in place, but a crash could still undo the rename.
  if (auto synced = fs.sync_folder(folder_or_current(target)); !synced) {
    done.unflushed_folder =
        io_error_with_context("could not flush the directory after replacing", target, synced.error());
  }
  return done;
}

// Relative paths start at the program's folder, not the current one: with the program at
// /opt/app/run, "data" becomes /opt/app/data. If that folder is unknown, the current one serves.
std::filesystem::path app_relative_path(const std::filesystem::path& path, const ProgramLocation& location) {
  if (path.is_absolute()) return path;
  std::filesystem::path base(".");
  if (auto executable = location.executable_path()) {
    auto folder = executable->parent_path();
    if (!folder.empty()) base = folder;
  }
  return base / path;
}

std::size_t file_name_limit(const std::filesystem::path& folder) {
  // Starts at the folder and climbs to the nearest ancestor that exists, so the limit can be asked
  // before the folder is made.
  std::filesystem::path existing = folder.empty() ? std::filesystem::path(".") : folder;
  for (;;) {
    // pathconf returns -1 without touching errno when there is no limit; an old ENOENT left there
    // would be misread as a missing folder.
    errno = 0;
    const long limit = ::pathconf(existing.c_str(), _PC_NAME_MAX);
    if (limit > 0) return static_cast<std::size_t>(limit);
    if (errno != ENOENT && errno != ENOTDIR) return kFileNameMaxBytes;
    auto parent = existing.parent_path();
    if (parent.empty()) parent = ".";
    // "/" is its own parent and "." leads back to ".", so the climb ends here. "a/b" goes through
    // "a" to ".".
    if (parent == existing) return kFileNameMaxBytes;
    existing = std::move(parent);
  }
}

std::filesystem::path folder_or_current(const std::filesystem::path& path) {
  auto parent = path.parent_path();
  return parent.empty() ? std::filesystem::path(".") : parent;
}

// A name that passes stays directly inside the folder it is joined to: "/" would add a level, the
// dot names mean folders, and a NUL would cut the path short in system calls.
bool is_plain_file_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// Differs from path::filename in skipping a trailing slash and "." parts: "decks/a/" and
// "decks/a/." both give "a". "/" and "decks/.." give none.
std::optional<std::filesystem::path> path_file_name(const std::filesystem::path& path) {
  std::optional<std::filesystem::path> last;
  for (const auto& element : path.relative_path()) {
    if (element.empty() || element == ".") continue;
    last = element;
  }
  if (!last || *last == "..") return std::nullopt;
  return last;
}

std::string path_file_name_text_or(const std::filesystem::path& path, std::string_view fallback) {
  auto name = path_file_name(path);
  // A name that is not valid UTF-8 is replaced by the fallback as a whole, not repaired.
  if (!name || !is_valid_utf8(name->native())) return std::string(fallback);
  return name->native();
}

std::optional<std::string> path_file_stem_text(const std::filesystem::path& path) {
  auto name = path_file_name(path);
  if (!name) return std::nullopt;
  // Only the last extension goes: "a.tar.gz" gives "a.tar", and ".hidden" stays whole.
  std::string stem = name->stem().native();
  if (stem.empty() || !is_valid_utf8(stem)) return std::nullopt;
  return stem;
}

std::optional<std::string> path_extension_text(const std::filesystem::path& path) {
  auto name = path_file_name(path);
  if (!name) return std::nullopt;
  std::string extension = name->extension().native();
  // A size of 1 is a lone dot, as in "a.", and counts as no extension. "a.tar.gz" gives "gz"
  // without its dot.
  if (extension.size() <= 1 || !is_valid_utf8(extension)) return std::nullopt;
  return extension.substr(1);
}

}  // namespace brelin
