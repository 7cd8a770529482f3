#include "exams/quiz_choice_pool.h"

#include <algorithm>
#include <cassert>
#include <cmath>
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
}

// Places the entries and their symbols by text length (a counting sort that keeps eligible order within
// a length), so that every question reads them front to back with texts of one length side by side.
void QuizChoicePool::lay_out_by_length(std::span<const DistinctResponse> distinct,
                                       std::u32string_view folded_non_ascii) {
  std::size_t longest = 0;
  for (const DistinctResponse& response : distinct) longest = std::max(longest, response.length);
  std::vector<std::size_t> next_entry(longest + 2, 0);
  for (const DistinctResponse& response : distinct) ++next_entry[response.length + 1];
  std::vector<std::size_t> group_of_length(longest + 1, 0);
  std::size_t symbol_offset = 0;
  for (std::size_t length = 0; length <= longest; ++length) {
    const std::size_t count = next_entry[length + 1];
    next_entry[length + 1] = next_entry[length] + count;
    if (count == 0) continue;
    group_of_length[length] = length_groups_.size();
    length_groups_.push_back({next_entry[length], next_entry[length] + count, symbol_offset, length});
    symbol_offset += count * length;
  }
  entries_.resize(distinct.size());
  symbols_.resize(symbol_offset);
  entry_of_distinct_.resize(distinct.size());
  for (std::size_t d = 0; d < distinct.size(); ++d) {
    const DistinctResponse& response = distinct[d];
    const std::size_t e = next_entry[response.length]++;
    const LengthGroup& in = length_groups_[group_of_length[response.length]];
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

// Measures the edit count from the right response to every response of the pool (the right one included,
// at 0). Texts of one length lie side by side and are measured several at a time.
void QuizChoicePool::measure_edits(std::basic_string_view<std::uint32_t> right) {
  edits_.resize(entries_.size());
  if (right.empty()) {
    for (std::size_t e = 0; e < entries_.size(); ++e) edits_[e] = entries_[e].symbols_length;
    return;
  }
  const std::size_t blocks = blocks_for(right.size());
  match_masks_.assign(alphabet_size_ * blocks, 0);
  for (std::size_t i = 0; i < right.size(); ++i) {
    match_masks_[right[i] * blocks + i / 64] |= std::uint64_t{1} << (i % 64);
  }
  const auto words_of = [&](std::uint32_t symbol) { return match_masks_.data() + symbol * blocks; };
  const bool fitted = with_fitting_column(right.size(), [&](const auto& column) {
    // One-word columns are cheap enough to keep four in registers, longer ones two.
    constexpr std::size_t kLanes = std::is_same_v<std::decay_t<decltype(column)>, BitParallelColumn> ? 4 : 2;
    for (const LengthGroup& group : length_groups_) measure_group<kLanes>(column, group, words_of);
  });
  if (fitted) return;
  for (const LengthGroup& group : length_groups_) {
    for (std::size_t e = group.first_entry; e < group.end_entry; ++e) {
      edits_[e] = wide_column_distance(right.size(), symbols(entries_[e]), words_of, column_scratch_);
    }
  }
}

template <std::size_t Lanes, class Column, class MatchWords>
void QuizChoicePool::measure_group(const Column& start, const LengthGroup& group,
                                   const MatchWords& match_words) {
  const std::uint32_t* texts = symbols_.data() + group.symbols_offset;
  const auto text_of = [&](std::size_t e) { return texts + (e - group.first_entry) * group.length; };
  std::size_t e = group.first_entry;
  for (; e + Lanes <= group.end_entry; e += Lanes) {
    std::array<const std::uint32_t*, Lanes> lanes{};
    for (std::size_t lane = 0; lane < Lanes; ++lane) lanes[lane] = text_of(e + lane);
    const auto distances = column_distances<Lanes>(start, lanes, group.length, match_words);
    std::copy(distances.begin(), distances.end(), edits_.begin() + static_cast<std::ptrdiff_t>(e));
  }
  for (; e < group.end_entry; ++e) {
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
    const std::size_t most_edits = std::max(right_length, group.length);
    class_counts_.assign(most_edits + 1, 0);
    for (std::size_t e = group.first_entry; e < group.end_entry; ++e) {
      if (e != right_entry) ++class_counts_[edits_[e]];
    }
    for (std::size_t edits = 0; edits <= most_edits; ++edits) {
      if (class_counts_[edits] > 0) {
        classes_.push_back(
            {normalized_edit_distance(edits, right_length, group.length), class_counts_[edits]});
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
  measure_edits(symbols(entries_[right_entry]));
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
