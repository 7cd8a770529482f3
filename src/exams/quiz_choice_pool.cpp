#include "exams/quiz_choice_pool.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/text.h"
#include "engine/seeded_shuffle.h"
#include "exams/levenshtein.h"

namespace brelin {
namespace {

constexpr std::uint64_t kNearPoolSeed = 0x6E656172;
constexpr std::uint64_t kFarPoolSeed = 0x66617221;
constexpr std::uint64_t kFillPoolSeed = 0x66696C6C;
constexpr std::uint64_t kChoiceOrderSeed = 0x7175697A7175697A;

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

}  // namespace

QuizCandidates::QuizCandidates(const QuizResponseTable& table, std::span<const std::size_t> eligible_items)
    : first_eligible(table.entries().size(), QuizResponseTable::kNoEntry) {
  for (std::size_t i = 0; i < eligible_items.size(); ++i) {
    const std::size_t entry = table.entry_of_item(eligible_items[i]);
    if (entry == QuizResponseTable::kNoEntry || first_eligible[entry] != QuizResponseTable::kNoEntry)
      continue;
    first_eligible[entry] = i;
    ++carried_entries;
  }
}

QuizChoicePool::QuizChoicePool(const QuizResponseTable& table, const QuizCandidates& candidates,
                               std::span<const QuizItemView> item_views,
                               std::span<const std::size_t> eligible_items)
    : table_(table),
      candidates_(candidates),
      item_views_(item_views),
      eligible_items_(eligible_items),
      mask_slot_of_symbol_(table.alphabet_size(), 0) {}

QuizChoice QuizChoicePool::choice_of(std::size_t entry) const {
  const QuizItemView& item = item_views_[eligible_items_[candidates_.first_eligible[entry]]];
  return {std::string(item.item_key), std::string(item.response)};
}

// Gives each symbol of the right response that some other response holds a slot of match words; slot 0
// matches nothing. The right response's own symbols alone would grow with its length squared.
std::size_t QuizChoicePool::assign_mask_slots(std::basic_string_view<std::uint32_t> right) {
  for (const std::uint32_t symbol : slotted_symbols_) mask_slot_of_symbol_[symbol] = 0;
  slotted_symbols_.clear();
  for (const std::uint32_t symbol : right) {
    if (table_.entries_with_symbol(symbol) < 2 || mask_slot_of_symbol_[symbol] != 0) continue;
    slotted_symbols_.push_back(symbol);
    mask_slot_of_symbol_[symbol] = static_cast<std::uint32_t>(slotted_symbols_.size());
  }
  return slotted_symbols_.size() + 1;
}

// Measures the edit count from the right response to every other response of the pool; the right one's
// own entry is never measured (a long response against itself would cost its length squared). Texts of
// one length lie side by side and are measured several at a time.
void QuizChoicePool::measure_edits(std::size_t right_entry) {
  const std::vector<Entry>& entries = table_.entries();
  const std::basic_string_view<std::uint32_t> right = table_.symbols(entries[right_entry]);
  edits_.resize(entries.size());
  if (right.empty()) {
    for (std::size_t e = 0; e < entries.size(); ++e) edits_[e] = entries[e].symbols_length;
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
  // A candidate's symbols shared with the start of the right response need no steps: past the first
  // symbol no other entry holds, none can share.
  std::size_t shareable = 0;
  while (shareable < right.size() && mask_slot_of_symbol_[right[shareable]] != 0) ++shareable;
  const bool fitted = with_fitting_column(right.size(), [&](const auto& column) {
    using Column = std::decay_t<decltype(column)>;
    // The word count known while compiling spares every step a multiplication.
    const auto column_words_of = [&](std::uint32_t symbol) {
      return match_masks_.data() + mask_slot_of_symbol_[symbol] * Column::kWords;
    };
    std::vector<Column> after_prefix;
    columns_after_pattern_prefixes(column, right, shareable, column_words_of, after_prefix);
    // One-word columns are cheap enough to keep four in registers, longer ones two.
    constexpr std::size_t kLanes = Column::kWords == 1 ? 4 : 2;
    for (const LengthGroup& group : table_.length_groups()) {
      other_ranges(group, [&](std::size_t first, std::size_t end) {
        measure_range<kLanes, Column>(after_prefix, right, group, first, end, column_words_of);
      });
    }
  });
  if (fitted) return;
  for (const LengthGroup& group : table_.length_groups()) {
    other_ranges(group, [&](std::size_t first, std::size_t end) {
      for (std::size_t e = first; e < end; ++e) {
        edits_[e] = wide_column_distance(right.size(), table_.symbols(entries[e]), words_of, column_scratch_);
      }
    });
  }
}

template <std::size_t Lanes, class Column, class MatchWords>
void QuizChoicePool::measure_range(std::span<const Column> after_prefix,
                                   std::basic_string_view<std::uint32_t> right, const LengthGroup& group,
                                   std::size_t first_entry, std::size_t end_entry,
                                   const MatchWords& match_words) {
  const std::uint32_t* texts = table_.symbol_data() + group.symbols_offset;
  const auto text_of = [&](std::size_t e) { return texts + (e - group.first_entry) * group.length; };
  const std::size_t shareable = std::min(group.length, after_prefix.size() - 1);
  const auto shared_prefix = [&](const std::uint32_t* text) {
    std::size_t shared = 0;
    while (shared < shareable && text[shared] == right[shared]) ++shared;
    return shared;
  };
  const auto measure = [&]<std::size_t Count>(std::size_t e) {
    std::array<const std::uint32_t*, Count> lanes{};
    std::array<std::size_t, Count> starts{};
    for (std::size_t lane = 0; lane < Count; ++lane) {
      lanes[lane] = text_of(e + lane);
      starts[lane] = shared_prefix(lanes[lane]);
    }
    const auto distances = column_distances<Count>(after_prefix, starts, lanes, group.length, match_words);
    std::copy(distances.begin(), distances.end(), edits_.begin() + static_cast<std::ptrdiff_t>(e));
  };
  std::size_t e = first_entry;
  for (; e + Lanes <= end_entry; e += Lanes) measure.template operator()<Lanes>(e);
  for (; e < end_entry; ++e) measure.template operator()<1>(e);
}

// The distinct distances of the candidates (every response but the right one) with how many candidates
// have each, ascending. A distance is edits / max(length), so within one length group each edit count
// is one distance, and equal fractions of different groups merge into one class.
void QuizChoicePool::count_distance_classes(std::size_t right_entry, std::size_t right_length) {
  classes_.clear();
  for (const LengthGroup& group : table_.length_groups()) {
    // Counted from the group's fewest edits up to its most: a long text's edit counts are large numbers
    // but few.
    std::size_t fewest = std::numeric_limits<std::size_t>::max();
    std::size_t most = 0;
    for (std::size_t e = group.first_entry; e < group.end_entry; ++e) {
      if (!is_candidate(e, right_entry)) continue;
      fewest = std::min(fewest, edits_[e]);
      most = std::max(most, edits_[e]);
    }
    if (fewest > most) continue;
    class_counts_.assign(most - fewest + 1, 0);
    for (std::size_t e = group.first_entry; e < group.end_entry; ++e) {
      if (is_candidate(e, right_entry)) ++class_counts_[edits_[e] - fewest];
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
// rank's distance and how many candidates lie closer; only the candidates at exactly those distances are
// compared as texts, gathered for all three ranks in one pass over the entries.
std::array<std::size_t, 3> QuizChoicePool::entries_at_ranks(const std::array<std::size_t, 3>& ranks,
                                                            std::size_t right_entry,
                                                            std::size_t right_length) {
  constexpr std::size_t kTargets = 3;
  // Each rank's class, its place among the tied lists (ranks of one class share one) and the candidates
  // closer than its class.
  std::array<const DistanceClass*, kTargets> class_of{};
  std::array<std::size_t, kTargets> list_of{};
  std::array<std::size_t, kTargets> closer{};
  for (std::size_t target = 0; target < kTargets; ++target) {
    auto found = classes_.begin();
    while (closer[target] + found->count <= ranks[target]) closer[target] += (found++)->count;
    class_of[target] = &*found;
    list_of[target] = target;
    for (std::size_t earlier = 0; earlier < target; ++earlier) {
      if (class_of[earlier] == class_of[target]) list_of[target] = list_of[earlier];
    }
    tied_[target].clear();
  }
  for (const LengthGroup& group : table_.length_groups()) {
    // The edit count that gives each list's distance in this group, if one does.
    const auto longer = static_cast<double>(std::max<std::size_t>({right_length, group.length, 1}));
    std::array<std::optional<std::size_t>, kTargets> edits_of_list;
    bool any = false;
    for (std::size_t target = 0; target < kTargets; ++target) {
      if (list_of[target] != target) continue;
      const double distance = class_of[target]->distance;
      const auto edits = static_cast<std::size_t>(std::llround(distance * longer));
      if (normalized_edit_distance(edits, right_length, group.length) != distance) continue;
      edits_of_list[target] = edits;
      any = true;
    }
    if (!any) continue;
    for (std::size_t e = group.first_entry; e < group.end_entry; ++e) {
      if (!is_candidate(e, right_entry)) continue;
      for (std::size_t list = 0; list < kTargets; ++list) {
        if (edits_of_list[list] == edits_[e]) tied_[list].push_back({table_.entries()[e].byte_prefix, e});
      }
    }
  }
  for (std::size_t target = 0; target < kTargets; ++target) {
    if (list_of[target] == target) key_past_shared_bytes(tied_[target]);
  }
  std::array<std::size_t, kTargets> entries{};
  for (std::size_t target = 0; target < kTargets; ++target) {
    std::vector<Tied>& tied = tied_[list_of[target]];
    assert(tied.size() == class_of[target]->count);
    // The candidates of a class differ in their texts, so the pick does not depend on their order.
    const auto tied_nth = tied.begin() + static_cast<std::ptrdiff_t>(ranks[target] - closer[target]);
    std::nth_element(tied.begin(), tied_nth, tied.end(), [this](const Tied& a, const Tied& b) {
      if (a.head != b.head) return a.head < b.head;
      return table_.entries()[a.entry].response < table_.entries()[b.entry].response;
    });
    entries[target] = tied_nth->entry;
  }
  return entries;
}

// Keys the tied candidates by their bytes past those all of them share (numbered responses share their
// words), so that ordering them compares whole texts only where those keys are equal.
void QuizChoicePool::key_past_shared_bytes(std::vector<Tied>& tied) const {
  if (tied.size() < 2) return;
  const auto response_of = [this](const Tied& candidate) {
    return table_.entries()[candidate.entry].response;
  };
  const std::string_view first = response_of(tied.front());
  std::size_t shared = first.size();
  for (const Tied& candidate : tied) {
    const std::string_view response = response_of(candidate);
    if (response.starts_with(first.substr(0, shared))) continue;
    const std::size_t comparable = std::min(shared, response.size());
    std::size_t same = 0;
    while (same < comparable && first[same] == response[same]) ++same;
    if (same == 0) return;
    shared = same;
  }
  for (Tied& candidate : tied) candidate.head = big_endian_head(response_of(candidate).substr(shared));
}

std::optional<QuizQuestion> QuizChoicePool::question_for(std::size_t index, std::uint64_t quiz_seed) {
  const QuizItemView& asked = item_views_[eligible_items_[index]];
  const std::size_t right_entry = table_.entry_of_item(eligible_items_[index]);
  if (candidates_.carried_entries < 4) return std::nullopt;
  const std::size_t candidates = candidates_.carried_entries - 1;
  const std::size_t right_length = table_.entries()[right_entry].symbols_length;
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
