// What one refresh of the ready view reads of the deck and the review database, read once and handed to
// each step of that refresh (the shown items, the queue, the status bar, the summary, the rows, the filter
// counts, the start buttons and the card menu), so that no step reads it again. The next refresh reads
// everything anew, except the review statistics while the state's cache still holds them.
//
// Threads: the GUI thread, inside a borrow of the application state.
#pragma once

#include <cstdint>
#include <string>

#include "app/app_state.h"
#include "app/ready_list.h"
#include "app/ready_screen_texts.h"
#include "common/result.h"

namespace brelin {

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
};

// Reads everything a refresh of the ready view needs (`with_filter_counts`), or the card menu alone (without
// them, the review statistics are not read and the queue reads the schedules itself). Never fails: each part
// carries its own error.
ReadyViewData load_ready_view_data(const AppState& state, bool with_filter_counts);

// The selection carried over by its item key to the list's rows, as carry_selection_to_current_list would
// carry it; that function itself when the list could not be computed.
void carry_selection_to_read_list(AppState& state, const ReadyViewData& data);

}  // namespace brelin
