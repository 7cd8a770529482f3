// The single-line rule for text fields of records read from files and servers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace brelin {

// A text field was refused: empty when required, or holding a line break.
struct SingleLineRefusal {
  std::string field;
};

// The single-line rule: none stays none; otherwise the text trimmed of Unicode white space, none when that
// leaves nothing, and the refusal (naming `field`) when the trimmed text holds CR or LF anywhere.
[[nodiscard]] Result<std::optional<std::string>, SingleLineRefusal> optional_single_line_field(
    std::string_view field, std::optional<std::string> text);

// The same rule, giving none where the rule refuses. Never fails.
std::optional<std::string> trimmed_single_line_text(const std::optional<std::string>& text);
std::optional<std::string> into_trimmed_single_line(std::optional<std::string> text);

}  // namespace brelin
