#include "exams/quiz_choice_pool.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <numeric>
#include <type_traits>
#include <utility>

#include "common/ascii_text.h"
#include "engine/seeded_shuffle.h"
#include "exams/levenshtein.h"

namespace brelin {
namespace {

constexpr std::uint64_t kNearPoolSeed = 0x6E656172;
constexpr std::uint64_t kFarPoolSeed = 0x66617221;
constexpr std::uint64_t kFillPoolSeed = 0x66696C6C;
constexpr std::uint64_t kChoiceOrderSeed = 0x7175697A7175697A;
constexpr std::uint32_t kAsciiSymbols = 128;
// Lengths up to which a counting table by length is always fine.
constexpr std::size_t kDirectLengthClasses = 4096;

// The sorted ranks of the three wrong choices among `candidates` sorted ones: the last of the near pool
// (the first half, rounded up) after its reorder, the last of the far pool after its reorder, and the first
// of the fill pool (all without those two) after its reorder.
std::array<std::size_t, 3> distractor_ranks(std::size_t candidates, std::uint64_t question_seed) {
  const std::size_t near_count = (candidates + 1) / 2;
  const std::size_t far_count = candidates / 2;
  const std::size_t near = shuffle_source_index(near_count, question_seed ^ kNearPoolSeed, near_count - 1);
  const std::size_t far =
      near_count + shuffle_source_index(far_count, question_seed ^ kFarPoolSeed, far_count - 1);
  std::size_t fill = shuffle_source_index(candidates - 2, question_seed ^ kFillPoolSeed, 0);
  if (fill >= near) ++fill;
  if (fill >= far) ++fill;
  return {near, far, fill};
}

// Shorter texts are padded with zero bytes, so equal prefixes still need the full comparison.
std::uint64_t big_endian_prefix(std::string_view text) {
  std::uint64_t prefix = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    prefix = (prefix << 8) | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0U);
  }
  return prefix;
}

struct LengthClasses {
  std::vector<std::size_t> class_of;   // by distinct response
  std::vector<std::size_t> length_of;  // by class, ascending
};

// The responses' lengths numbered in ascending order, for a counting sort by length. The lengths number
// themselves unless the longest is far beyond the pool's size, where a table by length would be mostly
// empty (one long response would cost its length in every quiz).
LengthClasses length_classes(std::span<const std::size_t> lengths) {
  const std::size_t longest = lengths.empty() ? 0 : *std::max_element(lengths.begin(), lengths.end());
  LengthClasses classes;
  if (longest <= 4 * lengths.size() + kDirectLengthClasses) {
    classes.length_of.resize(longest + 1);
    std::iota(classes.length_of.begin(), classes.length_of.end(), std::size_t{0});
    classes.class_of.assign(lengths.begin(), lengths.end());
    return classes;
  }
  classes.length_of.assign(lengths.begin(), lengths.end());
  std::sort(classes.length_of.begin(), classes.length_of.end());
  classes.length_of.erase(std::unique(classes.length_of.begin(), classes.length_of.end()),
                          classes.length_of.end());
  classes.class_of.reserve(lengths.size());
  for (const std::size_t length : lengths) {
    classes.class_of.push_back(static_cast<std::size_t>(
        std::lower_bound(classes.length_of.begin(), classes.length_of.end(), length) -
        classes.length_of.begin()));
  }
  return classes;
}

}  // namespace

QuizChoicePool::QuizChoicePool(std::span<const QuizItemView> eligible, QuizItemDirection direction)
    : eligible_(eligible), entry_of_response_(&response_arena_) {
  entry_of_response_.reserve(eligible.size());
  std::vector<DistinctResponse> distinct;
  std::u32string folded_non_ascii;
  for (std::size_t i = 0; i < eligible.size(); ++i) {
    const std::string_view response = eligible[i].response;
    if (eligible[i].direction != direction ||
        !entry_of_response_.try_emplace(response, distinct.size()).second) {
      continue;
    }
    if (is_ascii(response)) {
      distinct.push_back({i, response.size(), std::nullopt});
    } else {
      const std::size_t offset = folded_non_ascii.size();
      append_folded_for_edit_distance(response, folded_non_ascii);
      distinct.push_back({i, folded_non_ascii.size() - offset, offset});
    }
  }
  lay_out_by_length(distinct, folded_non_ascii);
  alphabet_size_ = kAsciiSymbols + symbol_of_code_point_.size();
  count_entries_with_symbols();
}

