// One running program per program folder.
//
// Every instance rewrites whole files (the deck, its backups' index) from its own memory, so two of them on
// one program folder would undo each other's changes. The start therefore takes an advisory lock on
// "brelin.lock" in the program folder and keeps it while it runs; the system drops it when the process ends
// in any way, a crash included, so a stale lock never blocks a start.
#pragma once

#include <filesystem>
#include <string>
#include <utility>

#include "common/result.h"
#include "platform/file_system.h"
#include "platform/io_error.h"

namespace brelin {

// The lock's file name inside the program folder. The file is never removed: removing it would let a new
// start lock a fresh file while the running one still holds the old one.
inline constexpr const char* kProgramFolderLockFileName = "brelin.lock";

// A held lock, released when it goes away (or one that holds nothing, default constructed). Move-only.
class ProgramFolderLock {
 public:
  ProgramFolderLock() = default;
  explicit ProgramFolderLock(FileHandle file) : file_(std::move(file)) {}

  bool is_held() const { return file_.is_open(); }

 private:
  FileHandle file_;
};

struct ProgramFolderLockError {
  enum class Kind {
    HeldElsewhere,  // another open of the lock file holds it: another program instance
    CouldNotLock,   // the file could not be opened or locked
  };
  Kind kind;
  std::filesystem::path path;  // the lock file
  IoError cause;
};

// "another process holds the lock <path>" or "could not lock <path>: <cause>".
std::string program_folder_lock_error_text(const ProgramFolderLockError& error);

// Takes the lock of `folder` without waiting. The lock file is created when missing and is never inherited
// by child processes. Errors: HeldElsewhere when it is held (also by another lock of this process), else
// CouldNotLock with the errno. Any thread may call it.
[[nodiscard]] Result<ProgramFolderLock, ProgramFolderLockError> lock_program_folder(
    const std::filesystem::path& folder);

}  // namespace brelin
