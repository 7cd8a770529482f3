/*
 * Applies one order of checks to an optional text, with missing or blank giving none and a line
 * break inside the trimmed text giving an error in one function and none in the others.
 */
#include "common/single_line_text.h"

#include "common/text.h"

namespace brelin {

Result<std::optional<std::string>, SingleLineRefusal> optional_single_line_field(
    std::string_view field, std::optional<std::string> text) {
  if (!text) return std::optional<std::string>{};
  const std::string_view trimmed = trim_white_space(*text);
  if (trimmed.empty()) return std::optional<std::string>{};
  // Tested after trimming, so "Forest\n" passes as "Forest" while "a\nb" is refused.
  if (has_line_break(trimmed)) return Err{SingleLineRefusal{std::string(field)}};
  // Copied, because the view points into a parameter that ends with this call.
  return std::optional<std::string>{std::string(trimmed)};
}

std::optional<std::string> trimmed_single_line_text(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::string_view trimmed = trim_white_space(*text);
  if (trimmed.empty() || has_line_break(trimmed)) return std::nullopt;
  return std::string(trimmed);
}

std::optional<std::string> into_trimmed_single_line(std::optional<std::string> text) {
  return trimmed_single_line_text(text);
}

}  // namespace brelin
