#include "platform/program_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "platform/file_ops.h"

namespace brelin {

std::string program_folder_lock_error_text(const ProgramFolderLockError& error) {
  if (error.kind == ProgramFolderLockError::Kind::HeldElsewhere) {
    return "another process holds the lock " + path_display_text(error.path);
  }
  return "could not lock " + path_display_text(error.path) + ": " + error.cause.text;
}

Result<ProgramFolderLock, ProgramFolderLockError> lock_program_folder(const std::filesystem::path& folder) {
  const std::filesystem::path path = folder / kProgramFolderLockFileName;
  FileHandle file(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!file.is_open()) {
    return Err{
        ProgramFolderLockError{ProgramFolderLockError::Kind::CouldNotLock, path, io_error_from_errno(errno)}};
  }
  while (::flock(file.fd(), LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EINTR) continue;
    const auto kind = error == EWOULDBLOCK ? ProgramFolderLockError::Kind::HeldElsewhere
                                           : ProgramFolderLockError::Kind::CouldNotLock;
    return Err{ProgramFolderLockError{kind, path, io_error_from_errno(error)}};
  }
  return ProgramFolderLock(std::move(file));
}

}  // namespace brelin