// How many entries hold each symbol: a symbol only the measured response holds needs no match words.
void QuizChoicePool::count_entries_with_symbols() {
  entries_with_symbol_.assign(alphabet_size_, 0);
  mask_slot_of_symbol_.assign(alphabet_size_, 0);
  std::vector<std::size_t> last_entry(alphabet_size_, entries_.size());
  for (std::size_t e = 0; e < entries_.size(); ++e) {
    for (const std::uint32_t symbol : symbols(entries_[e])) {
      if (last_entry[symbol] == e) continue;
      last_entry[symbol] = e;
      ++entries_with_symbol_[symbol];
    }
  }
}

// Places the entries and their symbols by text length (a counting sort that keeps eligible order within
// a length), so that every question reads them front to back with texts of one length side by side.
void QuizChoicePool::lay_out_by_length(std::span<const DistinctResponse> distinct,
                                       std::u32string_view folded_non_ascii) {
  std::vector<std::size_t> lengths(distinct.size());
  for (std::size_t d = 0; d < distinct.size(); ++d) lengths[d] = distinct[d].length;
  const LengthClasses classes = length_classes(lengths);
  const std::size_t class_count = classes.length_of.size();
  std::vector<std::size_t> next_entry(class_count + 1, 0);
  for (const std::size_t c : classes.class_of) ++next_entry[c + 1];
  std::vector<std::size_t> group_of_class(class_count, 0);
  std::size_t symbol_offset = 0;
  for (std::size_t c = 0; c < class_count; ++c) {
    const std::size_t count = next_entry[c + 1];
    next_entry[c + 1] = next_entry[c] + count;
    if (count == 0) continue;
    const std::size_t length = classes.length_of[c];
    group_of_class[c] = length_groups_.size();
    length_groups_.push_back({next_entry[c], next_entry[c] + count, symbol_offset, length});
    symbol_offset += count * length;
  }
  entries_.resize(distinct.size());
  symbols_.resize(symbol_offset);
  entry_of_distinct_.resize(distinct.size());
  for (std::size_t d = 0; d < distinct.size(); ++d) {
    const DistinctResponse& response = distinct[d];
    const std::size_t e = next_entry[classes.class_of[d]]++;
    const LengthGroup& in = length_groups_[group_of_class[classes.class_of[d]]];
    const std::size_t offset = in.symbols_offset + (e - in.first_entry) * in.length;
    const std::string_view text = eligible_[response.first_item].response;
    entries_[e] = {response.first_item, offset, response.length, big_endian_prefix(text)};
    entry_of_distinct_[d] = e;
    if (response.folded_offset) {
      write_symbols(folded_non_ascii.substr(*response.folded_offset, response.length), offset);
    } else {
      for (std::size_t i = 0; i < text.size(); ++i)
        symbols_[offset + i] = static_cast<std::uint8_t>(ascii_lower(text[i]));
    }
  }
}

// Folded code points become small symbol numbers (ASCII keeps its own).
void QuizChoicePool::write_symbols(std::u32string_view folded, std::size_t offset) {
  for (const char32_t c : folded) {
    if (c < kAsciiSymbols) {
      symbols_[offset++] = c;
      continue;
    }
    const auto next = static_cast<std::uint32_t>(kAsciiSymbols + symbol_of_code_point_.size());
    symbols_[offset++] = symbol_of_code_point_.try_emplace(c, next).first->second;
  }
}

std::basic_string_view<std::uint32_t> QuizChoicePool::symbols(const Entry& entry) const {
  return std::basic_string_view<std::uint32_t>(symbols_).substr(entry.symbols_offset, entry.symbols_length);
}

QuizChoice QuizChoicePool::choice_of(std::size_t entry) const {
  const QuizItemView& item = eligible_[entries_[entry].first_item];
  return {std::string(item.item_key), std::string(item.response)};
}

// Gives each symbol of the right response that some other response holds a slot of match words; slot 0
// matches nothing. The right response's own symbols alone would grow with its length squared.
std::size_t QuizChoicePool::assign_mask_slots(std::basic_string_view<std::uint32_t> right) {
  for (const std::uint32_t symbol : slotted_symbols_) mask_slot_of_symbol_[symbol] = 0;
  slotted_symbols_.clear();
  for (const std::uint32_t symbol : right) {
    if (entries_with_symbol_[symbol] < 2 || mask_slot_of_symbol_[symbol] != 0) continue;
    slotted_symbols_.push_back(symbol);
    mask_slot_of_symbol_[symbol] = static_cast<std::uint32_t>(slotted_symbols_.size());
  }
  return slotted_symbols_.size() + 1;
}

