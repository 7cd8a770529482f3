// Small look-ups that nearly every deck operation needs: the key sets read from the review database, their
// restriction to the study items at hand, new card ids, and the count of cards with duplicate prompts.
//
// Key sets hold key texts exactly as the database stores them. The reversed-card set holds parent card keys;
// the flag, suspension and deferral sets hold item keys, so a reverse item (its card's key followed by
// ":reverse") carries its own states. A loader's failure is the review store's English text, untranslated.
//
// Threads: the GUI thread; the readers of the review database inside an exclusive borrow of the state.
#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "common/result.h"
#include "engine/deck_format.h"
#include "engine/review_store_error.h"
#include "engine/study_item.h"

namespace brelin {

// Card ids in ascending order.
using CardIdSet = std::set<std::uint64_t>;

// Every `datum_key` of `card_reversals`.
[[nodiscard]] Result<DatumKeySet, std::string> load_reversed_card_keys(AppState& state);
// Keys with a flag in force.
[[nodiscard]] Result<DatumKeySet, std::string> load_flagged_card_keys(AppState& state);
// Keys with a suspension in force.
[[nodiscard]] Result<DatumKeySet, std::string> load_suspended_card_keys(AppState& state);
// Keys whose deferral ends after `at_unix_seconds` (0 makes every stored deferral count).
[[nodiscard]] Result<DatumKeySet, std::string> load_deferred_card_keys(AppState& state,
                                                                       std::int64_t at_unix_seconds);

// The keys of the given items that the stored set holds; stored keys matching no item are left out. Despite
// the names they hold item keys, not positions.
[[nodiscard]] Result<DatumKeySet, std::string> suspended_study_item_indices(AppState& state,
                                                                            std::span<const StudyItem> items);
[[nodiscard]] Result<DatumKeySet, std::string> deferred_study_item_indices(AppState& state,
                                                                           std::span<const StudyItem> items,
                                                                           std::int64_t at_unix_seconds);
[[nodiscard]] Result<DatumKeySet, std::string> flagged_study_item_indices(AppState& state,
                                                                          std::span<const StudyItem> items);

// Puts `cards` in the deck snapshot in place of the old cards, with the reversed-card keys it holds (a card
// write leaves the reversal rows as they are). Call after the cards are written.
void replace_deck_cards(AppState& state, std::vector<Datum> cards);

// Rebuilds the deck snapshot after `parent_keys` were written as reversed (or as no longer reversed) to the
// review database, as set_card_reversal and record_bulk_reversal write them. Reads nothing.
void note_deck_reversals(AppState& state, std::span<const std::string> parent_keys, bool reversed);

// Reads the reversed-card keys again after a write to the reversal rows and rebuilds the deck snapshot with
// them. Errors: the text of the reversed-card query; the snapshot then stays as it was.
[[nodiscard]] Result<void, std::string> reload_deck_reversals(AppState& state);

// The consistency failure "card ID space is exhausted".
ReviewStoreError next_card_id_exhausted_error();

// Every card id the review database references (reverse keys included) together with the ids of `cards`.
// Errors: those of the database.
[[nodiscard]] Result<CardIdSet, ReviewStoreError> collect_review_store_card_ids(std::span<const Datum> cards,
                                                                                ReviewStore& store);
// The ids `referenced` (as the database names them) together with the ids of `cards`.
CardIdSet card_ids_in_use(std::span<const Datum> cards, std::span<const std::uint64_t> referenced);

// A new card id: the larger of one past the highest known id (1 with none) and the header's `next_card_id`
// (a missing, non-decimal or zero value counts as 1). Neither argument changes; the caller records the id.
// Errors: next_card_id_exhausted_error when the highest known id or the result is 2^64-1.
[[nodiscard]] Result<std::uint64_t, ReviewStoreError> allocate_next_card_id(const CardIdSet& known_ids,
                                                                            const DeckHeader& header);

// The number of cards whose prompt, with line breaks normalised and trimmed, occurs more than once (compared
// byte for byte, without case folding).
std::uint64_t count_duplicate_prompt_cards(std::span<const Datum> cards);

}  // namespace brelin
