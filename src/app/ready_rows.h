// The card list's rows: the row text of a study item (its first prompt line and its state markers) and the
// rows of the shown list. Pure; any thread may call these.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/study_item.h"
#include "settings/language.h"

namespace brelin {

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

// `text` with every CR LF pair made one LF; a lone CR stays.
std::string normalize_crlf_for_ready_list(std::string_view text);

}  // namespace brelin
