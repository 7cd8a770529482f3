// One running program per program folder.
//
// Every instance rewrites whole files (the deck, its backups' index) from its own memory, so two of them on
// one program folder would undo each other's changes. The start therefore takes an advisory lock on
// "brelin.lock" in the program folder and keeps it while it runs; the system drops it when the process ends
// in any way, a crash included, so a stale lock never blocks a start.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "common/result.h"
#include "platform/file_system.h"
#include "platform/io_error.h"

namespace brelin {

// The lock's file name inside the program folder. The file is never removed: removing it would let a new
// start lock a fresh file while the running one still holds the old one.
inline constexpr const char* kProgramFolderLockFileName = "brelin.lock";

struct ProgramFolderLockError {
  enum class Kind {
    HeldElsewhere,  // another open of the lock file holds it: another program instance
    NotAFile,       // the lock file's name is taken by a folder, a symbolic link or a special file
    CouldNotLock,   // the file could not be opened or locked
  };
  Kind kind;
  std::filesystem::path path;  // the lock file
  IoError cause;
  FileKind found = FileKind::Regular;  // NotAFile: what has the name
};

// A held lock, released when it goes away, or one that holds nothing and says why. Move-only.
class ProgramFolderLock {
 public:
  ProgramFolderLock() = default;
  explicit ProgramFolderLock(FileHandle file) : file_(std::move(file)) {}
  explicit ProgramFolderLock(ProgramFolderLockError why_not_held) : why_not_held_(std::move(why_not_held)) {}

  bool is_held() const { return file_.is_open(); }
  // Why no lock is held; none while one is.
  const std::optional<ProgramFolderLockError>& why_not_held() const { return why_not_held_; }

 private:
  FileHandle file_;
  std::optional<ProgramFolderLockError> why_not_held_;
};

// "another process holds the lock <path>", "<path> is a folder, not a lock file" (or "is a symbolic link,
// not a lock file", "is not a regular file") or "could not lock <path>: <cause>".
std::string program_folder_lock_error_text(const ProgramFolderLockError& error);

// Takes the lock of `folder` without waiting. The lock file is created when missing and is never inherited
// by child processes; one this process may not write is opened for reading, which serves the lock as well.
// A symbolic link of that name is never followed. Errors: HeldElsewhere when it is held (also by another
// lock of this process); NotAFile when a folder, a link or a special file has the name; else CouldNotLock
// with the errno of the open (of the open for writing when neither open works) or of the lock. Any thread
// may call it.
[[nodiscard]] Result<ProgramFolderLock, ProgramFolderLockError> lock_program_folder(
    const std::filesystem::path& folder);

// Takes the lock file at `path` as lock_program_folder takes its own, waiting at most `patience` while
// another open of it holds the lock. The handle holds the lock until it is closed. Errors: as
// lock_program_folder's, HeldElsewhere once the wait is over. Any thread may call it.
[[nodiscard]] Result<FileHandle, ProgramFolderLockError> lock_file_within(const std::filesystem::path& path,
                                                                          std::chrono::milliseconds patience);

}  // namespace brelin
