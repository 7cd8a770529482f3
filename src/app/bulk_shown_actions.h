// One state change for every study item the card list shows (after its filters and sort): flag, unflag,
// suspend or unsuspend, written in one review-database transaction.
//
// Threads: the GUI thread, inside the handler's borrow of the application state.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/ready_list.h"
#include "common/result.h"

namespace brelin {

enum class BulkShownCardAction : std::uint8_t { Flag = 0, Unflag = 1, Suspend = 2, Unsuspend = 3 };

struct BulkShownCardCounts {
  std::uint64_t shown = 0;
  std::uint64_t changed = 0;

  friend bool operator==(const BulkShownCardCounts&, const BulkShownCardCounts&) = default;
};

// The keys of `shown_keys`, in their order, that the action would change. Errors: the state set's query text.
[[nodiscard]] Result<std::vector<std::string>, std::string> cards_changed_by_bulk_action(
    AppState& state, BulkShownCardAction action, std::span<const std::string> shown_keys);

// How many items the list shows and how many of them the action would change; ignores any session.
// Errors: the texts of the shown list and of the state set.
[[nodiscard]] Result<BulkShownCardCounts, std::string> shown_cards_for_bulk_action(
    AppState& state, BulkShownCardAction action);

// Whether the action would change at least one of the rows of `list`, with the flagged and suspended keys
// the list has read.
bool bulk_action_changes_any_shown(const ReadyList& list, BulkShownCardAction action);

// Changes the shown items that need it and returns how many; with none, nothing (not even the status)
// changes. Errors: the refusal during a session, the shown list's and the database's texts; no row changes
// then.
[[nodiscard]] Result<std::uint64_t, std::string> apply_bulk_action_to_shown_cards(AppState& state,
                                                                                  BulkShownCardAction action);

}  // namespace brelin
