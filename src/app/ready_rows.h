// The card list's rows: the row text of a study item (its first prompt line and its state markers) and the
// rows of the shown list. Pure; any thread may call these.
#pragma once

#include <cstddef>
#include <memory>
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

// The rows of a shown list: each row's text and its item's key, in row order.
struct ReadyRows {
  std::vector<std::string> texts;
  std::vector<std::string> keys;

  friend bool operator==(const ReadyRows&, const ReadyRows&) = default;
};

// Rows shared, read-only, by the reads that built them, every model drawn from them and the card list that
// shows them: a model is copied without copying its rows. Compared by what they hold.
class SharedReadyRows {
 public:
  SharedReadyRows();
  explicit SharedReadyRows(ReadyRows rows);

  const ReadyRows& operator*() const { return *rows_; }
  const ReadyRows* operator->() const { return rows_.get(); }
  const std::shared_ptr<const ReadyRows>& share() const { return rows_; }

  friend bool operator==(const SharedReadyRows& a, const SharedReadyRows& b) {
    return a.rows_ == b.rows_ || *a.rows_ == *b.rows_;
  }

 private:
  std::shared_ptr<const ReadyRows> rows_;  // never null
};

// `text` with every CR LF pair made one LF; a lone CR stays.
std::string normalize_crlf_for_ready_list(std::string_view text);

}  // namespace brelin
