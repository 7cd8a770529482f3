// The menu flags and the study buttons of the screen model, from the reads of one refresh.
#include <optional>

#include "app/bulk_shown_actions.h"
#include "app/card_reversal.h"
#include "app/ready_list.h"
#include "app/ready_screen_model.h"
#include "app/ready_screen_steps.h"
#include "audio/voice_protocol.h"
#include "engine/deck_format.h"

namespace brelin {
namespace {

// A count that could not be read is treated like zero, so its command stays disabled.
bool positive(const Result<std::uint64_t, std::string>& count) { return count && *count > 0; }

bool deck_names_both_voices(const AppState& state) {
  return deck_has_voice_metadata(state.deck_metadata) &&
         !is_deck_audio_generation_disabled(state.deck_metadata);
}

// Sets just the two flags that depend on the pass; the others keep the defaults of
// MenuEnableState. Editing waits until a guess has been made.
MenuEnableState session_menu_state(const AppState& state, const ScreenReads& reads) {
  MenuEnableState menu;
  menu.edit_card_enabled = state.session->guess != kNoGuessYet;
  menu.toggle_card_flag_enabled = reads.current != nullptr;
  return menu;
}

// From the list when it could be computed; else what the fallback read.
bool bulk_action_changes_some(const ReadyViewData& data, BulkShownCardAction action) {
  if (data.list) return bulk_action_changes_any_shown(*data.list, action);
  // The action's enum value is the index, so bulk_changes must follow the order of
  // BulkShownCardAction. The fallback must be present whenever the list is not.
  return data.fallback->bulk_changes[static_cast<std::size_t>(action)];
}

void set_selection_flags(const AppState& state, const ScreenReads& reads, bool selection_shown,
                         MenuEnableState& menu) {
  // Everything is cleared first because reselect_menu_enable_state passes in a menu already filled
  // for an earlier selection, whose flags would otherwise survive when nothing is shown as
  // selected.
  menu.toggle_card_reversal_enabled = false;
  menu.edit_card_enabled = false;
  menu.remove_card_enabled = false;
  menu.card_details_enabled = false;
  menu.toggle_card_suspension_enabled = false;
  menu.toggle_card_flag_enabled = false;
  menu.toggle_card_deferral_enabled = false;
  menu.toggle_card_reversal_exclusion_enabled = false;
  if (!selection_shown) return;
  const StudyItem* item = reads.selected;
  menu.toggle_card_reversal_enabled = reversal_exclusion_state(state, item, reads.selected_non_reversible);
  menu.edit_card_enabled = true;
  menu.remove_card_enabled = true;
  menu.card_details_enabled = true;
  menu.toggle_card_suspension_enabled = true;
  menu.toggle_card_flag_enabled = true;
  menu.toggle_card_deferral_enabled = true;
  // Offered for forward items only; the pointer is tested before is_reverse is read.
  menu.toggle_card_reversal_exclusion_enabled = item && !item->is_reverse;
}

// The five study commands from the list's active and flagged counts (the fallback's when the list failed).
void set_start_flags(const AppState& state, const ReadyViewData& data, MenuEnableState& menu) {
  const bool has_cards = !state.deck.cards().empty();
  // Kept optional so that an unknown count stays distinct from zero, which the flags below treat
  // differently.
  std::optional<std::uint64_t> active;
  std::optional<std::uint64_t> flagged;
  if (data.list) {
    const ActiveItemCounts counts = count_active_items(*data.list);
    active = counts.active;
    flagged = counts.flagged;
  } else {
    active = data.fallback->active;
    flagged = data.fallback->flagged;
  }
  // An unknown queue size falls back to whether the deck has cards, so a failed read does not
  // block studying. A known size of 0 disables the command even when the deck has cards.
  menu.start_scheduled_enabled = data.queue ? data.queue->scheduled_cards > 0 : has_cards;
  // With 20 cards all suspended, the active count is 0 and the forced start, exam and quiz are all
  // disabled. If the count is unknown, having cards is enough.
  menu.force_start_enabled = active ? *active > 0 : has_cards;
  menu.start_exam_enabled = menu.force_start_enabled;
  menu.start_quiz_enabled = menu.force_start_enabled;
  // Unlike the starts above, an unknown count disables this one.
  menu.review_flagged_cards_enabled = flagged && *flagged > 0;
}

// Between passes, in the order of the reads: what `data` holds was read once for the whole refresh.
MenuEnableState ready_menu_state(const AppState& state, const ScreenReads& reads) {
  // The view must be set between passes; the menu of a running session does not touch it.
  const ReadyViewData& data = *reads.view;
  MenuEnableState menu;
  menu.undo_last_bulk_reversal_enabled = positive(data.last_bulk_reversal_cards);
  const auto& eligible = data.any_card_eligible_for_reversal;
  // Needs both a successful read and a true answer.
  menu.make_eligible_cards_reversible_enabled = eligible && *eligible;
  set_start_flags(state, data, menu);
  // A card with a duplicate prompt is a member of a group of them.
  menu.resolve_duplicate_prompts_enabled = data.duplicate_prompt_cards > 0;
  menu.flag_all_shown_cards_enabled = bulk_action_changes_some(data, BulkShownCardAction::Flag);
  menu.unflag_all_shown_cards_enabled = bulk_action_changes_some(data, BulkShownCardAction::Unflag);
  menu.suspend_all_shown_cards_enabled = bulk_action_changes_some(data, BulkShownCardAction::Suspend);
  menu.unsuspend_all_shown_cards_enabled = bulk_action_changes_some(data, BulkShownCardAction::Unsuspend);
  menu.deck_commands_enabled = true;
  menu.sync_upload_enabled = true;
  // Downloading needs the deck's UUID in its metadata, while uploading is offered without one.
  menu.sync_download_enabled = get_deck_uuid(state.deck_metadata).has_value();
  set_selection_flags(state, reads, selection_is_shown_in(state, data), menu);
  menu.generate_audio_enabled = deck_names_both_voices(state);
  return menu;
}

}  // namespace


// A running session decides which set of rules applies, and none of the ready view's reads are
// used while it lasts.
MenuEnableState compute_menu_enable_state(const AppState& state, const ScreenReads& reads) {
  return state.session ? session_menu_state(state, reads) : ready_menu_state(state, reads);
}

// Updates a menu after a selection change without repeating the list-wide tests. Only the flags
// written by set_selection_flags change, so the menu passed in must come from reads that are still
// current. During a session the passed menu and selection_shown are ignored and the session's menu
// is built anew.
MenuEnableState reselect_menu_enable_state(const AppState& state, const ScreenReads& reads,
                                           MenuEnableState menu, bool selection_shown) {
  if (state.session) return session_menu_state(state, reads);
  set_selection_flags(state, reads, selection_shown, menu);
  return menu;
}

}  // namespace brelin
