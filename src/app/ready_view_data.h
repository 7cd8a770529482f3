// What one refresh of the ready view reads of the deck and the review database, read once and handed to
// each step of that refresh (the shown items, the queue, the status bar, the summary, the rows, the filter
// counts, the start buttons and the card menu), so that no step reads it again. The next refresh reads
// everything anew, except the review statistics while the state's cache still holds them.
//
// Threads: the GUI thread; the readers of the review database inside an exclusive borrow of the state.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "app/app_state.h"
#include "app/ready_list.h"
#include "app/ready_screen_texts.h"
#include "common/result.h"

namespace brelin {

// What the ready view shows when its list could not be read: each part read again on its own, as far as it
// can be.
struct ReadyListFallback {
  // compute_fallback_ready_list: the rows and the selection follow it.
  ReadyList rows;
  // ready_status_bar_text of the state.
  std::string status_bar;
  // The active and the flagged available items now; none when their read failed.
  std::optional<std::uint64_t> active;
  std::optional<std::uint64_t> flagged;
  // By BulkShownCardAction: whether the action would change a shown card (false when a read failed).
  std::array<bool, 4> bulk_changes{};
};

struct ReadyViewData {
  // The card list, with its filter counts when asked for; the error text of the first failing read
  // otherwise.
  Result<ReadyList, std::string> list;
  // compute_ready_queue, from the list when it could be computed.
  ReadyQueueResult queue;
  // count_duplicate_prompt_cards of the deck's cards.
  std::uint64_t duplicate_prompt_cards = 0;
  // Whether a bulk reversal would reverse at least one card. Errors: the reversed-key query's text.
  Result<bool, std::string> any_card_eligible_for_reversal;
  // count_last_bulk_reversal_of_deck.
  Result<std::uint64_t, std::string> last_bulk_reversal_cards = std::uint64_t{0};
  // Set exactly when `list` failed.
  std::optional<ReadyListFallback> fallback;

  // The list the rows, the selection and the card states follow: the list, or the fallback's.
  const ReadyList& rows() const { return list ? *list : fallback->rows; }
};

// Reads everything a refresh of the ready view needs, the filter counts included; when the list fails, the
// fallback. Never fails: each part carries its own error.
ReadyViewData load_ready_view_data(AppState& state);

// The selection carried over by its item key to the rows of `data`.
void carry_selection_to_read_list(AppState& state, const ReadyViewData& data);

}  // namespace brelin
