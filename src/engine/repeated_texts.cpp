/*
 * Flags texts that equal another one after normalisation: each text becomes a view, and equal
 * views are then matched to the first of their kind.
 */
#include "engine/repeated_texts.h"

#include "common/text.h"
#include "common/text_key_index.h"
#include "engine/study_item.h"

namespace brelin {

std::string_view normalized_line_breaks_view(std::string_view text, std::deque<std::string>& copies) {
  if (text.find('\r') == std::string_view::npos) return trim_white_space(text);
  // A deque keeps its elements in place while it grows at the end, so views returned for earlier
  // copies stay valid.
  return copies.emplace_back(normalize_line_breaks(text));
}

std::vector<bool> mark_repeated_normalized_texts(std::span<const std::string_view> texts) {
  std::deque<std::string> copies;
  std::vector<std::string_view> normalized;
  normalized.reserve(texts.size());
  for (const std::string_view text : texts) normalized.push_back(normalized_line_breaks_view(text, copies));
  // A text is repeated when an earlier one equals it, or when it is the first of several.
  const std::vector<std::uint32_t> firsts = TextKeyIndex::first_equal_positions(normalized);
  std::vector<bool> repeated(texts.size());
  for (std::size_t position = 0; position < firsts.size(); ++position) {
    // For example, firsts {0, 1, 0} marks positions 0 and 2 and leaves 1 unmarked.
    if (firsts[position] == position) continue;
    repeated[position] = true;
    repeated[firsts[position]] = true;
  }
  return repeated;
}

}  // namespace brelin
