/*
 * Keeps the header's next card id ahead of the ids in use and writes header and cards to the deck
 * file. save_deck_properties runs the whole path on its own copy of the header: raise the id,
 * write the file, and only then move the header into the state.
 */
#include "app/deck_header_save.h"

#include <limits>
#include <utility>

#include "app/card_keys.h"
#include "backups/deck_backups.h"
#include "settings/messages.h"
#include "settings/translations.h"

namespace brelin {

Result<void, std::string> raise_next_card_id_past_used_ids(AppState& state, DeckHeader& header,
                                                           std::span<const Datum> cards) {
  auto used = collect_review_store_card_ids(state.deck.cards(), state.review_store);
  if (!used) {
    return fail(message_could_not_build_study_queue(state.language, review_store_error_text(used.error())));
  }
  // `cards` may hold ids that the state's cards do not have yet.
  for (const Datum& card : cards) {
    if (card.id) used->insert(*card.id);
  }
  if (auto raised = raise_next_card_id_past_ids(header, *used); !raised) {
    return fail(review_store_error_text(raised.error()));
  }
  return Ok{};
}

Result<void, ReviewStoreError> raise_next_card_id_past_ids(DeckHeader& header, const CardIdSet& used_ids) {
  // With ids 3 and 9 in use, next becomes 10; a header already at 12 keeps 12.
  std::uint64_t next = 1;
  if (!used_ids.empty()) {
    // One past the largest value would wrap round to 0.
    if (*used_ids.rbegin() == std::numeric_limits<std::uint64_t>::max())
      return fail(next_card_id_exhausted_error());
    next = *used_ids.rbegin() + 1;
  }
  raise_deck_next_card_id(header, next);
  return Ok{};
}

Result<void, std::string> write_deck_file(const AppState& state, const DeckHeader& header,
                                          std::span<const Datum> cards) {
  // The text is formed before the backup, so a card that cannot be written stops the save with no
  // file touched.
  auto text = write_deck(header.metadata, header.has_metadata_header, cards);
  if (!text) return fail(message_could_not_save_deck(state.language, deck_write_error_text(text.error())));
  if (auto written = back_up_and_write_deck_file(state.deck_path, state.backup_dir,
                                                 state.options.deck_backup_policy, *text, *state.services.fs);
      !written) {
    return fail(message_could_not_write_file(state.language, state.deck_path, written.error().text));
  }
  return Ok{};
}

Result<void, std::string> save_deck_properties(AppState& state, DeckHeader header) {
  if (state.session) return fail(card_modifications_refused_text(state.language));
  // Set before writing, because write_deck_file passes this flag on to write_deck.
  header.has_metadata_header = true;
  if (auto raised = raise_next_card_id_past_used_ids(state, header, state.deck.cards()); !raised)
    return raised;
  if (auto written = write_deck_file(state, header, state.deck.cards()); !written) return written;
  state.deck_metadata = std::move(header);
  state.status_text = lookup_translation(language_code(state.language), "Deck properties saved.");
  return Ok{};
}

}  // namespace brelin
