/*
 * Adds and removes reverse cards, one at a time or in bulk, and keeps two reversed cards from
 * sharing a response. Each change goes to the review database first; only after it succeeds are
 * the deck snapshot's reversed keys and the status text brought into line. The bulk operations
 * also back the database up before they write. Changing operations refuse to run during a session.
 */
#include "app/card_reversal.h"

#include <optional>
#include <unordered_map>
#include <utility>

#include "app/card_keys.h"
#include "app/card_operation_steps.h"
#include "app/review_db_maintenance.h"
#include "app/selection.h"
#include "engine/review_store_reversals.h"
#include "settings/messages.h"

namespace brelin {
namespace {

using card_steps::selected_item_to_change;

std::string same_response_text(const AppState& state) {
  return translated_text(state.language,
                         "This card cannot be reversed because another card has the same response.");
}

// The write comes first, so a failure returns with snapshot and status untouched. The key must not
// refer into the deck snapshot, which is replaced here; callers pass the key of a copied item.
Result<void, std::string> set_reversal_and_status(AppState& state, const std::string& parent_key, bool add,
                                                  std::string_view status) {
  if (auto set = set_card_reversal(state.review_store, parent_key, add); !set) {
    return fail(review_store_error_text(set.error()));
  }
  note_deck_reversals(state, std::span(&parent_key, 1), add);
  state.status_text = translated_text(state.language, status);
  return Ok{};
}

Result<void, std::string> toggle_forward_item(AppState& state, const StudyItem& item) {
  const DatumKeySet& reversed = state.deck.reversed_keys();
  // Removal is decided before the two refusals below, so a reverse card can be taken away even
  // when its card is marked non-reversible or shares its response.
  if (reversed.contains(item.key)) {
    return set_reversal_and_status(state, item.key, false, "Reverse card removed. The parent card remains.");
  }
  if (non_reversible_card_keys(state).contains(item.key)) {
    return fail(translated_text(state.language, "This card is marked non-reversible."));
  }
  // The card itself is known not to be reversed at this point, so any count above zero comes from
  // another card.
  if (count_reversed_cards_with_same_response(state.deck.cards(), reversed, item.card_index) != 0) {
    return fail(same_response_text(state));
  }
  return set_reversal_and_status(state, item.key, true, "Card marked reversible.");
}

}  // namespace

const DatumKeySet& non_reversible_card_keys(const AppState& state) {
  return state.deck.card_marks().non_reversible_keys;
}

// The card at the index counts itself when it is reversed. With responses x, x, y and the first
// and third cards reversed, index 1 gives 1 and index 0 also gives 1. An index past the end gives
// 0.
std::uint64_t count_reversed_cards_with_same_response(std::span<const Datum> cards,
                                                      const DatumKeySet& reversed_keys, std::size_t index) {
  if (index >= cards.size()) return 0;
  const std::string response = normalize_line_breaks(cards[index].response);
  std::uint64_t count = 0;
  for (const Datum& card : cards) {
    if (reversed_keys.contains(datum_key_for(card)) && normalize_line_breaks(card.response) == response)
      ++count;
  }
  return count;
}

Result<void, std::string> check_reversed_responses_unique(const AppState& state,
                                                          std::span<const Datum> cards) {
  const DatumKeySet& reversed = state.deck.reversed_keys();
  // One pass that counts, then one that finds a shared response: linear where a per-card count is quadratic.
  std::unordered_map<std::string, std::uint64_t> counts;
  for (const Datum& card : cards) {
    if (reversed.contains(datum_key_for(card))) ++counts[normalize_line_breaks(card.response)];
  }
  for (const auto& [response, count] : counts) {
    // An entry exists only once a reversed card was counted, so a value other than 1 means at
    // least two cards share the response.
    if (count != 1) return fail(same_response_text(state));
  }
  return Ok{};
}

Result<void, std::string> toggle_selected_card_reversal(AppState& state) {
  auto item = selected_item_to_change(state);
  if (!item) return fail(std::move(item).error());
  if (!item->is_reverse) return toggle_forward_item(state, *item);
  // The reversal row is stored under the parent's key, not the reverse item's own.
  const std::string parent = study_item_card_key(*item);
  if (auto removed = set_card_reversal(state.review_store, parent, false); !removed) {
    return fail(review_store_error_text(removed.error()));
  }
  note_deck_reversals(state, std::span(&parent, 1), false);
  state.status_text = translated_text(state.language, "Reverse card removed. The parent card remains.");
  // The reverse item has just gone from the deck, so the selection moves to its parent, which
  // remains.
  state.selected_item_key = parent;
  return Ok{};
}

Result<std::vector<std::size_t>, std::string> list_cards_eligible_for_reversal(const AppState& state) {
  // The candidates come ready-made from the snapshot's card marks and are returned as a copy,
  // which stays usable when the snapshot is rebuilt.
  return state.deck.card_marks().reversal_candidates;
}

Result<std::uint64_t, std::string> make_eligible_cards_reversible(AppState& state) {
  if (state.session) return fail(card_modifications_refused_text(state.language));
  auto eligible = list_cards_eligible_for_reversal(state);
  if (!eligible) return fail(std::move(eligible).error());
  // With no candidates the backup is skipped, but the steps below still run with an empty key list
  // and the status reports 0 cards.
  if (!eligible->empty()) {
    if (auto backed_up = back_up_review_database_before_change(state); !backed_up)
      return fail(backed_up.error());
  }
  // The positions refer to the present snapshot, so they are turned into keys before
  // note_deck_reversals replaces it.
  std::vector<std::string> keys;
  keys.reserve(eligible->size());
  for (std::size_t index : *eligible) keys.push_back(datum_key_for(state.deck.cards()[index]));
  if (auto recorded = record_bulk_reversal(state.review_store, keys, *state.services.clock); !recorded) {
    return fail(review_store_error_text(recorded.error()));
  }
  note_deck_reversals(state, keys, true);
  state.status_text = message_marked_cards_reversible(state.language, keys.size());
  return keys.size();
}

Result<std::uint64_t, std::string> count_last_bulk_reversal_of_deck(AppState& state) {
  auto count = count_last_bulk_batch_reversals(state.review_store);
  if (!count) return fail(review_store_error_text(count.error()));
  return static_cast<std::uint64_t>(*count);
}

Result<std::uint64_t, std::string> undo_last_bulk_reversal_of_deck(AppState& state) {
  if (state.session) return fail(card_modifications_refused_text(state.language));
  auto count = count_last_bulk_reversal_of_deck(state);
  if (!count) return fail(std::move(count).error());
  // Checked before the backup, so a command with nothing to undo ends without making one.
  if (*count == 0) return fail(translated_text(state.language, "There is no bulk reversal to undo."));
  if (auto backed_up = back_up_review_database_before_change(state); !backed_up)
    return fail(backed_up.error());
  auto removed = undo_last_bulk_reversal(state.review_store);
  if (!removed) return fail(review_store_error_text(removed.error()));
  // The undo does not say which keys it removed, so they are read again.
  if (auto reloaded = reload_deck_reversals(state); !reloaded) return fail(std::move(reloaded).error());
  state.status_text = message_removed_bulk_reversal_cards(state.language, *removed);
  return *removed;
}

}  // namespace brelin
