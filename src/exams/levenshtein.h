// Internal to src/exams: the Levenshtein distance of case-folded texts, for the quiz's choice ranking.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <span>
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

// The bit-parallel columns below hold 64 pattern rows per machine word.
inline std::size_t blocks_for(std::size_t pattern_length) { return (pattern_length + 63) / 64; }

// Inline bit counting: without a POPCNT target the library's popcount is a call.
inline std::size_t count_ones(std::uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555);
  x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return static_cast<std::size_t>((x * 0x0101010101010101) >> 56);
}

// The same distance for a pattern of 1 to 64 symbols, one machine word per text symbol (Hyyrö's form of
// Myers' bit-vector algorithm). Bit i of the vertical words says whether the table's current column grows
// or shrinks by one from pattern row i to row i + 1.
class BitParallelColumn {
 public:
  static constexpr std::size_t kWords = 1;

  explicit BitParallelColumn(std::size_t pattern_length)
      : rows_(pattern_length == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << pattern_length) - 1) {}

  // One more text symbol; `match` points at its match word: bit i set where the pattern's symbol i equals
  // it.
  void step(const std::uint64_t* match) {
    const std::uint64_t equal = *match;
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
  std::uint64_t rows_;
  std::uint64_t vertical_plus_ = ~std::uint64_t{0};
  std::uint64_t vertical_minus_ = 0;
};

// One step of one word of a blocked column: 64 pattern rows, with the horizontal step entering its top row
// as a plus bit or a minus bit; gives the step leaving its last row the same way (Hyyrö's blocked form).
struct BlockStep {
  std::uint64_t plus_out;
  std::uint64_t minus_out;
};

inline BlockStep step_block(std::uint64_t equal, std::uint64_t& vertical_plus, std::uint64_t& vertical_minus,
                            std::uint64_t plus_in, std::uint64_t minus_in) {
  const std::uint64_t x_vertical = equal | vertical_minus;
  const std::uint64_t matches = equal | minus_in;
  const std::uint64_t x_horizontal = (((matches & vertical_plus) + vertical_plus) ^ vertical_plus) | matches;
  const std::uint64_t horizontal_plus = vertical_minus | ~(x_horizontal | vertical_plus);
  const std::uint64_t horizontal_minus = vertical_plus & x_horizontal;
  const std::uint64_t shifted_plus = (horizontal_plus << 1) | plus_in;
  const std::uint64_t shifted_minus = (horizontal_minus << 1) | minus_in;
  vertical_plus = shifted_minus | ~(x_vertical | shifted_plus);
  vertical_minus = shifted_plus & x_vertical;
  return {horizontal_plus >> 63, horizontal_minus >> 63};
}

// The words of one column for a pattern longer than one word, 64 pattern rows per word. `Blocks` fixes
// their number so that they stay in registers; 0 means any number, kept in the caller's scratch space.
template <std::size_t Blocks>
class BlockedColumn {
 public:
  static constexpr std::size_t kWords = Blocks;

  explicit BlockedColumn(std::size_t pattern_length)
      : last_block_rows_(~std::uint64_t{0} >> (63 - (pattern_length - 1) % 64)) {
    vertical_plus_.fill(~std::uint64_t{0});
    vertical_minus_.fill(0);
  }

  // One more text symbol; `equal` holds one match word per block.
  void step(const std::uint64_t* equal) {
    // The table's top row is 0, 1, 2, ...: the top word starts every column one higher.
    BlockStep carry{1, 0};
#pragma GCC unroll 8
    for (std::size_t b = 0; b < Blocks; ++b) {
      carry = step_block(equal[b], vertical_plus_[b], vertical_minus_[b], carry.plus_out, carry.minus_out);
    }
  }

  std::size_t distance(std::size_t text_length) const {
    std::size_t distance = text_length;
    for (std::size_t b = 0; b < Blocks; ++b) {
      const std::uint64_t rows = b + 1 == Blocks ? last_block_rows_ : ~std::uint64_t{0};
      distance += count_ones(vertical_plus_[b] & rows);
      distance -= count_ones(vertical_minus_[b] & rows);
    }
    return distance;
  }

 private:
  std::uint64_t last_block_rows_;
  std::array<std::uint64_t, Blocks> vertical_plus_;
  std::array<std::uint64_t, Blocks> vertical_minus_;
};

