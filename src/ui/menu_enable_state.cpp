#include "ui/menu_enable_state.h"

#include <initializer_list>
#include <utility>

#include <wx/menu.h>

namespace brelin {
namespace {

using ItemField = MenuItemHandle MainFrame::*;
using FlagField = bool MenuEnableState::*;

// Each item with the flag that switches it, in the order they are applied.
const std::initializer_list<std::pair<ItemField, FlagField>> kItemFlags = {
    {&MainFrame::menu_add_card, &MenuEnableState::deck_commands_enabled},
    {&MainFrame::menu_add_card_batch, &MenuEnableState::deck_commands_enabled},
    {&MainFrame::menu_scrub_review_database, &MenuEnableState::deck_commands_enabled},
    {&MainFrame::menu_reclaim_database_space, &MenuEnableState::deck_commands_enabled},
    {&MainFrame::menu_edit_deck_properties, &MenuEnableState::deck_commands_enabled},
    {&MainFrame::menu_sync_upload, &MenuEnableState::sync_upload_enabled},
    {&MainFrame::menu_sync_download, &MenuEnableState::sync_download_enabled},
    {&MainFrame::menu_generate_audio, &MenuEnableState::generate_audio_enabled},
    {&MainFrame::menu_remove_inoperative_audio, &MenuEnableState::deck_commands_enabled},
    {&MainFrame::menu_start_scheduled, &MenuEnableState::start_scheduled_enabled},
    {&MainFrame::menu_force_start, &MenuEnableState::force_start_enabled},
    {&MainFrame::menu_start_exam, &MenuEnableState::start_exam_enabled},
    {&MainFrame::menu_start_quiz, &MenuEnableState::start_quiz_enabled},
    {&MainFrame::menu_export_deck_bundle, &MenuEnableState::deck_commands_enabled},
    {&MainFrame::menu_export_deck_bundle_with_study_history, &MenuEnableState::deck_commands_enabled},
    {&MainFrame::menu_write_deck_bundle_backup, &MenuEnableState::deck_commands_enabled},
    {&MainFrame::menu_restore_deck_bundle, &MenuEnableState::deck_commands_enabled},
    {&MainFrame::menu_make_eligible_cards_reversible, &MenuEnableState::make_eligible_cards_reversible_enabled},
    {&MainFrame::menu_undo_last_bulk_reversal, &MenuEnableState::undo_last_bulk_reversal_enabled},
    {&MainFrame::menu_edit_card, &MenuEnableState::edit_card_enabled},
    {&MainFrame::menu_remove_card, &MenuEnableState::remove_card_enabled},
    {&MainFrame::menu_card_details, &MenuEnableState::card_details_enabled},
    {&MainFrame::menu_resolve_duplicate_prompts, &MenuEnableState::resolve_duplicate_prompts_enabled},
    {&MainFrame::menu_toggle_card_suspension, &MenuEnableState::toggle_card_suspension_enabled},
    {&MainFrame::menu_toggle_card_flag, &MenuEnableState::toggle_card_flag_enabled},
    {&MainFrame::menu_flag_all_shown_cards, &MenuEnableState::flag_all_shown_cards_enabled},
    {&MainFrame::menu_unflag_all_shown_cards, &MenuEnableState::unflag_all_shown_cards_enabled},
    {&MainFrame::menu_suspend_all_shown_cards, &MenuEnableState::suspend_all_shown_cards_enabled},
    {&MainFrame::menu_unsuspend_all_shown_cards, &MenuEnableState::unsuspend_all_shown_cards_enabled},
    {&MainFrame::menu_review_flagged_cards, &MenuEnableState::review_flagged_cards_enabled},
    {&MainFrame::menu_toggle_card_deferral, &MenuEnableState::toggle_card_deferral_enabled},
    {&MainFrame::menu_toggle_card_reversal, &MenuEnableState::toggle_card_reversal_enabled},
    {&MainFrame::menu_toggle_card_reversal_exclusion, &MenuEnableState::toggle_card_reversal_exclusion_enabled},
};

}  // namespace

void update_menu_enable_state(const MainFrame& frame, const MenuEnableState& state) {
  wxFrame* window = frame.frame.get();
  wxMenuBar* menu_bar = window != nullptr ? window->GetMenuBar() : nullptr;
  if (menu_bar == nullptr) return;
  for (const auto& [item, flag] : kItemFlags) {
    const int id = (frame.*item).id();
    if (menu_bar->FindItem(id) != nullptr) menu_bar->Enable(id, state.*flag);
  }
}

}  // namespace brelin
