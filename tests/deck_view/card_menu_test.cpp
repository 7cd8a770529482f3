// The card menu's enable states and labels on a real menu bar, the ready screen's focus services and the
// context menu's items.
#include "deck_view/card_menu.h"

#include <wx/menu.h>
#include <wx/textctrl.h>

#include "app/card_menu_labels.h"
#include "app/ready_screen_model.h"
#include "app/selection.h"
#include "deck_view/ready_screen.h"
#include "deck_view/ready_view_fixture.h"
#include "engine/deck_format.h"
#include "engine/review_store_card_states.h"
#include "test_support/expect_ok.h"
#include "ui/frame_focus.h"
#include "ui/menu_enable_state.h"

namespace brelin::test {
namespace {

// Every item a flag switches, and a few it never touches.
std::vector<MenuItemHandle MainFrame::*> switched_items() {
  return {&MainFrame::menu_add_card,
          &MainFrame::menu_add_card_batch,
          &MainFrame::menu_scrub_review_database,
          &MainFrame::menu_reclaim_database_space,
          &MainFrame::menu_edit_deck_properties,
          &MainFrame::menu_sync_upload,
          &MainFrame::menu_sync_download,
          &MainFrame::menu_generate_audio,
          &MainFrame::menu_remove_inoperative_audio,
          &MainFrame::menu_start_scheduled,
          &MainFrame::menu_force_start,
          &MainFrame::menu_start_exam,
          &MainFrame::menu_start_quiz,
          &MainFrame::menu_export_deck_bundle,
          &MainFrame::menu_export_deck_bundle_with_study_history,
          &MainFrame::menu_write_deck_bundle_backup,
          &MainFrame::menu_restore_deck_bundle,
          &MainFrame::menu_make_eligible_cards_reversible,
          &MainFrame::menu_undo_last_bulk_reversal,
          &MainFrame::menu_edit_card,
          &MainFrame::menu_remove_card,
          &MainFrame::menu_card_details,
          &MainFrame::menu_resolve_duplicate_prompts,
          &MainFrame::menu_toggle_card_suspension,
          &MainFrame::menu_toggle_card_flag,
          &MainFrame::menu_flag_all_shown_cards,
          &MainFrame::menu_unflag_all_shown_cards,
          &MainFrame::menu_suspend_all_shown_cards,
          &MainFrame::menu_unsuspend_all_shown_cards,
          &MainFrame::menu_review_flagged_cards,
          &MainFrame::menu_toggle_card_deferral,
          &MainFrame::menu_toggle_card_reversal,
          &MainFrame::menu_toggle_card_reversal_exclusion};
}

TEST_F(ReadyViewTest, TheNoDeckStateDisablesExactlyTheSwitchedItems) {
  ASSERT_EQ(switched_items().size(), 33u);
  update_menu_enable_state(frame_, MenuEnableState{});
  for (auto item : switched_items()) EXPECT_FALSE(menu_enabled(frame_.*item)) << (frame_.*item).id();
  for (const MenuItemHandle& kept : {frame_.menu_open_deck, frame_.menu_options, frame_.menu_quit,
                                     frame_.menu_sort_deck_order, frame_.menu_learning_dashboard}) {
    EXPECT_TRUE(menu_enabled(kept));
  }
}

// The flags themselves are tested on models (tests/app); here a drawn label and flag reach the menu bar.
TEST_F(ReadyViewTest, DrawnMenusShowTheSelectedCardsLabelAndFlags) {
  open_numbered_in_cell(2);
  ASSERT_OK(set_card_flagged(cell_->borrow()->review_store, "card:1", true, clock_));
  cell_->borrow_mut()->selected_item_key = "card:1";
  draw_menus();
  EXPECT_EQ(menu_label(frame_.menu_toggle_card_flag), "Un&flag Selected Card\tCtrl-F");
  EXPECT_TRUE(menu_enabled(frame_.menu_toggle_card_flag));
  EXPECT_FALSE(menu_enabled(frame_.menu_sync_download));
}

TEST_F(ReadyViewTest, FocusServicesNameAndRestoreTheControls) {
  open_numbered_in_cell(2);
  frame_.frame.get()->Show();
  draw();
  focus_ready_control(frame_, ReadyFocus::TextFilter, true);
  wxTheApp->ProcessPendingEvents();
  wxYield();
  EXPECT_EQ(focused_ready_control(frame_), ReadyFocus::TextFilter);
  focus_ready_control(frame_, ReadyFocus::CardList, false);
  wxYield();
  EXPECT_EQ(focused_ready_control(frame_), ReadyFocus::Summary);

  focus_feedback_control(frame_, FeedbackFocus{FeedbackFocus::Kind::Grade, 2});
  wxYield();
  EXPECT_EQ(focused_feedback_control(frame_), (FeedbackFocus{FeedbackFocus::Kind::Grade, 2}));
  EXPECT_EQ(focused_ready_control(frame_), ReadyFocus::Keep);
  frame_.frame.get()->Hide();
}

}  // namespace
}  // namespace brelin::test
