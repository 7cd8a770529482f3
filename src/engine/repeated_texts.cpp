#include "engine/repeated_texts.h"

#include <unordered_map>

#include "common/text.h"
#include "engine/study_item.h"

namespace brelin {

std::string_view normalized_line_breaks_view(std::string_view text, std::deque<std::string>& copies) {
  if (text.find('\r') == std::string_view::npos) return trim_white_space(text);
  return copies.emplace_back(normalize_line_breaks(text));
}

std::vector<bool> mark_repeated_normalized_texts(std::span<const std::string_view> texts) {
  std::deque<std::string> copies;
  std::unordered_map<std::string_view, std::size_t> counts;
  counts.reserve(texts.size());
  // Mapped values stay put while the map grows, so each text keeps its count without a second lookup.
  std::vector<const std::size_t*> count_of;
  count_of.reserve(texts.size());
  for (const std::string_view text : texts) {
    count_of.push_back(&++counts[normalized_line_breaks_view(text, copies)]);
  }
  std::vector<bool> repeated(texts.size());
  for (std::size_t index = 0; index < texts.size(); ++index) repeated[index] = *count_of[index] > 1;
  return repeated;
}

}  // namespace brelin
