// Reverse cards: the rule that no two reversed cards share a response, the single-card toggle, and bulk
// reversal with its undo. Which cards have a reverse card lives in the review database, never in the deck.
//
// Errors are texts for an error box: the translated refusals below and the review database's English texts.
// A failure changes neither the database nor the state.
//
// Threads: the GUI thread, inside the handler's exclusive borrow of the application state.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "common/result.h"
#include "engine/study_item.h"

namespace brelin {

// The datum keys of the state's cards that carry the non-reversible mark, kept with the deck snapshot.
const DatumKeySet& non_reversible_card_keys(const AppState& state);

// How many cards of `cards` (the one at `index` included) are in `reversed_keys` and share the normalised
// response of `cards[index]`; 0 for an index past the list.
std::uint64_t count_reversed_cards_with_same_response(std::span<const Datum> cards,
                                                      const DatumKeySet& reversed_keys, std::size_t index);

// Success when no two reversed cards of `cards` share a normalised response. Errors: "This card cannot be
// reversed because another card has the same response.".
[[nodiscard]] Result<void, std::string> check_reversed_responses_unique(const AppState& state,
                                                                        std::span<const Datum> cards);

// Adds or removes the selected card's reverse card (a selected reverse item removes itself and selects its
// parent). Errors: the refusal during a session, "There is no selected card to edit.", "This card is marked
// non-reversible.", the same-response refusal, database texts.
[[nodiscard]] Result<void, std::string> toggle_selected_card_reversal(AppState& state);

// Indices, in deck order, of the cards a bulk reversal would turn around. Never fails today; the result type
// stays for the callers' one error path.
[[nodiscard]] Result<std::vector<std::size_t>, std::string> list_cards_eligible_for_reversal(
    const AppState& state);

// Reverses every eligible card as one bulk batch, after the review database backup when any is eligible.
// Returns the number reversed. Errors: the refusal during a session, the backup's and the database's texts.
[[nodiscard]] Result<std::uint64_t, std::string> make_eligible_cards_reversible(AppState& state);

// The number of reverse cards the newest bulk batch still holds; 0 without one. Errors: database texts.
[[nodiscard]] Result<std::uint64_t, std::string> count_last_bulk_reversal_of_deck(AppState& state);

// Removes the newest bulk batch's reverse cards, after the review database backup, and returns how many.
// Errors: the refusal during a session, "There is no bulk reversal to undo.", backup and database texts.
[[nodiscard]] Result<std::uint64_t, std::string> undo_last_bulk_reversal_of_deck(AppState& state);

}  // namespace brelin
