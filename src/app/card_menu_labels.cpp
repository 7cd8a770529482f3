/*
 * Turns the application state and the results of one read step into translated menu labels and
 * context menu entries. It runs no query of its own: reversals come from the deck snapshot,
 * everything else about a card from the reads. The menu bar's labels and the context menu share
 * the same label functions, so the two agree on a card's state. A missing item falls back to the
 * wording that sets a state, not the one that clears it.
 */
#include "app/card_menu_labels.h"

#include "app/screen_reads.h"
#include "settings/translations.h"

namespace brelin {
namespace {

std::string label(const AppState& state, std::string_view english) {
  return translate_message(state.language, english);
}

// The reversed set holds parent card keys, so the item's card key is looked up; a reverse item's
// own key, with its suffix, would not match.
bool reversed_keys_hold(const AppState& state, const StudyItem& item) {
  return state.deck.reversed_keys().contains(study_item_card_key(item));
}

}  // namespace

bool reversal_exclusion_state(const AppState& state, const StudyItem* item, bool non_reversible) {
  if (!item) return false;
  if (item->is_reverse) return true;
  // A card that already has a reverse card passes even when marked non-reversible, so that its
  // reverse can still be removed. Only a marked card without one is refused.
  return reversed_keys_hold(state, *item) || !non_reversible;
}

std::string edit_menu_label(const AppState& state) {
  return label(state, state.session ? "&Edit Current Card\tCtrl-E" : "&Edit Selected Card\tCtrl-E");
}

std::string suspension_menu_label(const AppState& state, const ScreenReads& reads) {
  const bool is_suspended = reads.selected && reads.selected_marks.suspended;
  return label(state, is_suspended ? "Unsu&spend Selected Card" : "Su&spend Selected Card");
}

// During a pass the flag command's target is the current card, else the selected one.
std::string flag_menu_label(const AppState& state, const ScreenReads& reads) {
  if (state.session) {
    // During a session without a current card the label stays "Flag Current Card"; it does not
    // fall through to the selected card.
    const bool is_flagged = reads.current && reads.current_flagged;
    return label(state, is_flagged ? "Un&flag Current Card\tCtrl-F" : "&Flag Current Card\tCtrl-F");
  }
  const bool is_flagged = reads.selected && reads.selected_marks.flagged;
  return label(state, is_flagged ? "Un&flag Selected Card\tCtrl-F" : "&Flag Selected Card\tCtrl-F");
}

std::string deferral_menu_label(const AppState& state, const ScreenReads& reads) {
  if (reads.selected && reads.selected_marks.deferred)
    return label(state, "Clear Selected Card &Deferral\tCtrl-D");
  return label(state, "&Defer Selected Card until Tomorrow\tCtrl-D");
}

std::string reverse_card_menu_state(const AppState& state, const ScreenReads& reads) {
  const StudyItem* item = reads.selected;
  // A reverse item proves by itself that the reverse card exists, so the set is searched for
  // forward items only. Without an item the label offers to add.
  const bool has_reverse = item && (item->is_reverse || reversed_keys_hold(state, *item));
  return label(state, has_reverse ? "Remove Re&verse Card\tCtrl-R" : "Add Re&verse Card\tCtrl-R");
}

std::string non_reversible_menu_label(const AppState& state, const ScreenReads& reads) {
  const bool marked = reads.selected && reads.selected_non_reversible;
  return label(state,
               marked ? "Clear Selected Card &Non-Reversible Mark" : "Mark Selected Card &Non-Reversible");
}

CardMenuLabels compute_card_menu_labels(const AppState& state, const ScreenReads& reads) {
  CardMenuLabels labels;
  labels.edit = edit_menu_label(state);
  labels.suspension = suspension_menu_label(state, reads);
  labels.flag = flag_menu_label(state, reads);
  labels.deferral = deferral_menu_label(state, reads);
  labels.reversal = reverse_card_menu_state(state, reads);
  labels.non_reversible = non_reversible_menu_label(state, reads);
  return labels;
}

std::vector<CardMenuEntry> card_context_menu_entries(const AppState& state, const ScreenReads& reads,
                                                     bool selection_shown) {
  if (state.session || !selection_shown) return {};
  const StudyItem* item = reads.selected;
  // The session case has already returned, so the fixed edit text and the flag label both speak of
  // the selected card. The suspension label carries no accelerator of its own, so it is appended
  // here, after translation.
  std::vector<CardMenuEntry> entries{
      {MenuCommandKind::EditCard, label(state, "&Edit Selected Card\tCtrl-E")},
      {MenuCommandKind::RemoveCard, label(state, "&Remove Selected Card\tDelete")},
      {MenuCommandKind::CardDetails, label(state, "Card De&tails\tAlt-Enter")},
      {MenuCommandKind::ToggleCardFlag, flag_menu_label(state, reads)},
      {MenuCommandKind::ToggleCardSuspension, suspension_menu_label(state, reads) + "\tCtrl-S"},
      {MenuCommandKind::ToggleCardDeferral, deferral_menu_label(state, reads)},
  };
  // A marked card without a reverse gets no reversal entry, but the entry added below still lets
  // the mark be cleared, after which reversal is offered again.
  if (reversal_exclusion_state(state, item, reads.selected_non_reversible)) {
    entries.push_back({MenuCommandKind::ToggleCardReversal, reverse_card_menu_state(state, reads)});
  }
  if (item && !item->is_reverse) {
    entries.push_back({MenuCommandKind::ToggleCardReversalExclusion, non_reversible_menu_label(state, reads)});
  }
  return entries;
}

}  // namespace brelin
