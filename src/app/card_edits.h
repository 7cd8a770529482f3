// Adding, editing and removing cards: the card-list rules every saved deck keeps, ids that are never handed
// out twice, and the one save order of every card change (backup by policy, atomic write of the deck, only
// then the state).
//
// Each operation returns success (the status text is set) or an error text for an error box; a failure leaves
// the cards, the header, the selection, the session, the status and the deck file as they were.
//
// Threads: the GUI thread, inside the handler's exclusive borrow of the application state.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "common/result.h"
#include "engine/deck_format.h"

namespace brelin {

// Appends `card` (its id ignored) under a new id and selects it. Errors: the refusal during a session, the
// database's text while collecting ids, the exhausted-id text, the two card-list rules, the save's texts.
[[nodiscard]] Result<void, std::string> add_card_to_deck(AppState& state, const Datum& card);

// Gives the selected card `edited`'s prompt and response; id and non-reversible mark stay. The same
// direction stays selected. Errors: as add_card_to_deck, and "There is no selected card to edit.".
[[nodiscard]] Result<void, std::string> save_card_editor_changes(AppState& state, const Datum& edited);

// The same edit on the session's current card while its response is shown; the session and the selection
// stay as they are. Errors: "Prompt guess required before feedback." without a shown response,
// "No datum is available to record." without a current card, then the rules' and the save's texts.
[[nodiscard]] Result<void, std::string> edit_session_card(AppState& state, const Datum& edited);

// Removes the selected card, or for a reverse item only its reversal row. Errors: the refusal during a
// session, "There is no selected card to remove.", the texts of the shown list, the database and the save.
// The next selection is chosen before anything changes, so a failure leaves the database as it was.
[[nodiscard]] Result<void, std::string> remove_selected_card(AppState& state);

// True when a card of `cards` other than the one at `except` has `prompt`, line breaks compared as LF.
bool prompt_in_use(std::span<const Datum> cards, std::string_view prompt,
                   std::optional<std::size_t> except = std::nullopt);

// Success when the normalised prompt of `cards[index]` is no other card's. Errors: "No datum is available to
// record." for an index past the list; "A card with this prompt already exists.".
[[nodiscard]] Result<void, std::string> check_prompt_is_unique(const AppState& state,
                                                               std::span<const Datum> cards,
                                                               std::size_t index);

// Writes `cards` as the deck (next_card_id raised, backed up by policy, atomic replacement), then makes them
// the state's, drops any session, selects `select_key` and sets `status`. Errors: those of
// raise_next_card_id_past_used_ids and write_deck_file; nothing changes then.
[[nodiscard]] Result<void, std::string> save_card_list_change(AppState& state, std::vector<Datum> cards,
                                                              std::optional<std::string> select_key,
                                                              std::string status);

// The first of `candidates` the list would show for `cards`, else its first shown key, else none. Errors:
// the text of compute_shown_study_items.
[[nodiscard]] Result<std::optional<std::string>, std::string> choose_selection_after_removal(
    AppState& state, std::span<const Datum> cards, std::span<const std::string> candidates);

}  // namespace brelin
