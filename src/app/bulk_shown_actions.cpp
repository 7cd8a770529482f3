/*
 * Flags, unflags, suspends or unsuspends the study items the card list shows, and tells beforehand
 * how many would change. Each action comes down to a key set (flagged or suspended) and a wanted
 * membership; a shown key needs a change when its membership differs. Counting and writing both
 * compute the shown list first and then make this comparison against freshly loaded sets, while
 * the check on an already built list uses the sets that list carries.
 */
#include "app/bulk_shown_actions.h"

#include <algorithm>
#include <utility>

#include "app/card_keys.h"
#include "app/ready_list_order.h"
#include "engine/review_store_card_states.h"
#include "settings/messages.h"

namespace brelin {
namespace {

bool is_flag_action(BulkShownCardAction action) {
  return action == BulkShownCardAction::Flag || action == BulkShownCardAction::Unflag;
}

// The membership the action leaves behind: true puts a key into the set, false takes it out.
bool target_value(BulkShownCardAction action) {
  return action == BulkShownCardAction::Flag || action == BulkShownCardAction::Suspend;
}

std::string bulk_status(Language language, BulkShownCardAction action, std::uint64_t count) {
  switch (action) {
    case BulkShownCardAction::Flag:
      return message_flagged_shown_cards(language, count);
    case BulkShownCardAction::Unflag:
      return message_unflagged_shown_cards(language, count);
    case BulkShownCardAction::Suspend:
      return message_suspended_shown_cards(language, count);
    case BulkShownCardAction::Unsuspend:
      return message_unsuspended_shown_cards(language, count);
  }
  // Reached only by a value outside the four enumerators.
  return {};
}

}  // namespace

Result<std::vector<std::string>, std::string> cards_changed_by_bulk_action(
    AppState& state, BulkShownCardAction action, std::span<const std::string> shown_keys) {
  auto in_state = is_flag_action(action) ? load_flagged_card_keys(state) : load_suspended_card_keys(state);
  if (!in_state) return fail(std::move(in_state).error());
  const bool target = target_value(action);
  std::vector<std::string> changed;
  for (const std::string& key : shown_keys) {
    // With a, b and c shown and only b flagged, Flag returns a and c, and Unflag returns b.
    if (in_state->contains(key) != target) changed.push_back(key);
  }
  return changed;
}

Result<BulkShownCardCounts, std::string> shown_cards_for_bulk_action(AppState& state,
                                                                     BulkShownCardAction action) {
  auto shown = compute_shown_study_items(state, state.deck.cards());
  if (!shown) return fail(std::move(shown).error());
  auto changed = cards_changed_by_bulk_action(state, action, *shown);
  if (!changed) return fail(std::move(changed).error());
  return BulkShownCardCounts{shown->size(), changed->size()};
}

bool bulk_action_changes_any_shown(const ReadyList& list, BulkShownCardAction action) {
  const DatumKeySet& in_state =
      is_flag_action(action) ? list.inputs.flagged_keys : list.inputs.suspended_keys;
  const bool target = target_value(action);
  return std::ranges::any_of(list.shown, [&](std::size_t index) {
    // An index past the items counts as unchanged, so it is never used to read the list.
    return index < list.items().size() && in_state.contains(list.items()[index].key) != target;
  });
}

Result<std::uint64_t, std::string> apply_bulk_action_to_shown_cards(AppState& state,
                                                                    BulkShownCardAction action) {
  if (state.session) return fail(card_modifications_refused_text(state.language));
  auto shown = compute_shown_study_items(state, state.deck.cards());
  if (!shown) return fail(std::move(shown).error());
  auto changed = cards_changed_by_bulk_action(state, action, *shown);
  if (!changed) return fail(std::move(changed).error());
  // Leaving here skips the write and keeps the earlier status text.
  if (changed->empty()) return std::uint64_t{0};
  const std::string_view state_type = is_flag_action(action) ? kCardStateFlag : kCardStateSuspended;
  if (auto written = set_indefinite_card_state_for_keys(state.review_store, *changed, state_type,
                                                        target_value(action), *state.services.clock);
      !written) {
    return fail(review_store_error_text(written.error()));
  }
  // Set only after the write succeeded, so a failed one leaves the earlier status standing.
  state.status_text = bulk_status(state.language, action, changed->size());
  return changed->size();
}

}  // namespace brelin
