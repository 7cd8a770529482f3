// The one place where errno values become this program's I/O error values.
#pragma once

#include <string>

namespace brelin {

// What kind of I/O failure happened; callers branch on it (above all on AlreadyExists and NotFound).
enum class IoErrorKind {
  NotFound,
  PermissionDenied,
  AlreadyExists,
  InvalidInput,
  InvalidData,
  WriteZero,
  Interrupted,
  NotADirectory,
  IsADirectory,
  DirectoryNotEmpty,
  StorageFull,
  Other,
};

// An I/O failure without context: its kind and the text shown for it.
struct IoError {
  IoErrorKind kind;
  std::string text;
};

// The kind that an errno value stands for; unknown values are Other.
IoErrorKind io_error_kind_from_errno(int error_number);

// The system's message for an errno value, for example "No such file or directory".
std::string errno_description(int error_number);

// The system's message for an errno value followed by " (os error N)", for example
// "No such file or directory (os error 2)".
std::string os_error_text(int error_number);

// Kind and text of an errno value. Any thread may call it.
IoError io_error_from_errno(int error_number);

// The failure of a write that accepted no byte: "failed to write whole buffer", kind WriteZero.
IoError write_zero_error();

}  // namespace brelin
