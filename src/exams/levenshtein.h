// Internal to src/exams: the Levenshtein distance of case-folded texts, for the quiz's choice ranking.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brelin {

// A text as edit_distance compares it: lower-cased (full Unicode mapping) and cut into code points.
std::u32string fold_for_edit_distance(std::string_view text);
// The same appended to `out`, for callers that keep many folded texts in one buffer.
void append_folded_for_edit_distance(std::string_view text, std::u32string& out);

// distance / max(length_a, length_b), or 0.0 when both are empty.
inline double normalized_edit_distance(std::size_t distance, std::size_t length_a, std::size_t length_b) {
  const std::size_t longer = std::max<std::size_t>({length_a, length_b, 1});
  return static_cast<double>(distance) / static_cast<double>(longer);
}

// The classic table with two rows of b.size() + 1 entries: insertions, deletions and substitutions at
// unit cost.
template <class Symbol>
std::size_t table_levenshtein(std::basic_string_view<Symbol> a, std::basic_string_view<Symbol> b) {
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

inline std::size_t levenshtein_distance(std::u32string_view a, std::u32string_view b) {
  return table_levenshtein(a, b);
}

// The same distance for a pattern of 1 to 64 symbols, one machine word per text symbol (Hyyrö's form of
// Myers' bit-vector algorithm). Bit i of the vertical words says whether the table's current column grows
// or shrinks by one from pattern row i to row i + 1.
class BitParallelColumn {
 public:
  friend class BlockedColumn;

  explicit BitParallelColumn(std::size_t pattern_length)
      : rows_(pattern_length == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << pattern_length) - 1) {}

  // One more text symbol; `equal` has bit i set where the pattern's symbol i equals it.
  void step(std::uint64_t equal) {
    const std::uint64_t x_vertical = equal | vertical_minus_;
    const std::uint64_t x_horizontal = (((equal & vertical_plus_) + vertical_plus_) ^ vertical_plus_) | equal;
    // The table's top row is 0, 1, 2, ...: every column starts one higher than the one before.
    const std::uint64_t horizontal_plus = ((vertical_minus_ | ~(x_horizontal | vertical_plus_)) << 1) | 1;
    const std::uint64_t horizontal_minus = (vertical_plus_ & x_horizontal) << 1;
    vertical_plus_ = horizontal_minus | ~(x_vertical | horizontal_plus);
    vertical_minus_ = horizontal_plus & x_vertical;
  }

  // The last row's entry after `text_length` steps: the top entry plus the column's steps down.
  std::size_t distance(std::size_t text_length) const {
    return text_length + count_ones(vertical_plus_ & rows_) - count_ones(vertical_minus_ & rows_);
  }

 private:
  // Inline bit counting: without a POPCNT target the library's popcount is a call.
  static std::size_t count_ones(std::uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555);
    x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F;
    return static_cast<std::size_t>((x * 0x0101010101010101) >> 56);
  }

  std::uint64_t rows_;
  std::uint64_t vertical_plus_ = ~std::uint64_t{0};
  std::uint64_t vertical_minus_ = 0;
};

// Runs a column (BitParallelColumn or BlockedColumn) over the text: `match(s)` gives what the column's
// step takes for symbol s, its match word or its match words.
template <class Column, class Symbol, class Match>
std::size_t column_distance(Column column, std::basic_string_view<Symbol> text, const Match& match) {
  for (const Symbol symbol : text) column.step(match(symbol));
  return column.distance(text.size());
}

// The distances to several texts of one length at once; the independent columns keep the processor busy.
template <std::size_t Lanes, class Symbol, class MatchMask>
std::array<std::size_t, Lanes> bit_parallel_levenshtein_lanes(std::size_t pattern_length,
                                                              const std::array<const Symbol*, Lanes>& texts,
                                                              std::size_t text_length,
                                                              const MatchMask& match_mask) {
  auto columns = [&]<std::size_t... Lane>(std::index_sequence<Lane...>) {
    return std::array<BitParallelColumn, Lanes>{((void)Lane, BitParallelColumn(pattern_length))...};
  }
  (std::make_index_sequence<Lanes>());
  for (std::size_t i = 0; i < text_length; ++i) {
    // Unrolled, so that every column stays in registers.
#pragma GCC unroll 8
    for (std::size_t lane = 0; lane < Lanes; ++lane) columns[lane].step(match_mask(texts[lane][i]));
  }
  std::array<std::size_t, Lanes> distances{};
  for (std::size_t lane = 0; lane < Lanes; ++lane) distances[lane] = columns[lane].distance(text_length);
  return distances;
}

inline constexpr std::size_t kBitParallelLimit = 64;

// The words of one column for a pattern longer than one word, 64 pattern rows per word; each word passes
// the horizontal step of its last row on to the word below (Hyyrö's blocked form).
class BlockedColumn {
 public:
  explicit BlockedColumn(std::size_t pattern_length);

  static std::size_t blocks_for(std::size_t pattern_length) { return (pattern_length + 63) / 64; }

  // One more text symbol; `equal` holds one match word per block.
  void step(const std::uint64_t* equal);

  std::size_t distance(std::size_t text_length) const;

 private:
  std::uint64_t last_block_rows_;
  std::vector<std::uint64_t> vertical_plus_;
  std::vector<std::uint64_t> vertical_minus_;
};

// One folded text compared with many. The results equal levenshtein_distance.
class LevenshteinPattern {
 public:
  explicit LevenshteinPattern(std::u32string pattern);

  std::size_t distance_to(std::u32string_view text) const;
  std::size_t size() const { return pattern_.size(); }

 private:
  const std::uint64_t* match_words(char32_t c) const;

  std::u32string pattern_;
  std::size_t blocks_;
  // Slot 0 matches nothing; ASCII code points find their slot in the table, others in the sorted list.
  std::array<std::uint32_t, 128> ascii_slots_{};
  std::vector<std::pair<char32_t, std::uint32_t>> other_slots_;
  std::vector<std::uint64_t> words_;
};

}  // namespace brelin
