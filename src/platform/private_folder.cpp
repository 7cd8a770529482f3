/*
 * Provides a folder for this user alone and adds files to it without replacing one. The folder is
 * created first and then checked, whether new or already there. A file is written and flushed
 * under a temporary name, given its final name by a hard link, and then its temporary name is
 * unlinked whatever the outcome.
 */
#include "platform/private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/file_ops.h"
#include "platform/file_system.h"
#include "platform/program_location.h"

namespace brelin {
namespace {

// Must run straight after the failing call, since a later system call may change errno.
Err<IoError> errno_error() { return Err{io_error_from_errno(errno)}; }

IoError not_private_error() {
  return IoError{IoErrorKind::PermissionDenied, "private folder is not a folder owned by this user"};
}

Result<void, IoError> check_private_folder(const std::filesystem::path& folder) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) return errno_error();
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return Err{not_private_error()};
  // The mask includes the setuid, setgid and sticky bits, so 0755 and 02700 are both reset to
  // 0700.
  if ((info.st_mode & 07777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) return errno_error();
  return Ok{};
}

Result<std::filesystem::path, IoError> create_temporary(const std::filesystem::path& path, FileHandle& file) {
  for (int attempt = 0;; ++attempt) {
    std::filesystem::path candidate = temporary_file_path(path, current_process_id(), attempt);
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      file = FileHandle(fd);
      return candidate;
    }
    // A taken name or an interrupted open moves on to the next attempt number; after 1000 tries, 0
    // to 999, the last errno is returned.
    if ((errno != EEXIST && errno != EINTR) || attempt >= 999) return errno_error();
  }
}

Result<void, IoError> write_and_flush(FileHandle& file, std::string_view bytes) {
  if (auto written = write_all(system_file_system(), file, bytes); !written) return written;
  if (::fsync(file.fd()) != 0) return errno_error();
  return Ok{};
}

}  // namespace

std::filesystem::path private_user_folder_path(const Environment& environment) {
  if (auto runtime = environment.variable("XDG_RUNTIME_DIR"); runtime && !runtime->empty()) {
    std::filesystem::path folder(*runtime);
    if (folder.is_absolute()) return folder / "brelin";
  }
  return std::filesystem::path("/tmp") / ("brelin-" + std::to_string(::geteuid()));
}

Result<std::filesystem::path, IoError> ensure_private_user_folder(const Environment& environment) {
  std::filesystem::path folder = private_user_folder_path(environment);
  // Calling mkdir without looking first lets two processes start at once: the later one gets
  // EEXIST and goes on to the check.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errno_error();
  if (auto checked = check_private_folder(folder); !checked) return fail(std::move(checked).error());
  return folder;
}

Result<bool, IoError> write_file_without_replacing(const std::filesystem::path& path,
                                                   std::string_view bytes) {
  FileHandle file;
  auto temporary = create_temporary(path, file);
  if (!temporary) return fail(std::move(temporary).error());
  auto written = write_and_flush(file, bytes);
  bool created = false;
  if (written) {
    if (::link(temporary->c_str(), path.c_str()) == 0) {
      created = true;
    } else if (errno != EEXIST) {
      // The failure is stored rather than returned here, so the unlink below still runs; errno is
      // read before that call can change it.
      written = errno_error();
    }
  }
  ::unlink(temporary->c_str());
  if (!written) return fail(std::move(written).error());
  return created;
}

}  // namespace brelin
