#include "platform/tray_trace.h"

#include <string>

#include "common/text.h"

namespace brelin {

void tray_trace(TrayTraceMessage message, const Environment& environment, const Clock& clock,
                FileSystem& files) {
  const std::optional<std::string> path = environment.variable("BRELIN_TRAY_TRACE");
  if (!path || !is_valid_utf8(*path) || is_blank(*path)) return;
  std::string line = std::to_string(unix_seconds_or_zero(clock));
  line += '\t';
  line += message.text();
  line += '\n';
  auto file = files.open_for_appending(*path);
  if (!file) return;
  // One write of the whole line: O_APPEND keeps it in one piece; a short or failed write is dropped.
  (void)files.write_some(*file, line);
}

}  // namespace brelin
