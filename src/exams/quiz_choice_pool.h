// Internal to src/exams: one quiz's wrong-choice candidates of one direction, as a view of the response
// table of the deck's items: the entries its own items carry, each with its first such item, so that each
// question only ranks them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "exams/quiz_question.h"
#include "exams/quiz_response_table.h"

namespace brelin {

// The candidates of the quiz whose items are `eligible_items` (table items): the distinct responses of
// `table`'s direction that an eligible item carries, each with its first eligible item. Marked once per
// quiz and direction, and read by the pools of every ranking thread.
struct QuizCandidates {
  QuizCandidates(const QuizResponseTable& table, std::span<const std::size_t> eligible_items);

  // By entry: the first eligible item carrying it (kNoEntry: none), and how many entries some item carries.
  std::vector<std::size_t> first_eligible;
  std::size_t carried_entries = 0;
};

class QuizChoicePool {
 public:
  // The pool of the quiz whose items are `eligible_items` (table items, each viewed by `item_views`, which
  // holds a view of every table item) and whose candidates in `table` are `candidates`. Keeps references
  // to all four, which must outlive the pool.
  QuizChoicePool(const QuizResponseTable& table, const QuizCandidates& candidates,
                 std::span<const QuizItemView> item_views, std::span<const std::size_t> eligible_items);

  // The question for the eligible item at `index`, an item of this pool's direction (see
  // build_quiz_question).
  // Not thread-safe: the ranking reuses the pool's scratch space.
  std::optional<QuizQuestion> question_for(std::size_t index, std::uint64_t quiz_seed);

 private:
  using Entry = QuizResponseTable::Entry;
  using LengthGroup = QuizResponseTable::LengthGroup;
  // A candidate at the distance of a wanted rank, with what orders it among the others there.
  struct Tied {
    // big_endian_head of its response, or of the part past the bytes every tied candidate shares.
    std::uint64_t head;
    std::size_t entry;
  };
  // Every candidate at one distance.
  struct DistanceClass {
    double distance;
    std::size_t count;
  };

  bool is_candidate(std::size_t entry, std::size_t right_entry) const {
    return entry != right_entry && candidates_.first_eligible[entry] != QuizResponseTable::kNoEntry;
  }
  std::size_t assign_mask_slots(std::basic_string_view<std::uint32_t> right);
  void measure_edits(std::size_t right_entry);
  template <std::size_t Lanes, class Column, class MatchWords>
  void measure_range(std::span<const Column> after_prefix, std::basic_string_view<std::uint32_t> right,
                     const LengthGroup& group, std::size_t first_entry, std::size_t end_entry,
                     const MatchWords& match_words);
  void count_distance_classes(std::size_t right_entry, std::size_t right_length);
  std::array<std::size_t, 3> entries_at_ranks(const std::array<std::size_t, 3>& ranks,
                                              std::size_t right_entry, std::size_t right_length);
  void key_past_shared_bytes(std::vector<Tied>& tied) const;
  QuizChoice choice_of(std::size_t entry) const;

  const QuizResponseTable& table_;
  const QuizCandidates& candidates_;
  std::span<const QuizItemView> item_views_;
  std::span<const std::size_t> eligible_items_;
  // By symbol: its slot in the right response's match words (0: none).
  std::vector<std::uint32_t> mask_slot_of_symbol_;
  std::vector<std::uint32_t> slotted_symbols_;
  // The right response's match words: one per 64 pattern rows for every slot.
  std::vector<std::uint64_t> match_masks_;
  std::vector<std::uint64_t> column_scratch_;
  // Scratch space of one question: edit counts by entry, the distance classes and one class's entries.
  std::vector<std::size_t> edits_;
  std::vector<std::size_t> class_counts_;
  std::vector<DistanceClass> classes_;
  // The tied candidates of each wanted rank's distance; ranks at one distance share the first's list.
  std::array<std::vector<Tied>, 3> tied_;
};

}  // namespace brelin
