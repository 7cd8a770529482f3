/*
 * Wraps POSIX file calls so that a failure comes back as an IoError built from errno. A descriptor
 * belongs to a FileHandle from the moment it is opened, so an early return closes it. Whole-file
 * reads share one bounded reader, which first makes sure on the open descriptor that it has a
 * regular file. The free functions at the end either build on the FileSystem interface, so a test
 * double passed to them takes effect, or go straight to the system.
 */
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <system_error>

#include "common/text.h"

namespace brelin {

FileHandle::~FileHandle() {
  // Descriptor 0 is valid, so only a negative value means empty. A moved-from handle holds -1 and
  // closes nothing.
  if (fd_ >= 0) ::close(fd_);
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  // Without this test, a self-move would close the descriptor and then keep its dead number, which
  // a later open could reuse.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

namespace {

// Call it right after the failing call, before anything else can change errno. In a return
// statement it runs before local handles are destroyed, so their close cannot alter the reported
// error.
Err<IoError> last_os_error() { return Err{io_error_from_errno(errno)}; }

Result<FileHandle, IoError> open_file(const std::filesystem::path& path, int flags) {
  int fd;
  do {
    // The mode counts only when O_CREAT is among the flags. O_CLOEXEC is set within the open
    // itself, so a program started by another thread at that moment cannot inherit the descriptor.
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return last_os_error();
  return FileHandle(fd);
}

IoError not_a_regular_file() { return IoError{IoErrorKind::InvalidData, "not a regular file"}; }

// Opens a file only when it is a regular one, checked on the opened descriptor. The open itself never
// blocks, so a pipe or a device under the name cannot hold the caller; the descriptor then blocks as usual.
// `flags` are the access mode and options (O_NOFOLLOW to refuse a link).
Result<FileHandle, IoError> open_regular_file(const std::filesystem::path& path, int flags,
                                              struct stat& info) {
  auto file = open_file(path, O_NONBLOCK | O_NOCTTY | flags);
  if (!file) return file;
  // Asking the descriptor, not the path, means that the file checked is the file used, even if the
  // name is replaced meanwhile.
  if (::fstat(file->fd(), &info) != 0) return last_os_error();
  if (!S_ISREG(info.st_mode)) return Err{not_a_regular_file()};
  // Only O_NONBLOCK is cleared; writing back the other status flags as read keeps O_APPEND for
  // open_for_appending.
  const int status = ::fcntl(file->fd(), F_GETFL);
  if (status < 0 || ::fcntl(file->fd(), F_SETFL, status & ~O_NONBLOCK) != 0) return last_os_error();
  return file;
}

IoError too_large() { return IoError{IoErrorKind::InvalidData, "file is too large"}; }

// The one reader of whole files: a regular file of at most `max_bytes`, read into one allocation sized by
// its length (the file may still grow or shrink while it is read; the kernel's own files announce no size).
Result<RegularFileContent, IoError> read_regular_file(const std::filesystem::path& path, int flags,
                                                      std::size_t max_bytes) {
  struct stat info {};
  auto file = open_regular_file(path, O_RDONLY | flags, info);
  if (!file) return Err{file.error()};
  // Refuses by the announced length before allocating, so a huge file costs no memory. The cast
  // follows the sign test because a negative size would turn into a huge number.
  if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > max_bytes) return Err{too_large()};
  RegularFileContent content{
      std::string(static_cast<std::size_t>(info.st_size), '\0'),
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
  // Counts the bytes really read; the buffer's size is only the room available. A 10-byte file
  // gets 11 bytes of room: one read fills 10, the next returns 0, and the string is cut back to
  // 10.
  std::size_t filled = 0;
  // The file may have grown since: one byte more than allowed shows that.
  content.bytes.resize(content.bytes.size() + 1);
  for (;;) {
    // A full buffer must grow before the next read, since a read of zero bytes returns 0 and would
    // pass for the end of the file. With a limit of 10000, a file announcing size 0 gets room for
    // 1, then 4096, 8192 and at last 10001 bytes; filling the last proves it too large.
    if (filled == content.bytes.size()) {
      if (filled > max_bytes) return Err{too_large()};
      content.bytes.resize(std::min(max_bytes + 1, std::max<std::size_t>(filled * 2, 4096)));
    }
    ssize_t count = ::read(file->fd(), content.bytes.data() + filled, content.bytes.size() - filled);
    if (count < 0) {
      if (errno == EINTR) continue;
      return last_os_error();
    }
    if (count == 0) break;
    filled += static_cast<std::size_t>(count);
  }
  if (filled > max_bytes) return Err{too_large()};
  content.bytes.resize(filled);
  return content;
}

// Lets a unique_ptr close the folder stream on every return path. The pointer skips its deleter
// when null, so a failed opendir leads to no closedir.
struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

class PosixFileSystem final : public FileSystem {
 public:
  Result<FileHandle, IoError> create_new_file(const std::filesystem::path& path) override {
    return open_file(path, O_WRONLY | O_CREAT | O_EXCL);
  }

  Result<FileHandle, IoError> open_for_reading(const std::filesystem::path& path) override {
    struct stat info {};
    return open_regular_file(path, O_RDONLY, info);
  }

  Result<FileHandle, IoError> open_for_appending(const std::filesystem::path& path) override {
    struct stat info {};
    return open_regular_file(path, O_WRONLY | O_CREAT | O_APPEND, info);
  }

  Result<FileHandle, IoError> open_folder(const std::filesystem::path& path) override {
    return open_file(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  }

  Result<std::size_t, IoError> write_some(FileHandle& file, std::string_view bytes) override {
    // Neither a short write nor an interruption is repeated here; write_all does both, so a caller
    // using this directly must handle them.
    ssize_t written = ::write(file.fd(), bytes.data(), bytes.size());
    if (written < 0) return last_os_error();
    return static_cast<std::size_t>(written);
  }

  Result<std::size_t, IoError> read_some(FileHandle& file, std::span<char> buffer) override {
    ssize_t count;
    do {
      count = ::read(file.fd(), buffer.data(), buffer.size());
    } while (count < 0 && errno == EINTR);
    if (count < 0) return last_os_error();
    return static_cast<std::size_t>(count);
  }

  Result<void, IoError> sync(FileHandle& file) override {
    if (::fsync(file.fd()) != 0) return last_os_error();
    return Ok{};
  }

  Result<void, IoError> sync_file_system(FileHandle& file) override {
    if (::syncfs(file.fd()) != 0) return last_os_error();
    return Ok{};
  }

  Result<void, IoError> rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return last_os_error();
    return Ok{};
  }

  Result<void, IoError> sync_folder(const std::filesystem::path& folder) override {
    // An empty folder, as parent_path gives for a bare file name, stands for the current one. A
    // read-only descriptor is enough for fsync. Unlike open_folder, this follows a link.
    auto opened = open_file(folder.empty() ? std::filesystem::path(".") : folder, O_RDONLY | O_DIRECTORY);
    if (!opened) return fail(std::move(opened).error());
    return sync(*opened);
  }

  Result<void, IoError> remove_file(const std::filesystem::path& path) override {
    if (::unlink(path.c_str()) != 0) return last_os_error();
    return Ok{};
  }

  Result<void, IoError> remove_tree(const std::filesystem::path& folder) override {
    std::error_code error;
    // The error_code overload reports failures without a filesystem_error exception. A folder that
    // is already gone counts as success.
    std::filesystem::remove_all(folder, error);
    if (error) return Err{io_error_from_errno(error.value())};
    return Ok{};
  }

  Result<void, IoError> create_folders(const std::filesystem::path& folder) override {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return Err{io_error_from_errno(error.value())};
    return Ok{};
  }

  Result<FileKind, IoError> file_kind(const std::filesystem::path& path, FollowLinks follow) override {
    struct stat info {};
    int status = follow == FollowLinks::Yes ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
    if (status != 0) {
      // Only ENOENT means missing. A path that runs through a regular file fails with ENOTDIR and
      // is returned as an error.
      if (errno == ENOENT) return FileKind::Missing;
      return last_os_error();
    }
    return kind_of_mode(info.st_mode);
  }

  Result<std::vector<std::filesystem::path>, IoError> list_folder(
      const std::filesystem::path& folder) override {
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) return last_os_error();
    std::vector<std::filesystem::path> names;
    for (;;) {
      // readdir returns null both at the end and on failure, and leaves errno alone at the end.
      // Clearing it before each call tells the two apart.
      errno = 0;
      const dirent* entry = ::readdir(dir.get());
      if (entry == nullptr) {
        if (errno != 0) return last_os_error();
        return names;
      }
      std::string_view name = entry->d_name;
      // The name is copied into its own path, because the next readdir may overwrite the entry.
      // Names are not joined to the folder.
      if (name != "." && name != "..") names.emplace_back(name);
    }
  }

  Result<std::string, IoError> read_whole_file(const std::filesystem::path& path,
                                               std::size_t max_bytes) override {
    return read_file_at_most(path, max_bytes);
  }

  Result<std::optional<char>, IoError> last_byte(const std::filesystem::path& path) override {
    struct stat info {};
    auto file = open_regular_file(path, O_RDONLY, info);
    if (!file) return fail(std::move(file).error());
    // An empty file has no last byte, and the offset below would be -1, which pread rejects.
    if (info.st_size <= 0) return std::optional<char>();
    char byte = 0;
    ssize_t count;
    do {
      // For a 5-byte file this reads offset 4. If the file has shrunk since fstat, pread returns 0
      // and the result is none, as for an empty file.
      count = ::pread(file->fd(), &byte, 1, info.st_size - 1);
    } while (count < 0 && errno == EINTR);
    if (count < 0) return last_os_error();
    if (count == 0) return std::optional<char>();
    return std::optional<char>(byte);
  }
};

}  // namespace

// SymbolicLink can only come from a mode obtained by lstat, since stat looks through links. Pipes,
// sockets and devices are Other.
FileKind kind_of_mode(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISDIR(mode)) return FileKind::Folder;
  if (S_ISLNK(mode)) return FileKind::SymbolicLink;
  return FileKind::Other;
}

FileSystem& system_file_system() {
  // Built on the first call, which the language makes thread-safe, so code running during static
  // initialisation can use it too.
  static PosixFileSystem instance;
  return instance;
}

Result<void, IoError> write_all(FileSystem& fs, FileHandle& file, std::string_view bytes) {
  // Empty input succeeds without a write. Of 10 bytes, a write taking 4 leaves the last 6 for the
  // next round. On failure the bytes already written stay in the file, and nothing is synced here.
  while (!bytes.empty()) {
    auto written = fs.write_some(file, bytes);
    if (!written) {
      if (written.error().kind == IoErrorKind::Interrupted) continue;
      return fail(std::move(written).error());
    }
    // A write that takes nothing would leave the remainder unchanged and could repeat this loop
    // forever.
    if (*written == 0) return Err{write_zero_error()};
    bytes.remove_prefix(*written);
  }
  return Ok{};
}

Result<std::string, IoError> read_file_at_most(const std::filesystem::path& path, std::size_t max_bytes) {
  auto content = read_regular_file(path, 0, max_bytes);
  if (!content) return Err{std::move(content).error()};
  return std::move(content->bytes);
}

Result<RegularFileContent, IoError> read_regular_file_at_most(const std::filesystem::path& path,
                                                              std::size_t max_bytes) {
  // O_NOFOLLOW refuses a link only as the last part of the path; links among the parent folders
  // are still followed.
  return read_regular_file(path, O_NOFOLLOW, max_bytes);
}

Result<FileHandle, IoError> duplicate_handle(const FileHandle& file) {
  // Each handle closes its own descriptor, so either may go first. An empty handle fails with the
  // bad-descriptor error.
  const int fd = ::fcntl(file.fd(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return last_os_error();
  return FileHandle(fd);
}

Result<bool, IoError> path_exists(FileSystem& fs, const std::filesystem::path& path) {
  // Links are followed, so a dangling link counts as not existing, although create_new_file would
  // still find its name taken.
  auto kind = fs.file_kind(path, FollowLinks::Yes);
  if (!kind) return fail(std::move(kind).error());
  return *kind != FileKind::Missing;
}

Result<std::string, IoError> read_whole_utf8_file(FileSystem& fs, const std::filesystem::path& path,
                                                  std::size_t max_bytes) {
  auto bytes = fs.read_whole_file(path, max_bytes);
  if (!bytes) return Err{std::move(bytes).error()};
  // Checked once the whole content is in memory, so a character split between two reads cannot be
  // mistaken for invalid text.
  if (!is_valid_utf8(*bytes))
    return Err{IoError{IoErrorKind::InvalidData, "stream did not contain valid UTF-8"}};
  return std::move(*bytes);
}

}  // namespace brelin
