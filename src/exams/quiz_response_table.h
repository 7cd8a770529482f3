// The distinct responses of one quiz direction laid out for the distractor ranking: folded into symbol
// numbers and grouped by length. Building it folds every response of a deck, which costs far more than a
// quiz's questions, so one table serves every quiz while the deck's items are unchanged; each quiz only
// marks which of its responses its own items carry.
//
// Ownership: keeps views into the response texts it was built from, which must outlive it.
// Threads: immutable once built; any thread may read it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/fork_join.h"
#include "engine/study_item.h"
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

class QuizResponseTable {
 public:
  inline static constexpr std::size_t kNoEntry = static_cast<std::size_t>(-1);

  struct Entry {
    std::string_view response;
    std::size_t symbols_offset = 0;
    std::size_t symbols_length = 0;
    // big_endian_head of the response: most byte-order comparisons end here.
    std::uint64_t byte_prefix = 0;
  };
  // The entries [first_entry, end_entry) whose folded texts have `length` symbols, stored one after
  // another from `symbols_offset`.
  struct LengthGroup {
    std::size_t first_entry = 0;
    std::size_t end_entry = 0;
    std::size_t symbols_offset = 0;
    std::size_t length = 0;
  };

  // Thrown by a build whose stop was requested.
  struct Stopped {};

  // The distinct responses (byte equality) of the items of `items` in `direction`.
  // Errors: throws Stopped, leaving nothing behind, once `stop` is requested.
  QuizResponseTable(std::span<const QuizItemView> items, QuizItemDirection direction,
                    const std::stop_token& stop = {});

  QuizItemDirection direction() const { return direction_; }
  // The entry of `items[item]`'s response; kNoEntry for an item of the other direction.
  std::size_t entry_of_item(std::size_t item) const { return entry_of_item_[item]; }
  std::size_t item_count() const { return entry_of_item_.size(); }
  // Ordered by the length of their folded text.
  const std::vector<Entry>& entries() const { return entries_; }
  const std::vector<LengthGroup>& length_groups() const { return length_groups_; }
  const std::uint32_t* symbol_data() const { return symbols_.data(); }
  std::basic_string_view<std::uint32_t> symbols(const Entry& entry) const {
    return std::basic_string_view<std::uint32_t>(symbols_).substr(entry.symbols_offset, entry.symbols_length);
  }
  std::size_t alphabet_size() const { return entries_with_symbol_.size(); }
  // How many entries hold `symbol`.
  std::uint32_t entries_with_symbol(std::uint32_t symbol) const { return entries_with_symbol_[symbol]; }

 private:
  // A response met first at `first_item`; the folded text of a non-ASCII one is kept aside until the
  // layout (an ASCII text folds to its own lower-cased bytes).
  struct DistinctResponse {
    std::string_view response;
    std::size_t length;
    std::optional<std::size_t> folded_offset;
  };

  void lay_out_by_length(std::span<const DistinctResponse> distinct, std::u32string_view folded_non_ascii,
                         std::span<const std::size_t> distinct_of_item, const std::stop_token& stop);
  void write_symbols(std::u32string_view folded, std::size_t offset,
                     std::unordered_map<char32_t, std::uint32_t>& symbol_of_code_point);
  void count_entries_with_symbols(std::size_t alphabet_size);

  QuizItemDirection direction_;
  std::vector<std::size_t> entry_of_item_;
  std::vector<Entry> entries_;
  std::vector<LengthGroup> length_groups_;
  std::basic_string<std::uint32_t> symbols_;
  std::vector<std::uint32_t> entries_with_symbol_;
};

// The response tables of a list of study items, one per direction, and the quiz's views of the items, each
// built once and kept: on its first use, or ahead on a thread of its own.
//
// Ownership: keeps a view of the items, which must outlive it. Threads: any; the first use of a direction
// builds its table once, whichever thread asks, and a use while the build ahead makes it waits for it.
class QuizResponseTables {
 public:
  explicit QuizResponseTables(std::span<const StudyItem> items) : items_(items) {}
  QuizResponseTables(const QuizResponseTables&) = delete;
  QuizResponseTables& operator=(const QuizResponseTables&) = delete;
  // Stops a build ahead that is still running and waits for it (a stop lands within a few thousand items).
  ~QuizResponseTables() { stop_ahead_.request_stop(); }

  std::span<const StudyItem> items() const { return items_; }
  // The quiz's view of each of items(), in the same order; made once, on its first use or ahead.
  std::span<const QuizItemView> views() const;
  // The table of the items of `direction`, item numbers being positions in items().
  const QuizResponseTable& table(QuizItemDirection direction) const;

  // Starts building both tables on a thread of its own, the first time only, so that the first quiz finds
  // them made. Without a thread to be had nothing starts, and the first quiz builds what it needs.
  // Threads: one thread at a time may call it.
  void build_ahead() const;

 private:
  const QuizResponseTable& table(QuizItemDirection direction, const std::stop_token& stop) const;

  std::span<const StudyItem> items_;
  mutable std::once_flag viewed_;
  mutable std::vector<QuizItemView> views_;
  mutable std::array<std::once_flag, 2> built_;
  mutable std::array<std::optional<QuizResponseTable>, 2> tables_;
  std::stop_source stop_ahead_;
  // Last, so that it is stopped and joined before the tables go.
  mutable ForkedWork ahead_;
};

// The view of `item` a quiz asks: a reverse item's sides are swapped already.
QuizItemView quiz_item_view(const StudyItem& item);

}  // namespace brelin
