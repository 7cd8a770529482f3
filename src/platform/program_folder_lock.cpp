#include "platform/program_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <thread>

#include "platform/file_ops.h"

namespace brelin {
namespace {

using Kind = ProgramFolderLockError::Kind;

ProgramFolderLockError lock_error(Kind kind, const std::filesystem::path& path, int error_number) {
  return ProgramFolderLockError{kind, path, io_error_from_errno(error_number), FileKind::Regular};
}

ProgramFolderLockError not_a_file(const std::filesystem::path& path, FileKind found) {
  return ProgramFolderLockError{Kind::NotAFile, path, IoError{IoErrorKind::InvalidInput, {}}, found};
}

// What has the lock file's name, the name itself and never what a link points to; Missing when nothing
// has it or it cannot be looked at (the open then tells why).
FileKind kind_at(const std::filesystem::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return FileKind::Missing;
  return kind_of_mode(status.st_mode);
}

// Opens the lock file, made when missing: for writing where that is allowed, else for reading, since
// flock needs no write access (a lock file left by another account, or on a read-only folder, still
// serves). Never through a link: the file it names may be another program's, whose own locks this one
// must not take. Never blocking: a named pipe of that name must not hold up the start.
Result<FileHandle, ProgramFolderLockError> open_lock_file(const std::filesystem::path& path) {
  constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
  if (const FileKind found = kind_at(path); found != FileKind::Missing && found != FileKind::Regular) {
    return Err{not_a_file(path, found)};
  }
  FileHandle file(::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0600));
  if (file.is_open()) return file;
  const int write_error = errno;
  if (write_error == ELOOP) return Err{not_a_file(path, FileKind::SymbolicLink)};
  if (write_error == EISDIR) return Err{not_a_file(path, FileKind::Folder)};
  FileHandle read_only(::open(path.c_str(), O_RDONLY | kFlags));
  if (read_only.is_open()) return read_only;
  return Err{lock_error(Kind::CouldNotLock, path, write_error)};
}

}  // namespace

std::string program_folder_lock_error_text(const ProgramFolderLockError& error) {
  const std::string path = path_display_text(error.path);
  switch (error.kind) {
    case Kind::HeldElsewhere:
      return "another process holds the lock " + path;
    case Kind::NotAFile:
      break;
    case Kind::CouldNotLock:
      return "could not lock " + path + ": " + error.cause.text;
  }
  switch (error.found) {
    case FileKind::Folder:
      return path + " is a folder, not a lock file";
    case FileKind::SymbolicLink:
      return path + " is a symbolic link, not a lock file";
    default:
      return path + " is not a regular file";
  }
}

Result<ProgramFolderLock, ProgramFolderLockError> lock_program_folder(const std::filesystem::path& folder) {
  auto file = lock_file_within(folder / kProgramFolderLockFileName, std::chrono::milliseconds(0));
  if (!file) return fail(std::move(file).error());
  return ProgramFolderLock(std::move(*file));
}

Result<FileHandle, ProgramFolderLockError> lock_file_within(const std::filesystem::path& path,
                                                            std::chrono::milliseconds patience) {
  auto file = open_lock_file(path);
  if (!file) return fail(std::move(file).error());
  // The name may have changed hands between the look and the open.
  struct stat status {};
  if (::fstat(file->fd(), &status) == 0 && !S_ISREG(status.st_mode)) {
    return Err{not_a_file(path, kind_of_mode(status.st_mode))};
  }
  // A blocking flock could wait for good on a process that hangs; polling bounds the wait.
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (::flock(file->fd(), LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EINTR) continue;
    if (error != EWOULDBLOCK) return Err{lock_error(Kind::CouldNotLock, path, error)};
    if (std::chrono::steady_clock::now() >= deadline)
      return Err{lock_error(Kind::HeldElsewhere, path, error)};
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::move(*file);
}

}  // namespace brelin
