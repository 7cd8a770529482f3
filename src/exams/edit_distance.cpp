/*
 * Folds two texts to lower-case code points and measures how far apart they are. The shorter text
 * becomes a LevenshteinPattern, whose constructor records for each distinct character a bit mask
 * of the positions where it occurs; distance_to then runs the other text over those masks. The raw
 * distance is last scaled by the two folded lengths.
 */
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
  // The distance is the same in both directions, so swapping is harmless, and the shorter text as
  // pattern needs fewer 64-bit blocks per character.
  const LevenshteinPattern shorter(a_is_shorter ? folded_a : folded_b);
  const std::size_t distance = shorter.distance_to(a_is_shorter ? folded_b : folded_a);
  return normalized_edit_distance(distance, folded_a.size(), folded_b.size());
}

LevenshteinPattern::LevenshteinPattern(std::u32string pattern)
    : pattern_(std::move(pattern)), blocks_(blocks_for(pattern_.size())), words_(blocks_) {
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
      // Slot 0 is the block of zeros words_ starts with, so the first new character gets slot 1
      // and 0 can mean "not seen yet".
      slot = static_cast<std::uint32_t>(words_.size() / blocks_);
      words_.resize(words_.size() + blocks_, 0);
      if (c < ascii_slots_.size()) {
        ascii_slots_[c] = slot;
      } else {
        other_slots_.emplace_back(c, slot);
      }
    }
    // With two blocks, position 70 of the character in slot 2 sets bit 6 of words_[5].
    words_[slot * blocks_ + i / 64] |= std::uint64_t{1} << (i % 64);
  }
  // match_words searches this list by bisection, which needs it sorted.
  std::sort(other_slots_.begin(), other_slots_.end());
}

const std::uint64_t* LevenshteinPattern::match_words(char32_t c) const {
  std::uint32_t slot = 0;
  if (c < ascii_slots_.size()) {
    slot = ascii_slots_[c];
  } else {
    // Real slots start at 1, so the pair with 0 sorts just before the entry of `c`, if there is
    // one.
    const auto found =
        std::lower_bound(other_slots_.begin(), other_slots_.end(), std::pair<char32_t, std::uint32_t>{c, 0});
    if (found != other_slots_.end() && found->first == c) slot = found->second;
  }
  // A character that is not in the pattern keeps slot 0 and gets the zeros: it matches nowhere.
  return words_.data() + slot * blocks_;
}

std::size_t LevenshteinPattern::distance_to(std::u32string_view text) const {
  if (pattern_.empty()) return text.size();
  if (text.empty()) return pattern_.size();
  const auto words = [this](char32_t c) { return match_words(c); };
  std::size_t distance = 0;
  const bool fitted = with_fitting_column(
      pattern_.size(), [&](auto column) { distance = column_distance(column, text, words); });
  if (fitted) return distance;
  std::vector<std::uint64_t> scratch;
  return wide_column_distance(pattern_.size(), text, words, scratch);
}

}  // namespace brelin
