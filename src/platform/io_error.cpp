/*
 * Sorts raw errno values into a few kinds that callers can branch on and pairs each with the
 * system's own message. io_error_from_errno joins the two halves; a write that accepted no bytes
 * has no errno, so its error is built from fixed text.
 */
#include "platform/io_error.h"

#include <cerrno>
#include <cstring>

namespace brelin {

IoErrorKind io_error_kind_from_errno(int error_number) {
  switch (error_number) {
    case ENOENT:
      return IoErrorKind::NotFound;
    case EACCES:
    case EPERM:
    // A read-only file system counts as refused permission, the same kind as EACCES.
    case EROFS:
      return IoErrorKind::PermissionDenied;
    case EEXIST:
      return IoErrorKind::AlreadyExists;
    case EINVAL:
    case ENAMETOOLONG:
      return IoErrorKind::InvalidInput;
    case EINTR:
      return IoErrorKind::Interrupted;
    case ENOTDIR:
      return IoErrorKind::NotADirectory;
    case EISDIR:
      return IoErrorKind::IsADirectory;
    case ENOTEMPTY:
      return IoErrorKind::DirectoryNotEmpty;
    case ENOSPC:
    case EDQUOT:
      return IoErrorKind::StorageFull;
    default:
      return IoErrorKind::Other;
  }
}

std::string errno_description(int error_number) {
  // The returned std::string copies the text before this buffer goes out of scope.
  char buffer[256];
  // The GNU strerror_r may return a static string instead of filling the buffer.
  return strerror_r(error_number, buffer, sizeof buffer);
}

std::string os_error_text(int error_number) {
  return errno_description(error_number) + " (os error " + std::to_string(error_number) + ")";
}

IoError io_error_from_errno(int error_number) {
  return IoError{io_error_kind_from_errno(error_number), os_error_text(error_number)};
}

IoError write_zero_error() { return IoError{IoErrorKind::WriteZero, "failed to write whole buffer"}; }

}  // namespace brelin
