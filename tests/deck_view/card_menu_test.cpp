// The card menu's enable states and labels on a real menu bar, the ready screen's focus services and the
// context menu's items.
#include "deck_view/card_menu.h"

#include <set>
#include <string_view>
#include <vector>

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "app/card_menu_labels.h"
#include "app/menu_commands.h"
#include "app/ready_screen_model.h"
#include "app/selection.h"
#include "deck_view/ready_screen.h"
#include "deck_view/ready_view_fixture.h"
#include "engine/deck_format.h"
#include "engine/review_store_card_states.h"
#include "test_support/expect_ok.h"
#include "ui/command_buttons.h"
#include "ui/frame_focus.h"
#include "ui/menu_enable_state.h"

namespace brelin::test {
namespace {

// Every item a flag switches, and a few it never touches.
std::vector<std::string_view> switched_items() {
  return {"menu_add_card",
          "menu_add_card_batch",
          "menu_scrub_review_database",
          "menu_reclaim_database_space",
          "menu_edit_deck_properties",
          "menu_sync_upload",
          "menu_sync_download",
          "menu_generate_audio",
          "menu_remove_inoperative_audio",
          "menu_start_scheduled",
          "menu_force_start",
          "menu_start_exam",
          "menu_start_quiz",
          "menu_export_deck_bundle",
          "menu_export_deck_bundle_with_study_history",
          "menu_write_deck_bundle_backup",
          "menu_restore_deck_bundle",
          "menu_make_eligible_cards_reversible",
          "menu_undo_last_bulk_reversal",
          "menu_edit_card",
          "menu_remove_card",
          "menu_card_details",
          "menu_resolve_duplicate_prompts",
          "menu_toggle_card_suspension",
          "menu_toggle_card_flag",
          "menu_flag_all_shown_cards",
          "menu_unflag_all_shown_cards",
          "menu_suspend_all_shown_cards",
          "menu_unsuspend_all_shown_cards",
          "menu_review_flagged_cards",
          "menu_toggle_card_deferral",
          "menu_toggle_card_reversal",
          "menu_toggle_card_reversal_exclusion"};
}

TEST_F(ReadyViewTest, TheNoDeckStateDisablesExactlyTheSwitchedItems) {
  ASSERT_EQ(switched_items().size(), 33u);
  update_menu_enable_state(frame_, MenuEnableState{});
  for (std::string_view name : switched_items()) EXPECT_FALSE(menu_enabled(frame_.menu_item(name))) << name;
  for (const MenuItemHandle& kept :
       {frame_.menu_item("menu_open_deck"), frame_.menu_item("menu_options"), frame_.menu_item("menu_quit"),
        frame_.menu_item("menu_sort_deck_order"), frame_.menu_item("menu_learning_dashboard")}) {
    EXPECT_TRUE(menu_enabled(kept));
  }
}

// Each context item carries the id of its command's own main menu item, so the frame's binding of that item
// runs the row, and is enabled as the drawn menu flags say.
TEST_F(ReadyViewTest, EveryContextItemIsItsCommandsMenuItemWithItsEnableState) {
  open_numbered_in_cell(2);
  cell_->borrow_mut()->selected_item_key = "card:1";
  ReadyScreenModel model = read_and_build_ready_screen_model(*cell_->borrow_mut());
  ASSERT_EQ(model.context_menu.size(), 8u);
  model.menu.toggle_card_flag_enabled = false;  // a flag of the model, not of the entries, decides
  const std::unique_ptr<wxMenu> menu = build_card_context_menu(frame_, model);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->GetMenuItemCount(), model.context_menu.size());
  std::set<int> ids;
  for (std::size_t i = 0; i < model.context_menu.size(); ++i) {
    const CardMenuEntry& entry = model.context_menu[i];
    const wxMenuItem* item = menu->FindItemByPosition(i);
    const std::string_view name = command_row(entry.command).xrc_name;
    EXPECT_EQ(item->GetId(), frame_.menu_item(name).id()) << name;
    EXPECT_TRUE(ids.insert(item->GetId()).second) << name;
    EXPECT_EQ(item->GetItemLabel().utf8_string(), entry.label) << name;
    EXPECT_EQ(item->IsEnabled(), entry.command != MenuCommandKind::ToggleCardFlag) << name;
  }
  model.context_menu.clear();
  EXPECT_EQ(build_card_context_menu(frame_, model), nullptr);
}

// The ready screen's command buttons take their commands' flags from the same model as the menu.
TEST_F(ReadyViewTest, TheReadyButtonsAreEnabledAsTheirCommandsMenuFlags) {
  open_numbered_in_cell(2);
  cell_->borrow_mut()->selected_item_key = "card:1";
  ReadyScreenModel model = read_and_build_ready_screen_model(*cell_->borrow_mut());
  for (MenuEnableState menu : {model.menu, MenuEnableState{}}) {
    model.menu = menu;
    draw_ready_card_buttons(frame_, model);
    for (const CommandButton& entry : ready_screen_command_buttons()) {
      if (entry.kind == MenuCommandKind::PlaySelectedCardAudio) continue;  // shown with the card's audio
      wxButton* button = (frame_.*entry.button).get();
      EXPECT_EQ(button->IsEnabled(), command_enabled(menu, entry.kind)) << button->GetName();
    }
  }
}

// The flags themselves are tested on models (tests/app); here a drawn label and flag reach the menu bar.
TEST_F(ReadyViewTest, DrawnMenusShowTheSelectedCardsLabelAndFlags) {
  open_numbered_in_cell(2);
  ASSERT_OK(set_card_flagged(cell_->borrow_mut()->review_store, "card:1", true, clock_));
  cell_->borrow_mut()->selected_item_key = "card:1";
  draw_menus();
  EXPECT_EQ(menu_label(frame_.menu_item("menu_toggle_card_flag")), "Un&flag Selected Card\tCtrl-F");
  EXPECT_TRUE(menu_enabled(frame_.menu_item("menu_toggle_card_flag")));
  EXPECT_FALSE(menu_enabled(frame_.menu_item("menu_sync_download")));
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
