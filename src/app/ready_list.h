// The ready screen's card list as one computation (its study items, what the filters read, the shown rows
// and the per-filter counts), the due counts of a would-be scheduled pass, and the selection tests the card
// buttons and menus ask.
//
// Each call reads the deck and the review database again, except the review statistics, which the state's
// cache hands out again while the answers, the recall rule and the items are unchanged.
// Threads: the GUI thread; the readers of the review database inside an exclusive borrow of the state.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/ready_clock_counts.h"
#include "app/ready_filters.h"
#include "app/ready_rows.h"
#include "common/result.h"
#include "engine/study_item.h"

namespace brelin {

struct ReadyList {
  // Forward and reverse, in item order: the deck snapshot's items, shared rather than copied.
  std::shared_ptr<const std::vector<StudyItem>> shared_items;
  ReadyFilterInputs inputs;
  std::vector<std::size_t> shown;  // indices into `items`, filtered and in display order
  std::optional<ReadyFilterCounts> filter_counts;
  // Read with the filter counts: what the counts that follow the clock need of each item.
  std::optional<ItemDueTimes> due_times;

  std::span<const StudyItem> items() const {
    return shared_items ? std::span<const StudyItem>(*shared_items) : std::span<const StudyItem>();
  }
};

// The card list of the state's filters and sort order; with `with_counts` also the fifteen filter counts
// (items matching the text filter that pass each filter). The selection is not touched.
// Errors: the first failing read's text (the review store's English text).
[[nodiscard]] Result<ReadyList, std::string> compute_ready_list(AppState& state, bool with_counts);

// The list with the filter counts from `inputs`, read for the deck's items with the counts, and `marks`,
// every filter's marks of those inputs: what compute_ready_list(state, true) gives while they are current.
// `counted`, a list of the same reads and text filter, lends its counts and due times instead of counting
// again; its Due and Not Due counts stay those of its own time.
ReadyList ready_list_from_marks(const AppState& state, ReadyFilterInputs inputs,
                                const ReadyFilterMarks& marks, const ReadyList* counted = nullptr);

// The list built from what can still be read: the order of compute_ready_list_order, the items (forward
// alone when the reversed-card keys cannot be read) and each key set that can be read (empty otherwise).
// No counts. Never fails.
ReadyList compute_fallback_ready_list(AppState& state);

// The rows of `list.shown`: their texts and their items' keys.
ReadyRows ready_list_rows(const ReadyList& list, Language language);

struct ReadyQueueCounts {
  std::uint64_t scheduled_cards = 0;  // entries a scheduled pass would get now, ahead entries included
  std::uint64_t due_cards = 0;        // entries that are not ahead entries

  friend bool operator==(const ReadyQueueCounts&, const ReadyQueueCounts&) = default;
};

// What a scheduled pass would take now (seed 0, target `minimum_cards_per_session`). 0 and 0 for a deck
// without cards. Errors: the clock's text unchanged when it reads before 1970; "Could not build the study
// queue: {error}" (translated) when the items, schedules, suspended or deferred keys cannot be read.
[[nodiscard]] Result<ReadyQueueCounts, std::string> compute_ready_queue(AppState& state);

// compute_ready_queue from what `list` has read already at `list.inputs.now`, for a list computed with the
// filter counts (which read every input the queue needs); without the counts, compute_ready_queue(state).
// Errors as there.
[[nodiscard]] Result<ReadyQueueCounts, std::string> compute_ready_queue(AppState& state,
                                                                        const ReadyList& list);

// True when `selected_item_key` names a study item the list of compute_ready_list_order shows (items rebuilt
// with the forward items alone when the reversed-card keys cannot be read). Reads the list anew.
bool ready_selection_is_shown(AppState& state);

// The same test over `items`, the deck's study items as the caller has built them.
bool ready_selection_is_shown(AppState& state, std::span<const StudyItem> items);

// How many items of `list` are neither suspended nor deferred, and how many of those are flagged.
struct ActiveItemCounts {
  std::uint64_t active = 0;
  std::uint64_t flagged = 0;
};
ActiveItemCounts count_active_items(const ReadyList& list);

// True when the deck yields at least one study item.
bool deck_has_study_items(const AppState& state);

}  // namespace brelin
