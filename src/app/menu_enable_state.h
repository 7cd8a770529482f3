// The enable state of the main menu's state-dependent items: one flag per group of items. Items outside the
// groups (Open Deck, the recent decks, Quit, Options, the sort items, Help ...) are never touched.
#pragma once

#include <string_view>

namespace brelin {

// Default: every flag false, the state of the screen without an open deck.
struct MenuEnableState {
  bool deck_commands_enabled =
      false;  // add, batch, database and bundle commands, deck metadata, audio clean-up
  bool edit_card_enabled = false;
  bool remove_card_enabled = false;
  bool card_details_enabled = false;
  bool resolve_duplicate_prompts_enabled = false;
  bool toggle_card_suspension_enabled = false;
  bool toggle_card_flag_enabled = false;
  bool flag_all_shown_cards_enabled = false;
  bool unflag_all_shown_cards_enabled = false;
  bool suspend_all_shown_cards_enabled = false;
  bool unsuspend_all_shown_cards_enabled = false;
  bool review_flagged_cards_enabled = false;
  bool start_scheduled_enabled = false;
  bool force_start_enabled = false;
  bool start_exam_enabled = false;
  bool start_quiz_enabled = false;
  bool sync_upload_enabled = false;
  bool sync_download_enabled = false;
  bool toggle_card_deferral_enabled = false;
  bool toggle_card_reversal_enabled = false;
  bool toggle_card_reversal_exclusion_enabled = false;
  bool make_eligible_cards_reversible_enabled = false;
  bool undo_last_bulk_reversal_enabled = false;
  bool generate_audio_enabled = false;

  friend bool operator==(const MenuEnableState&, const MenuEnableState&) = default;
};

// A menu item (by its XRC name) and the flag that enables it.
struct MenuFlagItem {
  std::string_view xrc_name;
  bool MenuEnableState::*flag = nullptr;
};

}  // namespace brelin
