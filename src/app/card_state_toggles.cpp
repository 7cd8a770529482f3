/*
 * Flips one stored state of one card per command. The database toggles share a path: pick the
 * item, load the keys that have the state now, write the opposite of what the item's key shows,
 * then set the status text, so an early return leaves the old status standing. The non-reversible
 * toggle works on the parent card instead and goes through the deck file before it touches the
 * database.
 */
#include "app/card_state_toggles.h"

#include <optional>
#include <utility>
#include <vector>

#include "app/card_edits.h"
#include "app/card_keys.h"
#include "app/card_operation_steps.h"
#include "app/card_reversal.h"
#include "app/selection.h"
#include "app/session_items.h"
#include "app/study_session.h"
#include "engine/review_store_card_states.h"
#include "engine/review_store_reversals.h"
#include "platform/clock.h"

namespace brelin {
namespace {

using card_steps::selected_item_to_change;

// Returns a copy of the item, so the caller's key does not depend on the snapshot. A running
// session without a current item gives the error; it does not fall back to the list's selection.
Result<StudyItem, std::string> current_or_selected_item(const AppState& state) {
  const StudyItem* item = state.session ? current_session_study_item(state) : selected_study_item(state);
  if (item == nullptr) return fail(translated_text(state.language, "There is no selected card to edit."));
  return *item;
}

}  // namespace

// Does not go through selected_item_to_change as the other toggles do, so a running session does
// not refuse it.
Result<void, std::string> toggle_current_card_flag(AppState& state) {
  auto item = current_or_selected_item(state);
  if (!item) return fail(std::move(item).error());
  auto flagged = load_flagged_card_keys(state);
  if (!flagged) return fail(std::move(flagged).error());
  const bool flag = !flagged->contains(item->key);
  if (auto set = set_card_flagged(state.review_store, item->key, flag, *state.services.clock); !set) {
    return fail(review_store_error_text(set.error()));
  }
  state.status_text = translated_text(state.language, flag ? "Card flagged." : "Card unflagged.");
  return Ok{};
}

Result<void, std::string> toggle_selected_card_suspension(AppState& state) {
  auto item = selected_item_to_change(state);
  if (!item) return fail(std::move(item).error());
  auto suspended = load_suspended_card_keys(state);
  if (!suspended) return fail(std::move(suspended).error());
  const bool suspend = !suspended->contains(item->key);
  if (auto set = set_card_suspended(state.review_store, item->key, suspend, *state.services.clock); !set) {
    return fail(review_store_error_text(set.error()));
  }
  state.status_text =
      translated_text(state.language, suspend ? "Card suspended. It will not appear in review."
                                              : "Card unsuspended. It can appear in review again.");
  return Ok{};
}

Result<void, std::string> toggle_selected_card_deferral(AppState& state) {
  auto item = selected_item_to_change(state);
  if (!item) return fail(std::move(item).error());
  auto now = read_clock_unix_seconds(*state.services.clock);
  if (!now) return fail(std::string(clock_error_text(now.error())));
  // The same clock reading decides which deferrals are still in force and when a new one ends: at
  // 1000 the new end is 87400. A deferral that has run out is therefore set anew, not cleared.
  auto deferred = load_deferred_card_keys(state, now->unix_seconds);
  if (!deferred) return fail(std::move(deferred).error());
  const bool clear = deferred->contains(item->key);
  auto written =
      clear ? clear_card_deferral(state.review_store, item->key, *state.services.clock)
            : defer_card_until(state.review_store, item->key, now->unix_seconds + kCardDeferralSeconds);
  if (!written) return fail(review_store_error_text(written.error()));
  state.status_text =
      translated_text(state.language, clear ? "Card deferral cleared." : "Card deferred until tomorrow.");
  return Ok{};
}

Result<void, std::string> toggle_selected_card_reversal_exclusion(AppState& state) {
  auto item = selected_item_to_change(state);
  if (!item) return fail(std::move(item).error());
  const std::string parent = study_item_card_key(*item);
  // Guards the indexing of the copied cards below.
  if (item->card_index >= state.deck.cards().size())
    return fail(translated_text(state.language, "There is no selected card to edit."));
  const bool mark = !non_reversible_card_keys(state).contains(parent);
  // The mark goes on a copy, so a failed save leaves the snapshot's cards as they were.
  std::vector<Datum> cards = state.deck.cards();
  cards[item->card_index].non_reversible = mark;
  std::string status = translated_text(
      state.language, mark ? "Card marked non-reversible." : "Card can be made reversible again.");
  // The deck is written first, so a failed write leaves the reversal row (and its bulk batch) untouched;
  // once the mark is saved the reverse card is hidden even while its row still exists.
  if (auto saved = save_card_list_change(state, std::move(cards), parent, std::move(status)); !saved) {
    return saved;
  }
  // Clearing the mark writes no reversal row, so a reverse card whose row was deleted does not
  // come back by itself.
  if (!mark) return Ok{};
  if (auto removed = set_card_reversal(state.review_store, parent, false); !removed) {
    return fail(review_store_error_text(removed.error()));
  }
  // The snapshot holds its own set of reversed keys, so it is told once the database has dropped
  // the row.
  note_deck_reversals(state, std::span(&parent, 1), false);
  return Ok{};
}

}  // namespace brelin