// Measures the edit count from the right response to every other response of the pool; the right one's
// own entry is never measured (a long response against itself would cost its length squared). Texts of
// one length lie side by side and are measured several at a time.
void QuizChoicePool::measure_edits(std::size_t right_entry) {
  const std::basic_string_view<std::uint32_t> right = symbols(entries_[right_entry]);
  edits_.resize(entries_.size());
  if (right.empty()) {
    for (std::size_t e = 0; e < entries_.size(); ++e) edits_[e] = entries_[e].symbols_length;
    return;
  }
  const std::size_t blocks = blocks_for(right.size());
  match_masks_.assign(assign_mask_slots(right) * blocks, 0);
  for (std::size_t i = 0; i < right.size(); ++i) {
    const std::uint32_t slot = mask_slot_of_symbol_[right[i]];
    if (slot != 0) match_masks_[slot * blocks + i / 64] |= std::uint64_t{1} << (i % 64);
  }
  const auto words_of = [&](std::uint32_t symbol) {
    return match_masks_.data() + mask_slot_of_symbol_[symbol] * blocks;
  };
  edits_[right_entry] = 0;
  const auto other_ranges = [&](const LengthGroup& group, auto&& measure) {
    if (right_entry < group.first_entry || right_entry >= group.end_entry) {
      measure(group.first_entry, group.end_entry);
      return;
    }
    measure(group.first_entry, right_entry);
    measure(right_entry + 1, group.end_entry);
  };
  const bool fitted = with_fitting_column(right.size(), [&](const auto& column) {
    // One-word columns are cheap enough to keep four in registers, longer ones two.
    constexpr std::size_t kLanes = std::is_same_v<std::decay_t<decltype(column)>, BitParallelColumn> ? 4 : 2;
    for (const LengthGroup& group : length_groups_) {
      other_ranges(group, [&](std::size_t first, std::size_t end) {
        measure_range<kLanes>(column, group, first, end, words_of);
      });
    }
  });
  if (fitted) return;
  for (const LengthGroup& group : length_groups_) {
    other_ranges(group, [&](std::size_t first, std::size_t end) {
      for (std::size_t e = first; e < end; ++e) {
        edits_[e] = wide_column_distance(right.size(), symbols(entries_[e]), words_of, column_scratch_);
      }
    });
  }
}

template <std::size_t Lanes, class Column, class MatchWords>
void QuizChoicePool::measure_range(const Column& start, const LengthGroup& group, std::size_t first_entry,
                                   std::size_t end_entry, const MatchWords& match_words) {
  const std::uint32_t* texts = symbols_.data() + group.symbols_offset;
  const auto text_of = [&](std::size_t e) { return texts + (e - group.first_entry) * group.length; };
  std::size_t e = first_entry;
  for (; e + Lanes <= end_entry; e += Lanes) {
    std::array<const std::uint32_t*, Lanes> lanes{};
    for (std::size_t lane = 0; lane < Lanes; ++lane) lanes[lane] = text_of(e + lane);
    const auto distances = column_distances<Lanes>(start, lanes, group.length, match_words);
    std::copy(distances.begin(), distances.end(), edits_.begin() + static_cast<std::ptrdiff_t>(e));
  }
  for (; e < end_entry; ++e) {
    edits_[e] =
        column_distance(start, std::basic_string_view<std::uint32_t>(text_of(e), group.length), match_words);
  }
}

