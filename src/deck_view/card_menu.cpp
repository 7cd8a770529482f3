#include "deck_view/card_menu.h"

#include <memory>
#include <vector>

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/menu.h>

#include "app/bulk_shown_actions.h"
#include "app/card_keys.h"
#include "app/card_menu_labels.h"
#include "app/card_reversal.h"
#include "app/duplicate_prompts.h"
#include "app/ready_list.h"
#include "app/review_audio.h"
#include "app/selection.h"
#include "app/session_items.h"
#include "audio/voice_protocol.h"
#include "deck_view/ready_view_steps.h"
#include "engine/deck_format.h"
#include "settings/translations.h"

namespace brelin {
namespace {

bool positive(const Result<std::uint64_t, std::string>& count) { return count && *count > 0; }

bool bulk_action_changes_some(const AppState& state, BulkShownCardAction action) {
  auto counts = shown_cards_for_bulk_action(state, action);
  return counts && counts->changed > 0;
}

bool deck_names_both_voices(const AppState& state) {
  return deck_has_voice_metadata(state.deck_metadata) &&
         !is_deck_audio_generation_disabled(state.deck_metadata);
}

MenuEnableState session_menu_state(const AppState& state) {
  MenuEnableState menu;
  menu.edit_card_enabled = state.session->guess != kNoGuessYet;
  menu.toggle_card_flag_enabled = current_session_study_item(state) != nullptr;
  return menu;
}

bool bulk_action_changes_some(const ReadyViewData& data, const AppState& state, BulkShownCardAction action) {
  return data.list ? bulk_action_changes_any_shown(*data.list, action)
                   : bulk_action_changes_some(state, action);
}

bool selection_is_shown(const AppState& state, const ReadyViewData& data) {
  return data.list ? ready_selection_is_shown(state, data.list->items) : ready_selection_is_shown(state);
}

// Between passes, in the order of the reads: what `data` holds was read once for the whole refresh.
MenuEnableState ready_menu_state(const AppState& state, const ReadyViewData& data) {
  MenuEnableState menu;
  const bool has_cards = !state.deck.cards().empty();
  menu.undo_last_bulk_reversal_enabled = positive(count_last_bulk_reversal_of_deck(state));
  const auto& eligible = data.any_card_eligible_for_reversal;
  menu.make_eligible_cards_reversible_enabled = eligible && *eligible;
  menu.start_scheduled_enabled = data.queue ? data.queue->scheduled_cards > 0 : has_cards;
  const ready_view::StartCounts counts = ready_view::start_counts(state, data);
  menu.force_start_enabled = counts.active ? *counts.active > 0 : has_cards;
  menu.start_exam_enabled = menu.force_start_enabled;
  menu.start_quiz_enabled = menu.force_start_enabled;
  menu.review_flagged_cards_enabled = counts.flagged && *counts.flagged > 0;
  // A card with a duplicate prompt is a member of a group of them.
  menu.resolve_duplicate_prompts_enabled = data.duplicate_prompt_cards > 0;
  menu.flag_all_shown_cards_enabled = bulk_action_changes_some(data, state, BulkShownCardAction::Flag);
  menu.unflag_all_shown_cards_enabled = bulk_action_changes_some(data, state, BulkShownCardAction::Unflag);
  menu.suspend_all_shown_cards_enabled = bulk_action_changes_some(data, state, BulkShownCardAction::Suspend);
  menu.unsuspend_all_shown_cards_enabled =
      bulk_action_changes_some(data, state, BulkShownCardAction::Unsuspend);
  menu.deck_commands_enabled = true;
  menu.sync_upload_enabled = true;
  menu.sync_download_enabled = get_deck_uuid(state.deck_metadata).has_value();
  if (selection_is_shown(state, data)) {
    const StudyItem* item = selected_study_item(state);
    menu.toggle_card_reversal_enabled = reversal_exclusion_state(state, item);
    menu.edit_card_enabled = true;
    menu.remove_card_enabled = true;
    menu.card_details_enabled = true;
    menu.toggle_card_suspension_enabled = true;
    menu.toggle_card_flag_enabled = true;
    menu.toggle_card_deferral_enabled = true;
    menu.toggle_card_reversal_exclusion_enabled = item && !item->is_reverse;
  }
  menu.generate_audio_enabled = deck_names_both_voices(state);
  return menu;
}

// Edit and Remove by `shown`; the audio button by the selected card's audio.
void set_ready_card_buttons(const MainFrame& frame, const AppState& state, bool shown) {
  if (wxButton* edit = frame.button_ready_edit_card.get()) edit->Enable(shown);
  if (wxButton* remove = frame.button_ready_remove_card.get()) remove->Enable(shown);
  if (wxButton* audio = frame.button_ready_audio.get()) {
    const bool has_audio = selected_card_has_audio(state);
    audio->SetLabel(wxString::FromUTF8(translate_message(state.language, "Play/Stop Audio (Ctrl+P)")));
    audio->Show(has_audio);
    audio->Enable(has_audio);
  }
}

void set_label(wxMenuBar& menu_bar, const MenuItemHandle& item, const std::string& label) {
  if (wxMenuItem* found = menu_bar.FindItem(item.id())) found->SetItemLabel(wxString::FromUTF8(label));
}

void apply_card_menu_labels(const MainFrame& frame, const CardMenuLabels& labels) {
  wxFrame* window = frame.frame.get();
  wxMenuBar* menu_bar = window != nullptr ? window->GetMenuBar() : nullptr;
  if (menu_bar == nullptr) return;
  set_label(*menu_bar, frame.menu_edit_card, labels.edit);
  set_label(*menu_bar, frame.menu_toggle_card_suspension, labels.suspension);
  set_label(*menu_bar, frame.menu_toggle_card_flag, labels.flag);
  set_label(*menu_bar, frame.menu_toggle_card_deferral, labels.deferral);
  set_label(*menu_bar, frame.menu_toggle_card_reversal, labels.reversal);
  set_label(*menu_bar, frame.menu_toggle_card_reversal_exclusion, labels.non_reversible);
}

int menu_item_id(const MainFrame& frame, CardMenuCommand command) {
  switch (command) {
    case CardMenuCommand::Edit:
      return frame.menu_edit_card.id();
    case CardMenuCommand::Remove:
      return frame.menu_remove_card.id();
    case CardMenuCommand::Details:
      return frame.menu_card_details.id();
    case CardMenuCommand::ToggleFlag:
      return frame.menu_toggle_card_flag.id();
    case CardMenuCommand::ToggleSuspension:
      return frame.menu_toggle_card_suspension.id();
    case CardMenuCommand::ToggleDeferral:
      return frame.menu_toggle_card_deferral.id();
    case CardMenuCommand::ToggleReversal:
      return frame.menu_toggle_card_reversal.id();
    case CardMenuCommand::ToggleReversalExclusion:
      return frame.menu_toggle_card_reversal_exclusion.id();
  }
  return wxID_NONE;
}

}  // namespace

MenuEnableState compute_menu_enable_state(const AppState& state) {
  if (state.session) return session_menu_state(state);
  return ready_menu_state(state, load_ready_view_data(state, false));
}

MenuEnableState ready_view::compute_menu_enable_state(const AppState& state, const ReadyViewData& data) {
  return state.session ? session_menu_state(state) : ready_menu_state(state, data);
}

void update_card_menu_state(const MainFrame& frame, const AppState& state) {
  apply_card_menu_labels(frame, compute_card_menu_labels(state));
  update_menu_enable_state(frame, compute_menu_enable_state(state));
}

void ready_view::update_card_menu_state(const MainFrame& frame, const AppState& state,
                                        const ReadyViewData& data) {
  apply_card_menu_labels(frame, compute_card_menu_labels(state));
  update_menu_enable_state(frame, ready_view::compute_menu_enable_state(state, data));
}

void update_ready_card_button_states(const MainFrame& frame, const AppState& state) {
  set_ready_card_buttons(frame, state, ready_selection_is_shown(state));
}

void ready_view::update_ready_card_button_states(const MainFrame& frame, const AppState& state,
                                                 const ReadyViewData& data) {
  set_ready_card_buttons(frame, state, selection_is_shown(state, data));
}

void update_ready_card_buttons(const MainFrame& frame, const AppState& state) {
  update_ready_card_button_states(frame, state);
  update_card_menu_state(frame, state);
}

void show_card_context_menu(const MainFrame& frame, const AppStateCell& cell,
                            std::optional<wxPoint> position) {
  std::vector<CardMenuEntry> entries = card_context_menu_entries(*cell->borrow());
  wxListBox* list = frame.list_ready_cards.get();
  if (entries.empty() || list == nullptr) return;
  wxMenu menu;
  for (const CardMenuEntry& entry : entries) {
    menu.Append(menu_item_id(frame, entry.command), wxString::FromUTF8(entry.label));
  }
  list->PopupMenu(&menu, position.value_or(wxDefaultPosition));
}

}  // namespace brelin
