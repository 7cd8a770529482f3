// The file-system calls that can fail, behind one thin interface.
//
// Production code uses `system_file_system()`; tests wrap it to make one chosen call fail, so failure
// paths are tested without root tricks. Every call reports errno as an IoError and never throws.
// Paths are native bytes; nothing here converts them to text.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "platform/io_error.h"

namespace brelin {

// An open file descriptor, closed when the handle goes away. Move-only.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle();
  FileHandle(FileHandle&& other) noexcept : fd_(other.release()) {}
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  int fd() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

// What a path names. `Missing` also covers a dangling symbolic link when links are followed.
enum class FileKind { Missing, Regular, Folder, SymbolicLink, Other };

// The kind a stat's st_mode tells (never Missing).
FileKind kind_of_mode(mode_t mode);

enum class FollowLinks { Yes, No };

// The calls themselves. Implementations keep no state between calls unless they are test doubles; the
// system one may be used from any thread.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Creates a file that must not exist yet (exclusive creation, write access, mode 0666 before umask).
  // Fails with AlreadyExists when any file of that name exists, a dangling link included.
  [[nodiscard]] virtual Result<FileHandle, IoError> create_new_file(const std::filesystem::path& path) = 0;
  // Opens a regular file (following links) for reading; anything else fails with InvalidData "not a regular
  // file", without waiting on a pipe or a device.
  [[nodiscard]] virtual Result<FileHandle, IoError> open_for_reading(const std::filesystem::path& path) = 0;
  // Opens a regular file (following links) for appending, creating it when missing; anything else fails as
  // open_for_reading does.
  [[nodiscard]] virtual Result<FileHandle, IoError> open_for_appending(const std::filesystem::path& path) = 0;
  // Opens a folder (no link followed), for sync_file_system; anything else fails.
  [[nodiscard]] virtual Result<FileHandle, IoError> open_folder(const std::filesystem::path& path) = 0;

  // One write call: the number of bytes taken (0 is possible). An interrupted call fails with Interrupted.
  [[nodiscard]] virtual Result<std::size_t, IoError> write_some(FileHandle& file, std::string_view bytes) = 0;
  // One read call: the number of bytes read, 0 at the end of the file.
  [[nodiscard]] virtual Result<std::size_t, IoError> read_some(FileHandle& file, std::span<char> buffer) = 0;
  // Flushes the file's data and metadata to the storage device.
  [[nodiscard]] virtual Result<void, IoError> sync(FileHandle& file) = 0;

  // Flushes every file and folder of the file system that `file` lies on to the storage device: one call
  // where many files were written, in place of a sync of each. A failed write-back of any file there since
  // `file` was opened is reported (open the handle before writing the files it is to cover).
  [[nodiscard]] virtual Result<void, IoError> sync_file_system(FileHandle& file) = 0;
  // Renames, replacing a file of the target name. Does not sync anything.
  [[nodiscard]] virtual Result<void, IoError> rename(const std::filesystem::path& from,
                                                     const std::filesystem::path& to) = 0;
  // Flushes a folder's entries to the storage device, so that a rename in it survives a crash.
  [[nodiscard]] virtual Result<void, IoError> sync_folder(const std::filesystem::path& folder) = 0;
  // Removes a file or a symbolic link (never a folder).
  [[nodiscard]] virtual Result<void, IoError> remove_file(const std::filesystem::path& path) = 0;
  // Removes a folder with everything in it; symbolic links inside are removed, never followed.
  [[nodiscard]] virtual Result<void, IoError> remove_tree(const std::filesystem::path& folder) = 0;
  // Creates a folder and its missing ancestors; an existing folder is success.
  [[nodiscard]] virtual Result<void, IoError> create_folders(const std::filesystem::path& folder) = 0;

  // What the path names; Missing (not an error) when nothing is there.
  [[nodiscard]] virtual Result<FileKind, IoError> file_kind(const std::filesystem::path& path,
                                                            FollowLinks follow) = 0;
  // The names of a folder's entries ("." and ".." left out), in no particular order.
  [[nodiscard]] virtual Result<std::vector<std::filesystem::path>, IoError> list_folder(
      const std::filesystem::path& folder) = 0;
  // The whole content of a regular file (following links) at most `max_bytes` long, as read_file_at_most.
  [[nodiscard]] virtual Result<std::string, IoError> read_whole_file(const std::filesystem::path& path,
                                                                     std::size_t max_bytes) = 0;
  // The last byte of a regular file, or none when it is empty; NotFound when the file is missing,
  // InvalidData "not a regular file" for anything else. Reads one byte, however long the file is.
  [[nodiscard]] virtual Result<std::optional<char>, IoError> last_byte(const std::filesystem::path& path) = 0;
};

// The real file system. The object is stateless and lives for the whole program.
FileSystem& system_file_system();

// Writes every byte: repeats interrupted and partial writes; a write that takes no byte fails with
// write_zero_error().
[[nodiscard]] Result<void, IoError> write_all(FileSystem& fs, FileHandle& file, std::string_view bytes);

// The whole content of the regular file at `path` (a link followed) when it is at most `max_bytes` long,
// read without the FileSystem object (so a thread that may outlive static objects can use it). Every whole
// file the program reads comes through here: a pipe or a device is never waited on, so a file of any kind put
// under a name the program reads can neither hold the reader nor fill its memory.
// Errors: the open or read errno, InvalidData "not a regular file", InvalidData "file is too large".
[[nodiscard]] Result<std::string, IoError> read_file_at_most(const std::filesystem::path& path,
                                                             std::size_t max_bytes);

// A regular file's content and the time of its last change.
struct RegularFileContent {
  std::string bytes;
  std::int64_t modified_ns = 0;  // nanoseconds since the Unix epoch
};

// The same with the time of the file's last change, and a symbolic link not followed (the system's "too many
// levels of symbolic links").
[[nodiscard]] Result<RegularFileContent, IoError> read_regular_file_at_most(const std::filesystem::path& path,
                                                                            std::size_t max_bytes);

// A second handle of the same open file, sharing its position (close-on-exec). Errors: the dup errno.
[[nodiscard]] Result<FileHandle, IoError> duplicate_handle(const FileHandle& file);

// True when something (following links) exists at the path; errors other than "not there" are returned.
[[nodiscard]] Result<bool, IoError> path_exists(FileSystem& fs, const std::filesystem::path& path);

// The whole content of a file that must be UTF-8 text. Errors: those of read_whole_file, and InvalidData
// "stream did not contain valid UTF-8".
[[nodiscard]] Result<std::string, IoError> read_whole_utf8_file(FileSystem& fs,
                                                                const std::filesystem::path& path,
                                                                std::size_t max_bytes);

}  // namespace brelin
