#include "exams/quiz_response_table.h"

#include <algorithm>
#include <memory_resource>
#include <new>
#include <numeric>
#include <utility>

#include "common/ascii_text.h"
#include "common/text.h"
#include "exams/levenshtein.h"

namespace brelin {
namespace {

constexpr std::uint32_t kAsciiSymbols = 128;
// Lengths up to which a counting table by length is always fine.
constexpr std::size_t kDirectLengthClasses = 4096;
// A build looks whether it is still wanted every this many items, so that a stop costs little waiting.
constexpr std::size_t kStopCheckInterval = 4096;

void throw_if_stopped(const std::stop_token& stop, std::size_t done) {
  if (done % kStopCheckInterval == 0 && stop.stop_requested()) throw QuizResponseTable::Stopped{};
}

struct LengthClasses {
  std::vector<std::size_t> class_of;   // by distinct response
  std::vector<std::size_t> length_of;  // by class, ascending
};

// The responses' lengths numbered in ascending order, for a counting sort by length. The lengths number
// themselves unless the longest is far beyond the table's size, where a table by length would be mostly
// empty (one long response would cost its length in every build).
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

QuizResponseTable::QuizResponseTable(std::span<const QuizItemView> items, QuizItemDirection direction,
                                     const std::stop_token& stop)
    : direction_(direction), entry_of_item_(items.size(), kNoEntry) {
  // Response texts to their number in first-seen order; the map's nodes come from an arena freed at once.
  std::pmr::monotonic_buffer_resource arena;
  std::pmr::unordered_map<std::string_view, std::size_t> distinct_of_response(&arena);
  distinct_of_response.reserve(items.size());
  std::vector<DistinctResponse> distinct;
  std::vector<std::size_t> distinct_of_item(items.size(), kNoEntry);
  std::u32string folded_non_ascii;
  for (std::size_t i = 0; i < items.size(); ++i) {
    throw_if_stopped(stop, i);
    if (items[i].direction != direction) continue;
    const std::string_view response = items[i].response;
    const auto [found, added] = distinct_of_response.try_emplace(response, distinct.size());
    distinct_of_item[i] = found->second;
    if (!added) continue;
    if (is_ascii(response)) {
      distinct.push_back({response, response.size(), std::nullopt});
    } else {
      const std::size_t offset = folded_non_ascii.size();
      append_folded_for_edit_distance(response, folded_non_ascii);
      distinct.push_back({response, folded_non_ascii.size() - offset, offset});
    }
  }
  lay_out_by_length(distinct, folded_non_ascii, distinct_of_item, stop);
}

// How many entries hold each symbol: a symbol only the measured response holds needs no match words.
void QuizResponseTable::count_entries_with_symbols(std::size_t alphabet_size) {
  entries_with_symbol_.assign(alphabet_size, 0);
  std::vector<std::size_t> last_entry(alphabet_size, entries_.size());
  for (std::size_t e = 0; e < entries_.size(); ++e) {
    for (const std::uint32_t symbol : symbols(entries_[e])) {
      if (last_entry[symbol] == e) continue;
      last_entry[symbol] = e;
      ++entries_with_symbol_[symbol];
    }
  }
}

// Places the entries and their symbols by text length (a counting sort that keeps item order within a
// length), so that every question reads them front to back with texts of one length side by side.
void QuizResponseTable::lay_out_by_length(std::span<const DistinctResponse> distinct,
                                          std::u32string_view folded_non_ascii,
                                          std::span<const std::size_t> distinct_of_item,
                                          const std::stop_token& stop) {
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
  std::vector<std::size_t> entry_of_distinct(distinct.size());
  std::unordered_map<char32_t, std::uint32_t> symbol_of_code_point;
  for (std::size_t d = 0; d < distinct.size(); ++d) {
    throw_if_stopped(stop, d);
    const DistinctResponse& response = distinct[d];
    const std::size_t e = next_entry[classes.class_of[d]]++;
    const LengthGroup& in = length_groups_[group_of_class[classes.class_of[d]]];
    const std::size_t offset = in.symbols_offset + (e - in.first_entry) * in.length;
    const std::string_view text = response.response;
    entries_[e] = {text, offset, response.length, big_endian_head(text)};
    entry_of_distinct[d] = e;
    if (response.folded_offset) {
      write_symbols(folded_non_ascii.substr(*response.folded_offset, response.length), offset,
                    symbol_of_code_point);
    } else {
      for (std::size_t i = 0; i < text.size(); ++i)
        symbols_[offset + i] = static_cast<std::uint8_t>(ascii_lower(text[i]));
    }
  }
  for (std::size_t i = 0; i < distinct_of_item.size(); ++i) {
    if (distinct_of_item[i] != kNoEntry) entry_of_item_[i] = entry_of_distinct[distinct_of_item[i]];
  }
  count_entries_with_symbols(kAsciiSymbols + symbol_of_code_point.size());
}

// Folded code points become small symbol numbers (ASCII keeps its own).
void QuizResponseTable::write_symbols(std::u32string_view folded, std::size_t offset,
                                      std::unordered_map<char32_t, std::uint32_t>& symbol_of_code_point) {
  for (const char32_t c : folded) {
    if (c < kAsciiSymbols) {
      symbols_[offset++] = c;
      continue;
    }
    const auto next = static_cast<std::uint32_t>(kAsciiSymbols + symbol_of_code_point.size());
    symbols_[offset++] = symbol_of_code_point.try_emplace(c, next).first->second;
  }
}

QuizItemView quiz_item_view(const StudyItem& item) {
  return {item.key, strip_reverse_suffix(item.key).value_or(item.key), item.datum.prompt, item.datum.response,
          item.is_reverse ? QuizItemDirection::Reverse : QuizItemDirection::Standard};
}

const QuizResponseTable& QuizResponseTables::table(QuizItemDirection direction) const {
  return table(direction, std::stop_token());
}

const QuizResponseTable& QuizResponseTables::table(QuizItemDirection direction,
                                                   const std::stop_token& stop) const {
  const auto slot = static_cast<std::size_t>(direction);
  std::call_once(built_[slot], [&] { tables_[slot].emplace(views(), direction, stop); });
  return *tables_[slot];
}

std::span<const QuizItemView> QuizResponseTables::views() const {
  std::call_once(viewed_, [&] {
    views_.reserve(items_.size());
    for (const StudyItem& item : items_) views_.push_back(quiz_item_view(item));
  });
  return views_;
}

void QuizResponseTables::build_ahead() const {
  if (ahead_.beside()) return;
  // Without a thread nothing starts: the first quiz builds its tables.
  if (auto building = try_fork_work([this, stop = stop_ahead_.get_token()] {
        // A stopped or failed build leaves its table to be made on first use.
        try {
          table(QuizItemDirection::Standard, stop);
          table(QuizItemDirection::Reverse, stop);
        } catch (const QuizResponseTable::Stopped&) {
        } catch (const std::bad_alloc&) {
        }
      }))
    ahead_ = std::move(*building);
}

}  // namespace brelin
