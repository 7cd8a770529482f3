// The card list's rows: the row text of a study item (its first prompt line and its state markers), the rows
// of the shown list, and the least change that brings the list box's rows up to date. Pure; any thread may
// call these.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/study_item.h"
#include "settings/language.h"

namespace brelin {

// How the list box's rows (the old rows) become the new ones.
struct Unchanged {
  friend bool operator==(const Unchanged&, const Unchanged&) = default;
};
// The new rows are the old ones followed by `text`.
struct AppendRow {
  std::string text;
  friend bool operator==(const AppendRow&, const AppendRow&) = default;
};
// The new rows are the old ones without the row at `index`.
struct RemoveRow {
  std::size_t index = 0;
  friend bool operator==(const RemoveRow&, const RemoveRow&) = default;
};
// Any other difference: the list is rebuilt from `rows`.
struct ReplaceAll {
  std::vector<std::string> rows;
  friend bool operator==(const ReplaceAll&, const ReplaceAll&) = default;
};
using ListRowsUpdate = std::variant<Unchanged, AppendRow, RemoveRow, ReplaceAll>;

// The head of the item's prompt (its first non-blank line, trimmed; " ..." after it when the prompt has more
// lines), then " (reverse)", " (suspended)", " (flagged)", " (deferred)", " (non-reversible)" for each state
// that holds, each marker translated into `language`.
std::string ready_row_text(const StudyItem& item, const DatumKeySet& suspended_keys,
                           const DatumKeySet& flagged_keys, const DatumKeySet& deferred_keys,
                           const DatumKeySet& non_reversible_keys, Language language);

// One row per entry of `shown` (indices into `items`, in display order); an index past the items gets no row.
std::vector<std::string> build_ready_list_row_texts(
    std::span<const StudyItem> items, std::span<const std::size_t> shown, const DatumKeySet& suspended_keys,
    const DatumKeySet& flagged_keys, const DatumKeySet& deferred_keys, const DatumKeySet& non_reversible_keys,
    Language language);

// The least change from `old_rows` to `new_rows`, rows compared byte for byte: unchanged; one row appended at
// the end; one row removed (the first index that works); otherwise all rows replaced.
ListRowsUpdate plan_list_rows_update(std::span<const std::string> old_rows,
                                     std::vector<std::string> new_rows);

// `text` with every CR LF pair made one LF; a lone CR stays.
std::string normalize_crlf_for_ready_list(std::string_view text);

}  // namespace brelin
