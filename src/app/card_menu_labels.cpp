#include "app/card_menu_labels.h"

#include <optional>

#include "app/card_keys.h"
#include "app/card_reversal.h"
#include "app/ready_list.h"
#include "app/selection.h"
#include "app/session_items.h"
#include "settings/translations.h"

namespace brelin {
namespace {

std::string label(const AppState& state, std::string_view english) {
  return translate_message(state.language, english);
}

bool reversed_keys_hold(const AppState& state, const StudyItem& item) {
  return state.deck.reversed_keys().contains(study_item_card_key(item));
}

bool card_is_non_reversible(const AppState& state, const StudyItem& item) {
  return non_reversible_card_keys(state).contains(study_item_card_key(item));
}

}  // namespace

Result<bool, std::string> selected_card_is_suspended(const AppState& state) {
  const StudyItem* selected = selected_study_item(state);
  if (selected == nullptr) return false;
  auto suspended = load_suspended_card_keys(state);
  if (!suspended) return fail(std::move(suspended).error());
  return suspended->contains(selected->key);
}

Result<bool, std::string> flag_target_state(const AppState& state) {
  const StudyItem* target = state.session ? current_session_study_item(state) : selected_study_item(state);
  if (target == nullptr) return false;
  auto flagged = load_flagged_card_keys(state);
  if (!flagged) return fail(std::move(flagged).error());
  return flagged->contains(target->key);
}

bool reversal_exclusion_state(const AppState& state, const StudyItem* item) {
  if (!item) return false;
  if (item->is_reverse) return true;
  return reversed_keys_hold(state, *item) || !card_is_non_reversible(state, *item);
}

bool reversal_exclusion_state(const AppState& state) {
  return reversal_exclusion_state(state, selected_study_item(state));
}

std::string edit_menu_label(const AppState& state) {
  return label(state, state.session ? "&Edit Current Card\tCtrl-E" : "&Edit Selected Card\tCtrl-E");
}

namespace {

bool holds_key(const Result<DatumKeySet, std::string>& keys, const std::string& key) {
  return keys && keys->contains(key);
}

// The labels of the selected item `item` (null without one), so that the six
// labels find the selection once.
std::string suspension_label_of(const AppState& state, const StudyItem* item) {
  const bool is_suspended = item && holds_key(load_suspended_card_keys(state), item->key);
  return label(state, is_suspended ? "Unsu&spend Selected Card" : "Su&spend Selected Card");
}

std::string flag_label_of(const AppState& state, const StudyItem* selected) {
  const StudyItem* target = state.session ? current_session_study_item(state) : selected;
  const bool is_flagged = target != nullptr && holds_key(load_flagged_card_keys(state), target->key);
  if (state.session) {
    return label(state, is_flagged ? "Un&flag Current Card\tCtrl-F" : "&Flag Current Card\tCtrl-F");
  }
  return label(state, is_flagged ? "Un&flag Selected Card\tCtrl-F" : "&Flag Selected Card\tCtrl-F");
}

std::string deferral_label_of(const AppState& state, const StudyItem* item) {
  const std::string defer = label(state, "&Defer Selected Card until Tomorrow\tCtrl-D");
  if (!item) return defer;
  const std::int64_t now = unix_seconds_or_zero(*state.services.clock);
  if (holds_key(load_deferred_card_keys(state, now), item->key))
    return label(state, "Clear Selected Card &Deferral\tCtrl-D");
  return defer;
}

std::string reversal_label_of(const AppState& state, const StudyItem* item) {
  const bool has_reverse = item && (item->is_reverse || reversed_keys_hold(state, *item));
  return label(state, has_reverse ? "Remove Re&verse Card\tCtrl-R" : "Add Re&verse Card\tCtrl-R");
}

std::string non_reversible_label_of(const AppState& state, const StudyItem* item) {
  const bool marked = item && card_is_non_reversible(state, *item);
  return label(state,
               marked ? "Clear Selected Card &Non-Reversible Mark" : "Mark Selected Card &Non-Reversible");
}

}  // namespace

std::string suspension_menu_label(const AppState& state) {
  return suspension_label_of(state, selected_study_item(state));
}

std::string flag_menu_label(const AppState& state) {
  return flag_label_of(state, state.session ? nullptr : selected_study_item(state));
}

std::string deferral_menu_label(const AppState& state) {
  return deferral_label_of(state, selected_study_item(state));
}

std::string reverse_card_menu_state(const AppState& state) {
  return reversal_label_of(state, selected_study_item(state));
}

std::string non_reversible_menu_label(const AppState& state) {
  return non_reversible_label_of(state, selected_study_item(state));
}

CardMenuLabels compute_card_menu_labels(const AppState& state) {
  const StudyItem* selected = selected_study_item(state);
  CardMenuLabels labels;
  labels.edit = edit_menu_label(state);
  labels.suspension = suspension_label_of(state, selected);
  labels.flag = flag_label_of(state, selected);
  labels.deferral = deferral_label_of(state, selected);
  labels.reversal = reversal_label_of(state, selected);
  labels.non_reversible = non_reversible_label_of(state, selected);
  return labels;
}

std::vector<CardMenuEntry> card_context_menu_entries(const AppState& state, bool selection_shown) {
  if (state.session || !selection_shown) return {};
  // The selection is read once for every entry.
  const StudyItem* item = selected_study_item(state);
  std::vector<CardMenuEntry> entries{
      {CardMenuCommand::Edit, label(state, "&Edit Selected Card\tCtrl-E")},
      {CardMenuCommand::Remove, label(state, "&Remove Selected Card\tDelete")},
      {CardMenuCommand::Details, label(state, "Card De&tails\tAlt-Enter")},
      {CardMenuCommand::ToggleFlag, flag_label_of(state, item)},
      {CardMenuCommand::ToggleSuspension, suspension_label_of(state, item) + "\tCtrl-S"},
      {CardMenuCommand::ToggleDeferral, deferral_label_of(state, item)},
  };
  if (reversal_exclusion_state(state, item)) {
    entries.push_back({CardMenuCommand::ToggleReversal, reversal_label_of(state, item)});
  }
  if (item && !item->is_reverse) {
    entries.push_back({CardMenuCommand::ToggleReversalExclusion, non_reversible_label_of(state, item)});
  }
  return entries;
}

}  // namespace brelin
