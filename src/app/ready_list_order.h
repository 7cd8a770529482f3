// The card list's order: which study items match the filter text and the card filter, in the chosen sort
// order, and carrying the selection over to it after every change of the deck, a card's state, the filters or
// the sort. Also the per-item look-ups the filters and sort orders need.
//
// The study items come from the deck snapshot; card states are read from the review database on each
// computation, the schedules and the answer statistics through the state's read cache, so a change there
// shows on the next computation without any invalidation.
//
// Threads: the GUI thread; the readers of the review database inside an exclusive borrow of the state.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/ready_filters.h"
#include "common/result.h"
#include "engine/scheduler.h"
#include "engine/study_item.h"

namespace brelin {

// Carries the selection over by its item key to the list the state's filters and sort order give now (the
// top row when its item is not shown). Never fails: see compute_ready_list_order.
void carry_selection_to_current_list(AppState& state);

// The shown items in list order, as indices into the deck's study items. When something cannot be read, the
// error is dropped and the result is every item matching the filter text, in item order; the next refresh
// tries again.
std::vector<std::size_t> compute_ready_list_order(AppState& state);

// The item keys the card list would show, in order, for `cards` (the deck's own or a changed list about to be
// stored); the reversed-card keys come from the deck snapshot, card states and schedules from the open deck's
// database and the non-reversible cards from its cards. Errors: the first failing step's text, no fallback.
[[nodiscard]] Result<std::vector<std::string>, std::string> compute_shown_study_items(
    AppState& state, std::span<const Datum> cards);

// What the card filters, sort orders and rows read of `items` (the deck's study items) for one list
// computation, loaded in a fixed order: schedules, suspended, flagged and deferred keys (at the clock's time,
// 0 before 1970), the non-reversible cards and the review statistics. The schedules and the statistics are
// read only when the view uses them, or always with `for_counts` (the per-filter counts use them all).
// Errors: the first failing read's text.
[[nodiscard]] Result<ReadyFilterInputs, std::string> load_ready_filter_inputs(
    AppState& state, std::span<const StudyItem> items, bool for_counts);

// The stored schedule of each item that has one, by item key (a reverse item's under its own key), kept by
// the state's read cache while the database and the items are unchanged. Errors: the store's text.
[[nodiscard]] Result<SharedCardSchedules, std::string> load_study_item_schedules(
    AppState& state, std::span<const StudyItem> items);

// Whether the deck has at least one reverse study item. Never fails today.
[[nodiscard]] Result<bool, std::string> deck_has_reverse_study_items(const AppState& state);

}  // namespace brelin
