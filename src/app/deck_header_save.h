// Saving the deck header (deck properties, a new deck UUID) and keeping `next_card_id` past every id in use.
//
// Every deck write outside deck opening first raises the header's `next_card_id` past every card id that the
// deck or the review database knows, so an id is never handed out twice, also when the user lowered the value
// by hand or a restored deck carried an old header.
//
// Threads: the GUI thread, inside the caller's borrow of the application state.
#pragma once

#include <span>
#include <string>

#include "app/app_state.h"
#include "app/card_keys.h"
#include "common/result.h"
#include "engine/deck_format.h"

namespace brelin {

// Raises `header`'s `next_card_id` (never lowers it) to one past the highest id of the database, the state's
// cards and `cards`. Changes only `header`. Errors: "Could not build the study queue: {error}" (translated)
// when the database cannot be read; the untranslated "review database consistency check failed: card ID space
// is exhausted" when the highest id is the last one.
[[nodiscard]] Result<void, std::string> raise_next_card_id_past_used_ids(AppState& state, DeckHeader& header,
                                                                         std::span<const Datum> cards);

// Raises `header`'s `next_card_id` (never lowers it) to one past the highest of `used_ids` (1 with none).
// Errors: next_card_id_exhausted_error when the highest id is the last one; `header` then stays.
[[nodiscard]] Result<void, ReviewStoreError> raise_next_card_id_past_ids(DeckHeader& header,
                                                                         const CardIdSet& used_ids);

// The deck file rewritten with `header` and `cards`: backed up by the state's deck_backup_policy, then
// replaced in one rename. Errors: "Could not save deck: {source}" when a card holds a reserved line; "Could
// not write {path}: {source} ..." when the backup or the write fails (the deck file unchanged; a copy made
// stays).
[[nodiscard]] Result<void, std::string> write_deck_file(const AppState& state, const DeckHeader& header,
                                                        std::span<const Datum> cards);

// Writes the deck with `header` (marked as written) and the state's cards, after raising its `next_card_id`;
// then the header becomes the state's and the status "Deck properties saved.". The file is written even when
// the header did not change. Errors: the refusal while a session runs, and those of the two steps above; the
// state and the deck file stay as they were.
[[nodiscard]] Result<void, std::string> save_deck_properties(AppState& state, DeckHeader header);

}  // namespace brelin
