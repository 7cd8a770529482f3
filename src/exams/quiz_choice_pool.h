// Internal to src/exams: the quiz builder's working form of the items and the wrong-choice candidates of
// one direction, prepared once per quiz so that each question only ranks them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "exams/quiz_question.h"

namespace brelin {

// A quiz item seen through views into texts that outlive the build.
struct QuizItemView {
  std::string_view item_key;
  std::string_view base_key;
  std::string_view prompt;
  std::string_view response;
  QuizItemDirection direction = QuizItemDirection::Standard;
};

class QuizChoicePool {
 public:
  // The distinct responses of `direction` among `eligible` (byte equality), in eligible order, each with
  // its first item. Keeps views into `eligible`, which must outlive the pool.
  QuizChoicePool(std::span<const QuizItemView> eligible, QuizItemDirection direction);

  // The question for `eligible[index]`, an item of this pool's direction (see build_quiz_question).
  // Not thread-safe: the ranking reuses the pool's scratch space.
  std::optional<QuizQuestion> question_for(std::size_t index, std::uint64_t quiz_seed);

 private:
  struct Entry {
    std::size_t first_item;
    std::size_t symbols_offset;
    std::size_t symbols_length;
    // The response's first eight bytes as a big-endian number: most byte-order comparisons end here.
    std::uint64_t byte_prefix;
  };
  // The entries [first_entry, end_entry) whose folded texts have `length` symbols, stored one after
  // another from `symbols_offset`.
  struct LengthGroup {
    std::size_t first_entry;
    std::size_t end_entry;
    std::size_t symbols_offset;
    std::size_t length;
  };
  // A candidate at the distance of a wanted rank, with what orders it among the others there.
  struct Tied {
    std::uint64_t byte_prefix;
    std::size_t entry;
  };
  // Every candidate at one distance.
  struct DistanceClass {
    double distance;
    std::size_t count;
  };

  // A response met first at `first_item`; the folded text of a non-ASCII one is kept aside until the
  // layout (an ASCII text folds to its own lower-cased bytes).
  struct DistinctResponse {
    std::size_t first_item;
    std::size_t length;
    std::optional<std::size_t> folded_offset;
  };

  // Texts are stored as symbol numbers, so that a question's match masks are one table read per symbol.
  void lay_out_by_length(std::span<const DistinctResponse> distinct, std::u32string_view folded_non_ascii);
  void write_symbols(std::u32string_view folded, std::size_t offset);
  std::basic_string_view<std::uint32_t> symbols(const Entry& entry) const;
  void count_entries_with_symbols();
  std::size_t assign_mask_slots(std::basic_string_view<std::uint32_t> right);
  void measure_edits(std::size_t right_entry);
  template <std::size_t Lanes, class Column, class MatchWords>
  void measure_range(const Column& start, const LengthGroup& group, std::size_t first_entry,
                     std::size_t end_entry, const MatchWords& match_words);
  void count_distance_classes(std::size_t right_entry, std::size_t right_length);
  std::array<std::size_t, 3> entries_at_ranks(const std::array<std::size_t, 3>& ranks,
                                              std::size_t right_entry, std::size_t right_length);
  QuizChoice choice_of(std::size_t entry) const;

  std::span<const QuizItemView> eligible_;
  // Ordered by the length of their folded text.
  std::vector<Entry> entries_;
  std::vector<LengthGroup> length_groups_;
  // Response texts to their number in first-seen order, and those numbers to entries; the map's nodes
  // come from an arena freed with the pool.
  std::pmr::monotonic_buffer_resource response_arena_;
  std::pmr::unordered_map<std::string_view, std::size_t> entry_of_response_;
  std::vector<std::size_t> entry_of_distinct_;
  std::unordered_map<char32_t, std::uint32_t> symbol_of_code_point_;
  std::basic_string<std::uint32_t> symbols_;
  std::size_t alphabet_size_ = 0;
  // By symbol: how many entries hold it, and its slot in the right response's match words (0: none).
  std::vector<std::uint32_t> entries_with_symbol_;
  std::vector<std::uint32_t> mask_slot_of_symbol_;
  std::vector<std::uint32_t> slotted_symbols_;
  // The right response's match words: one per 64 pattern rows for every slot.
  std::vector<std::uint64_t> match_masks_;
  std::vector<std::uint64_t> column_scratch_;
  // Scratch space of one question: edit counts by entry, the distance classes and one class's entries.
  std::vector<std::size_t> edits_;
  std::vector<std::size_t> class_counts_;
  std::vector<DistanceClass> classes_;
  std::vector<Tied> tied_;
};

}  // namespace brelin
