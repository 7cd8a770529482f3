/*
 * Turns study items into the text rows of the card list. Each row starts from the prompt's head
 * and gains the markers of the item's states; a whole list is built in parallel ranges and then
 * closed up where an index had no item. The finished rows can be held in a shared read-only
 * object, and a separate helper evens out line endings.
 */
#include "app/ready_rows.h"

#include <algorithm>
#include <array>
#include <utility>

#include "common/fork_join.h"
#include "common/text.h"
#include "settings/translations.h"

namespace brelin {
namespace {

// The first line that is not blank, trimmed; the whole prompt trimmed when every line is blank.
std::string_view row_head(std::string_view prompt) {
  for (std::string_view line : split_lf_lines(prompt)) {
    if (!is_blank(line)) return trim_white_space(line);
  }
  return trim_white_space(prompt);
}

// A line feed counts only with something after it: "a\n" has no further line, "a\nb" has.
bool has_further_lines(std::string_view prompt) {
  const std::size_t line_feed = prompt.find('\n');
  return line_feed != std::string_view::npos && line_feed + 1 < prompt.size();
}

}  // namespace

std::string ready_row_text(const StudyItem& item, const DatumKeySet& suspended_keys,
                           const DatumKeySet& flagged_keys, const DatumKeySet& deferred_keys,
                           const DatumKeySet& non_reversible_keys, Language language) {
  const std::string_view prompt = item.datum.prompt;
  std::string row(row_head(prompt));
  if (has_further_lines(prompt)) row += " ...";
  // The array order is the order of the markers in the row. A reverse, flagged item with the
  // prompt "cat\ndog" reads "cat ... (reverse) (flagged)" before translation.
  const std::array<std::pair<bool, std::string_view>, 5> markers{{
      {item.is_reverse, "(reverse)"},
      {suspended_keys.contains(item.key), "(suspended)"},
      {flagged_keys.contains(item.key), "(flagged)"},
      {deferred_keys.contains(item.key), "(deferred)"},
      {non_reversible_keys.contains(item.key), "(non-reversible)"},
  }};
  for (const auto& [holds, marker] : markers) {
    if (!holds) continue;
    row += ' ';
    row += lookup_translation(language_code(language), marker);
  }
  return row;
}

std::vector<std::string> build_ready_list_row_texts(
    std::span<const StudyItem> items, std::span<const std::size_t> shown, const DatumKeySet& suspended_keys,
    const DatumKeySet& flagged_keys, const DatumKeySet& deferred_keys, const DatumKeySet& non_reversible_keys,
    Language language) {
  // Every slot exists before the work is split, so each range writes only its own strings and the
  // vector never grows while others use it.
  std::vector<std::string> rows(shown.size());
  fork_join_ranges(shown.size(), kLeastItemsPerRange, [&](std::size_t begin, std::size_t end) {
    for (std::size_t at = begin; at < end; ++at) {
      if (shown[at] >= items.size()) continue;
      rows[at] = ready_row_text(items[shown[at]], suspended_keys, flagged_keys, deferred_keys,
                                non_reversible_keys, language);
    }
  });
  // An index past the items has no row.
  std::size_t kept = 0;
  // Moves the kept rows forward in order. With 5 items and shown indices 2, 9, 0, slot 1 stays
  // unfilled, slot 2 moves into slot 1 and the result has 2 rows. The index is tested again
  // because an empty text alone would not prove that the item is missing.
  for (std::size_t at = 0; at < shown.size(); ++at) {
    if (shown[at] >= items.size()) continue;
    if (kept != at) rows[kept] = std::move(rows[at]);
    ++kept;
  }
  rows.resize(kept);
  return rows;
}

// Points at an empty ReadyRows rather than at nothing, so a default object can be dereferenced and
// compared.
SharedReadyRows::SharedReadyRows() : SharedReadyRows(ReadyRows{}) {}

SharedReadyRows::SharedReadyRows(ReadyRows rows)
    : rows_(std::make_shared<const ReadyRows>(std::move(rows))) {}

std::string normalize_crlf_for_ready_list(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Skips the CR only; the LF is copied on the next turn. In CR CR LF the first CR stays, as its
    // neighbour is not an LF.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

}  // namespace brelin
