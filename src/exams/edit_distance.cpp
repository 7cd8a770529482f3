#include "exams/edit_distance.h"

#include <algorithm>
#include <numeric>

#include "common/text.h"
#include "exams/levenshtein.h"

namespace brelin {
namespace {

constexpr std::size_t kWordBits = 64;

// The classic table, two rows of b.size() + 1 entries.
std::size_t table_distance(std::u32string_view a, std::u32string_view b) {
  std::vector<std::size_t> above(b.size() + 1);
  std::vector<std::size_t> row(b.size() + 1);
  std::iota(above.begin(), above.end(), std::size_t{0});
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t diagonal = above[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      row[j] = std::min({row[j - 1] + 1, above[j] + 1, diagonal});
    }
    std::swap(above, row);
  }
  return above[b.size()];
}

}  // namespace

std::u32string fold_for_edit_distance(std::string_view text) { return to_code_points(to_unicode_lower(text)); }

std::size_t levenshtein_distance(std::u32string_view a, std::u32string_view b) {
  if (a.empty()) return b.size();
  if (b.empty()) return a.size();
  return table_distance(a, b);
}

double normalized_edit_distance(std::size_t distance, std::size_t length_a, std::size_t length_b) {
  const std::size_t longer = std::max<std::size_t>({length_a, length_b, 1});
  return static_cast<double>(distance) / static_cast<double>(longer);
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
  if (pattern_.size() > kWordBits) return;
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

// Bit-parallel distance (Hyyrö's form of Myers' algorithm): bit i of Pv/Mv says whether the table's
// column grows or shrinks by one at pattern row i; the score follows the last row.
std::size_t LevenshteinPattern::distance_to(std::u32string_view text) const {
  const std::size_t m = pattern_.size();
  if (m == 0) return text.size();
  if (text.empty()) return m;
  if (m > kWordBits) return table_distance(pattern_, text);
  const std::uint64_t last_row = std::uint64_t{1} << (m - 1);
  std::uint64_t vertical_plus = ~std::uint64_t{0};
  std::uint64_t vertical_minus = 0;
  std::size_t score = m;
  for (const char32_t c : text) {
    const std::uint64_t equal = match_mask(c);
    const std::uint64_t x_vertical = equal | vertical_minus;
    const std::uint64_t x_horizontal = (((equal & vertical_plus) + vertical_plus) ^ vertical_plus) | equal;
    std::uint64_t horizontal_plus = vertical_minus | ~(x_horizontal | vertical_plus);
    std::uint64_t horizontal_minus = vertical_plus & x_horizontal;
    if (horizontal_plus & last_row) {
      ++score;
    } else if (horizontal_minus & last_row) {
      --score;
    }
    // The table's top row is 0, 1, 2, ...: every column starts one higher than the last.
    horizontal_plus = (horizontal_plus << 1) | 1;
    horizontal_minus <<= 1;
    vertical_plus = horizontal_minus | ~(x_vertical | horizontal_plus);
    vertical_minus = horizontal_plus & x_vertical;
  }
  return score;
}

}  // namespace brelin
