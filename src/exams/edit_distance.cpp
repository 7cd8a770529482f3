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

BlockedColumn::BlockedColumn(std::size_t pattern_length)
    : last_block_rows_(~std::uint64_t{0} >> (63 - (pattern_length - 1) % 64)),
      vertical_plus_(blocks_for(pattern_length), ~std::uint64_t{0}),
      vertical_minus_(blocks_for(pattern_length), 0) {}

void BlockedColumn::step(const std::uint64_t* equal) {
  constexpr std::uint64_t kLastRow = std::uint64_t{1} << 63;
  // The table's top row is 0, 1, 2, ...: the top word starts every column one higher.
  int step_in = 1;
  for (std::size_t b = 0; b < vertical_plus_.size(); ++b) {
    const std::uint64_t plus = vertical_plus_[b];
    const std::uint64_t minus = vertical_minus_[b];
    const std::uint64_t x_vertical = equal[b] | minus;
    const std::uint64_t matches = equal[b] | (step_in < 0 ? 1 : 0);
    const std::uint64_t x_horizontal = (((matches & plus) + plus) ^ plus) | matches;
    std::uint64_t horizontal_plus = minus | ~(x_horizontal | plus);
    std::uint64_t horizontal_minus = plus & x_horizontal;
    const int step_out = (horizontal_plus & kLastRow) != 0 ? 1 : (horizontal_minus & kLastRow) != 0 ? -1 : 0;
    horizontal_plus = (horizontal_plus << 1) | (step_in > 0 ? 1 : 0);
    horizontal_minus = (horizontal_minus << 1) | (step_in < 0 ? 1 : 0);
    vertical_plus_[b] = horizontal_minus | ~(x_vertical | horizontal_plus);
    vertical_minus_[b] = horizontal_plus & x_vertical;
    step_in = step_out;
  }
}

std::size_t BlockedColumn::distance(std::size_t text_length) const {
  std::size_t distance = text_length;
  for (std::size_t b = 0; b < vertical_plus_.size(); ++b) {
    const std::uint64_t rows = b + 1 == vertical_plus_.size() ? last_block_rows_ : ~std::uint64_t{0};
    distance += BitParallelColumn::count_ones(vertical_plus_[b] & rows);
    distance -= BitParallelColumn::count_ones(vertical_minus_[b] & rows);
  }
  return distance;
}

LevenshteinPattern::LevenshteinPattern(std::u32string pattern)
    : pattern_(std::move(pattern)), blocks_(BlockedColumn::blocks_for(pattern_.size())), words_(blocks_) {
  for (std::size_t i = 0; i < pattern_.size(); ++i) {
    const char32_t c = pattern_[i];
    std::uint32_t slot = 0;
    if (c < ascii_slots_.size()) {
      slot = ascii_slots_[c];
    } else {
      const auto found =
          std::find_if(other_slots_.begin(), other_slots_.end(), [c](const auto& e) { return e.first == c; });
      if (found != other_slots_.end()) slot = found->second;
    }
    if (slot == 0) {
      slot = static_cast<std::uint32_t>(words_.size() / blocks_);
      words_.resize(words_.size() + blocks_, 0);
      if (c < ascii_slots_.size()) {
        ascii_slots_[c] = slot;
      } else {
        other_slots_.emplace_back(c, slot);
      }
    }
    words_[slot * blocks_ + i / 64] |= std::uint64_t{1} << (i % 64);
  }
  std::sort(other_slots_.begin(), other_slots_.end());
}

const std::uint64_t* LevenshteinPattern::match_words(char32_t c) const {
  std::uint32_t slot = 0;
  if (c < ascii_slots_.size()) {
    slot = ascii_slots_[c];
  } else {
    const auto found =
        std::lower_bound(other_slots_.begin(), other_slots_.end(), std::pair<char32_t, std::uint32_t>{c, 0});
    if (found != other_slots_.end() && found->first == c) slot = found->second;
  }
  return words_.data() + slot * blocks_;
}

std::size_t LevenshteinPattern::distance_to(std::u32string_view text) const {
  if (pattern_.empty()) return text.size();
  if (text.empty()) return pattern_.size();
  const auto words = [this](char32_t c) { return match_words(c); };
  if (blocks_ > 1) return column_distance(BlockedColumn(pattern_.size()), text, words);
  return column_distance(BitParallelColumn(pattern_.size()), text, [&](char32_t c) { return *words(c); });
}

}  // namespace brelin
