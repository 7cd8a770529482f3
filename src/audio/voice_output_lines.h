// Reading the voice program's output streams line by line into the report (internal to src/audio).
//
// A line is the text before LF, without a CR directly before the LF; a last line without LF counts. Each
// line is appended to the report with one LF as soon as it is complete. A line longer than kMaxHeldLine is
// written in pieces as it comes, so memory stays bounded however the program writes; such a line is never
// looked at (no protocol line is that long).
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "audio/audio_generation.h"
#include "common/result.h"
#include "platform/file_system.h"

namespace brelin {

inline constexpr std::size_t kMaxHeldLine = 64 * 1024;

// Reads `pipe` to its end through an 8192-byte buffer, writing every line to `report` and handing each
// line that fitted in kMaxHeldLine to `on_line`. Errors: Stream (a read or report write failed),
// InvalidUtf8 (a line that is not UTF-8 is not written).
[[nodiscard]] Result<void, AudioGenerationError> copy_lines_to_report(
    FileHandle& pipe, FileHandle& report, FileSystem& fs,
    const std::function<void(std::string_view)>& on_line);

}  // namespace brelin