// Runs a column over the text: `match_words(s)` points at the match words of symbol s, one per 64 pattern
// rows.
template <class Column, class Symbol, class MatchWords>
std::size_t column_distance(Column column, std::basic_string_view<Symbol> text,
                            const MatchWords& match_words) {
  for (const Symbol symbol : text) column.step(match_words(symbol));
  return column.distance(text.size());
}

// The columns after the pattern's own first k symbols, for k from 0 to `count`: a text that starts with
// those k symbols reaches exactly that column after them, so its measurement can start there.
template <class Column, class Symbol, class MatchWords>
void columns_after_pattern_prefixes(const Column& start, std::basic_string_view<Symbol> pattern,
                                    std::size_t count, const MatchWords& match_words,
                                    std::vector<Column>& columns) {
  columns.assign(1, start);
  for (std::size_t k = 0; k < count; ++k) {
    columns.push_back(columns.back());
    columns.back().step(match_words(pattern[k]));
  }
}

// The distances to several texts of one length at once; the independent columns keep the processor busy.
// Each text starts from `after_prefix[starts[lane]]`, the column after its first starts[lane] symbols.
template <std::size_t Lanes, class Column, class Symbol, class MatchWords>
std::array<std::size_t, Lanes> column_distances(std::span<const Column> after_prefix,
                                                const std::array<std::size_t, Lanes>& starts,
                                                const std::array<const Symbol*, Lanes>& texts,
                                                std::size_t text_length, const MatchWords& match_words) {
  auto columns = [&]<std::size_t... Lane>(std::index_sequence<Lane...>) {
    return std::array<Column, Lanes>{after_prefix[starts[Lane]]...};
  }
  (std::make_index_sequence<Lanes>());
  // Each lane alone up to the latest start, then all together.
  const std::size_t latest_start = *std::max_element(starts.begin(), starts.end());
  for (std::size_t lane = 0; lane < Lanes; ++lane) {
    for (std::size_t i = starts[lane]; i < latest_start; ++i) columns[lane].step(match_words(texts[lane][i]));
  }
  for (std::size_t i = latest_start; i < text_length; ++i) {
    // Unrolled, so that every column stays in registers.
#pragma GCC unroll 8
    for (std::size_t lane = 0; lane < Lanes; ++lane) columns[lane].step(match_words(texts[lane][i]));
  }
  std::array<std::size_t, Lanes> distances{};
  for (std::size_t lane = 0; lane < Lanes; ++lane) distances[lane] = columns[lane].distance(text_length);
  return distances;
}

// Calls `use(column)` with a fresh column of the type that fits a pattern of one to four words and gives
// true; gives false for a longer pattern, which takes wide_column_distance.
template <class Use>
bool with_fitting_column(std::size_t pattern_length, Use&& use) {
  switch (blocks_for(pattern_length)) {
    case 1:
      use(BitParallelColumn(pattern_length));
      return true;
    case 2:
      use(BlockedColumn<2>(pattern_length));
      return true;
    case 3:
      use(BlockedColumn<3>(pattern_length));
      return true;
    case 4:
      use(BlockedColumn<4>(pattern_length));
      return true;
    default:
      return false;
  }
}

// The blocked column for a pattern of any number of words, kept in the caller's scratch space.
template <class Symbol, class MatchWords>
std::size_t wide_column_distance(std::size_t pattern_length, std::basic_string_view<Symbol> text,
                                 const MatchWords& match_words, std::vector<std::uint64_t>& scratch) {
  const std::size_t blocks = blocks_for(pattern_length);
  scratch.assign(2 * blocks, 0);
  std::fill_n(scratch.begin(), blocks, ~std::uint64_t{0});
  for (const Symbol symbol : text) {
    const std::uint64_t* equal = match_words(symbol);
    BlockStep carry{1, 0};
    for (std::size_t b = 0; b < blocks; ++b) {
      carry = step_block(equal[b], scratch[b], scratch[blocks + b], carry.plus_out, carry.minus_out);
    }
  }
  const std::uint64_t last_block_rows = ~std::uint64_t{0} >> (63 - (pattern_length - 1) % 64);
  std::size_t distance = text.size();
  for (std::size_t b = 0; b < blocks; ++b) {
    const std::uint64_t rows = b + 1 == blocks ? last_block_rows : ~std::uint64_t{0};
    distance += count_ones(scratch[b] & rows);
    distance -= count_ones(scratch[blocks + b] & rows);
  }
  return distance;
}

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
