// Internal to src/exams: the Levenshtein distance of case-folded texts, for the quiz's choice ranking.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brelin {

// A text as edit_distance compares it: lower-cased (full Unicode mapping) and cut into code points.
std::u32string fold_for_edit_distance(std::string_view text);

// The number of insertions, deletions and substitutions that turn one text into the other.
std::size_t levenshtein_distance(std::u32string_view a, std::u32string_view b);

// levenshtein_distance / max(la, lb), or 0.0 when both are empty.
double normalized_edit_distance(std::size_t distance, std::size_t length_a, std::size_t length_b);

// One text compared with many: prepared once, then each distance costs about one machine step per code
// point of the other text while the prepared text has at most 64 code points (bit-parallel, Myers and
// Hyyrö); longer texts fall back to the two-row table. The results equal levenshtein_distance.
class LevenshteinPattern {
 public:
  explicit LevenshteinPattern(std::u32string pattern);

  std::size_t distance_to(std::u32string_view text) const;
  std::size_t size() const { return pattern_.size(); }

 private:
  std::uint64_t match_mask(char32_t c) const;

  std::u32string pattern_;
  std::array<std::uint64_t, 128> ascii_masks_{};
  // Non-ASCII code points of the pattern with their masks, sorted by code point.
  std::vector<std::pair<char32_t, std::uint64_t>> other_masks_;
};

}  // namespace brelin
