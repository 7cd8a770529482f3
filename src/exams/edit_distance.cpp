#include "exams/edit_distance.h"

#include <algorithm>

#include "common/ascii_text.h"
#include "common/text.h"
#include "exams/levenshtein.h"

namespace brelin {

void append_folded_for_edit_distance(std::string_view text, std::u32string& out) {
  if (is_ascii(text)) {
    for (const char c : text) out.push_back(static_cast<char32_t>(ascii_lower(c)));
    return;
  }
  out += to_code_points(to_unicode_lower(text));
}

std::u32string fold_for_edit_distance(std::string_view text) {
  std::u32string folded;
  append_folded_for_edit_distance(text, folded);
  return folded;
}

double edit_distance(std::string_view a, std::string_view b) {
  const std::u32string folded_a = fold_for_edit_distance(a);
  const std::u32string folded_b = fold_for_edit_distance(b);
  const bool a_is_shorter = folded_a.size() <= folded_b.size();
  const LevenshteinPattern shorter(a_is_shorter ? folded_a : folded_b);
  const std::size_t distance = shorter.distance_to(a_is_shorter ? folded_b : folded_a);
  return normalized_edit_distance(distance, folded_a.size(), folded_b.size());
}

LevenshteinPattern::LevenshteinPattern(std::u32string pattern) : pattern_(std::move(pattern)) {
  if (pattern_.size() > kBitParallelLimit) return;
  for (std::size_t i = 0; i < pattern_.size(); ++i) {
    const char32_t c = pattern_[i];
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (c < ascii_masks_.size()) {
      ascii_masks_[c] |= bit;
      continue;
    }
    auto found = std::find_if(other_masks_.begin(), other_masks_.end(), [c](const auto& e) { return e.first == c; });
    if (found == other_masks_.end()) {
      other_masks_.emplace_back(c, bit);
    } else {
      found->second |= bit;
    }
  }
  std::sort(other_masks_.begin(), other_masks_.end());
}

std::uint64_t LevenshteinPattern::match_mask(char32_t c) const {
  if (c < ascii_masks_.size()) return ascii_masks_[c];
  const auto found = std::lower_bound(other_masks_.begin(), other_masks_.end(), std::pair<char32_t, std::uint64_t>{c, 0});
  return found != other_masks_.end() && found->first == c ? found->second : 0;
}

std::size_t LevenshteinPattern::distance_to(std::u32string_view text) const {
  if (pattern_.empty()) return text.size();
  if (text.empty()) return pattern_.size();
  if (pattern_.size() > kBitParallelLimit) return table_levenshtein(std::u32string_view(pattern_), text);
  return bit_parallel_levenshtein(pattern_.size(), text, [this](char32_t c) { return match_mask(c); });
}

}  // namespace brelin
