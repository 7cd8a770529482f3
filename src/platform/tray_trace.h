// The tray trace: an optional log of the notification-area mode for diagnosing it on a user's desktop. Each
// step appends "{unix seconds}\t{message}\n" to the file named by BRELIN_TRAY_TRACE; nothing is written when
// the variable is unset, not UTF-8, empty or blank.
//
// Only fixed texts can be traced: a TrayTraceMessage is made from a string literal at compile time, so no
// path, deck text or other user data can reach the file.
//
// Never fails: a file that cannot be opened or written is skipped silently. Threads: any thread; the
// environment and the file are read at every call.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/locale.h"

namespace brelin {

class TrayTraceMessage {
 public:
  template <std::size_t N>
  consteval TrayTraceMessage(const char (&text)[N]) : text_(text, N - 1) {}  // NOLINT: implicit on purpose
  std::string_view text() const { return text_; }

 private:
  std::string_view text_;
};

// Appends one line for `message` to the file BRELIN_TRAY_TRACE names (its value untrimmed), with the
// clock's whole seconds (0 before 1970).
void tray_trace(TrayTraceMessage message, const Environment& environment = system_environment(),
                const Clock& clock = system_wall_clock(), FileSystem& files = system_file_system());

}  // namespace brelin