// The distinct distances of the candidates (every response but the right one) with how many candidates
// have each, ascending. A distance is edits / max(length), so within one length group each edit count
// is one distance, and equal fractions of different groups merge into one class.
void QuizChoicePool::count_distance_classes(std::size_t right_entry, std::size_t right_length) {
  classes_.clear();
  for (const LengthGroup& group : length_groups_) {
    // Counted from the group's fewest edits up to its most: a long text's edit counts are large numbers
    // but few.
    std::size_t fewest = std::numeric_limits<std::size_t>::max();
    std::size_t most = 0;
    for (std::size_t e = group.first_entry; e < group.end_entry; ++e) {
      if (e == right_entry) continue;
      fewest = std::min(fewest, edits_[e]);
      most = std::max(most, edits_[e]);
    }
    if (fewest > most) continue;
    class_counts_.assign(most - fewest + 1, 0);
    for (std::size_t e = group.first_entry; e < group.end_entry; ++e) {
      if (e != right_entry) ++class_counts_[edits_[e] - fewest];
    }
    for (std::size_t edits = fewest; edits <= most; ++edits) {
      if (class_counts_[edits - fewest] > 0) {
        classes_.push_back(
            {normalized_edit_distance(edits, right_length, group.length), class_counts_[edits - fewest]});
      }
    }
  }
  std::sort(classes_.begin(), classes_.end(),
            [](const DistanceClass& a, const DistanceClass& b) { return a.distance < b.distance; });
  std::size_t merged = 0;
  for (const DistanceClass& next : classes_) {
    if (merged > 0 && classes_[merged - 1].distance == next.distance) {
      classes_[merged - 1].count += next.count;
    } else {
      classes_[merged++] = next;
    }
  }
  classes_.resize(merged);
}

// The candidates at the given ranks of the order by distance and then by bytes: the class counts give each
// rank's distance and how many candidates lie closer; only the candidates at exactly that distance are
// compared as texts.
std::array<std::size_t, 3> QuizChoicePool::entries_at_ranks(const std::array<std::size_t, 3>& ranks,
                                                            std::size_t right_entry,
                                                            std::size_t right_length) {
  std::array<std::size_t, 3> entries{};
  for (std::size_t target = 0; target < ranks.size(); ++target) {
    std::size_t closer = 0;
    auto found = classes_.begin();
    while (closer + found->count <= ranks[target]) closer += (found++)->count;
    tied_.clear();
    for (const LengthGroup& group : length_groups_) {
      // The edit count that gives this distance in this group, if one does.
      const auto longer = static_cast<double>(std::max<std::size_t>({right_length, group.length, 1}));
      const auto edits = static_cast<std::size_t>(std::llround(found->distance * longer));
      if (normalized_edit_distance(edits, right_length, group.length) != found->distance) continue;
      for (std::size_t e = group.first_entry; e < group.end_entry; ++e) {
        if (edits_[e] == edits && e != right_entry) tied_.push_back({entries_[e].byte_prefix, e});
      }
    }
    assert(tied_.size() == found->count);
    const auto tied_nth = tied_.begin() + static_cast<std::ptrdiff_t>(ranks[target] - closer);
    std::nth_element(tied_.begin(), tied_nth, tied_.end(), [this](const Tied& a, const Tied& b) {
      if (a.byte_prefix != b.byte_prefix) return a.byte_prefix < b.byte_prefix;
      return eligible_[entries_[a.entry].first_item].response <
             eligible_[entries_[b.entry].first_item].response;
    });
    entries[target] = tied_nth->entry;
  }
  return entries;
}

std::optional<QuizQuestion> QuizChoicePool::question_for(std::size_t index, std::uint64_t quiz_seed) {
  const QuizItemView& asked = eligible_[index];
  const std::size_t right_entry = entry_of_distinct_[entry_of_response_.at(asked.response)];
  const std::size_t candidates = entries_.size() - 1;
  if (candidates < 3) return std::nullopt;
  const std::size_t right_length = entries_[right_entry].symbols_length;
  measure_edits(right_entry);
  count_distance_classes(right_entry, right_length);

  const std::uint64_t question_seed = quiz_seed ^ (static_cast<std::uint64_t>(index) << 16);
  const std::array<std::size_t, 3> distractors =
      entries_at_ranks(distractor_ranks(candidates, question_seed), right_entry, right_length);
  QuizQuestion question{std::string(asked.item_key),
                        std::string(asked.base_key),
                        std::string(asked.prompt),
                        std::string(asked.response),
                        {},
                        0};
  for (std::size_t i = 0; i < distractors.size(); ++i) question.choices[i] = choice_of(distractors[i]);
  question.choices[3] = {std::string(asked.item_key), std::string(asked.response)};
  shuffle_quiz_choices(question.choices, question_seed ^ kChoiceOrderSeed);
  const auto correct =
      std::find_if(question.choices.begin(), question.choices.end(),
                   [&](const QuizChoice& choice) { return choice.response == asked.response; });
  assert(correct != question.choices.end() && "correct response inserted into quiz choices");
  question.correct_index = static_cast<std::size_t>(correct - question.choices.begin());
  return question;
}

}  // namespace brelin
