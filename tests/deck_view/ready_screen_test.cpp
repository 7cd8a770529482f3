// The ready screen rendered into a real main window: the three views, the card list's shared rows, the
// selection across rebuilds and the filter changes.
#include "deck_view/ready_screen.h"

#include <string_view>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/session_starts.h"
#include "deck_view/card_list.h"
#include "deck_view/card_menu.h"
#include "deck_view/ready_view_fixture.h"
#include "engine/review_store_card_states.h"
#include "test_support/expect_ok.h"

namespace brelin::test {
namespace {

// The deck is opened with three cards and drawn once; the test then reads each part of the window
// separately, so a failure names the control that did not follow the model.
TEST_F(ReadyViewTest, ReadyViewRendersTheDeck) {
  open_numbered_in_cell(3);
  // With no status text left in the state, the label falls back to the ready line that gives the
  // card count.
  cell_->borrow_mut()->status_text.clear();
  draw();

  EXPECT_EQ(label(frame_.label_status.get()), "Loaded 3 cards. Ready.");
  EXPECT_EQ(frame_.status_bar.get()->GetStatusText(0).utf8_string(),
            "Cards: 3 total; due: 3; cards due now.");
  EXPECT_EQ(rows(), (std::vector<std::string>{"Q1", "Q2", "Q3"}));
  // No key is set here, yet the first row is selected once a deck with cards has been opened, and
  // the edit and remove buttons below depend on that selection.
  EXPECT_EQ(selected_row(), 0);
  const std::string summary = frame_.text_cycle_summary.get()->GetValue().utf8_string();
  EXPECT_TRUE(summary.starts_with("Deck: 3 cards.\n")) << summary;
  EXPECT_EQ(frame_.choice_ready_card_filter.get()->GetString(0).utf8_string(), "All cards (3)");
  EXPECT_EQ(frame_.choice_ready_card_filter.get()->GetSelection(), 0);
  EXPECT_TRUE(frame_.panel_start_cycle.get()->IsShown());
  EXPECT_FALSE(frame_.panel_guess_ratings.get()->IsShown());
  EXPECT_FALSE(frame_.text_prompt.get()->IsShown());
  for (wxButton* button : {frame_.button_start_cycle.get(), frame_.button_force_start_cycle.get(),
                           frame_.button_start_exam.get(), frame_.button_start_quiz.get(),
                           frame_.button_ready_edit_card.get(), frame_.button_ready_remove_card.get()}) {
    EXPECT_TRUE(button->IsEnabled()) << label(button);
  }
  // No card is flagged, so there is nothing for this command to review, although the other start
  // buttons are enabled.
  EXPECT_FALSE(frame_.button_review_flagged_cards.get()->IsEnabled());
  EXPECT_FALSE(frame_.button_ready_audio.get()->IsShown());
  EXPECT_TRUE(frame_.menu_item("menu_sort_deck_order").item()->IsChecked());
  EXPECT_TRUE(frame_.menu_item("menu_sort_ascending").item()->IsChecked());
}

// Each pass writes a sort key and a direction into the state, redraws and looks at all eight
// items, so a check mark left over from the pass before fails too. For the first case only
// menu_sort_deck_order and menu_sort_descending may be checked, and the other six must be clear.
TEST_F(ReadyViewTest, TheSortMenuChecksTheShownKeyAndDirectionOnly) {
  struct Case {
    ReadyCardSort sort;
    SortDirection direction;
    std::string_view key_item;
    std::string_view direction_item;
  };
  // The direction alternates from case to case, so both the checked key and the checked direction
  // have to move on every redraw after the first.
  const Case cases[] = {
      {ReadyCardSort::DeckOrder, SortDirection::Descending, "menu_sort_deck_order", "menu_sort_descending"},
      {ReadyCardSort::NextScheduledReview, SortDirection::Ascending, "menu_sort_next_scheduled",
       "menu_sort_ascending"},
      {ReadyCardSort::LastReviewed, SortDirection::Descending, "menu_sort_last_reviewed",
       "menu_sort_descending"},
      {ReadyCardSort::PromptText, SortDirection::Ascending, "menu_sort_prompt_text", "menu_sort_ascending"},
      {ReadyCardSort::ResponseText, SortDirection::Descending, "menu_sort_response_text",
       "menu_sort_descending"},
      {ReadyCardSort::EstimatedRecall, SortDirection::Ascending, "menu_sort_estimated_recall",
       "menu_sort_ascending"},
  };
  const std::string_view items[] = {"menu_sort_deck_order",    "menu_sort_next_scheduled",
                                    "menu_sort_last_reviewed", "menu_sort_prompt_text",
                                    "menu_sort_response_text", "menu_sort_estimated_recall",
                                    "menu_sort_ascending",     "menu_sort_descending"};
  open_numbered_in_cell(2);
  for (const Case& c : cases) {
    cell_->borrow_mut()->ready_card_sort = c.sort;
    cell_->borrow_mut()->ready_card_sort_direction = c.direction;
    draw();
    for (std::string_view item : items) {
      const wxMenuItem* found = frame_.menu_item(item).item();
      // The next line dereferences the item, so a name that is not in the menu has to end the test
      // here.
      ASSERT_NE(found, nullptr) << item;
      EXPECT_EQ(found->IsChecked(), item == c.key_item || item == c.direction_item)
          << c.key_item << " " << item;
    }
  }
}

TEST_F(ReadyViewTest, EmptyDeckDisablesEveryStartButton) {
  // The text ends right after the ":::" line that closes the header, which gives a valid deck with
  // no cards.
  open_in_cell("deck_version=2\n:::\n");
  cell_->borrow_mut()->status_text.clear();
  draw();
  EXPECT_EQ(label(frame_.label_status.get()), "Loaded 0 cards. Add a card to start.");
  EXPECT_TRUE(rows().empty());
  // The edit button belongs in this list because an empty list has no row to select.
  for (wxButton* button : {frame_.button_start_cycle.get(), frame_.button_force_start_cycle.get(),
                           frame_.button_review_flagged_cards.get(), frame_.button_start_exam.get(),
                           frame_.button_start_quiz.get(), frame_.button_ready_edit_card.get()}) {
    EXPECT_FALSE(button->IsEnabled()) << label(button);
  }
}

// The view is chosen from the state alone: a session without a guess gives the guess view, a
// session with a guess gives the response view, and no session gives the ready view. The test
// steps through these by changing the session directly and calling draw() after each change.
TEST_F(ReadyViewTest, GuessAndResponseViewsShowTheCurrentCard) {
  open_numbered_in_cell(2);
  start_scheduled_review(*cell_->borrow_mut());
  // The session is dereferenced further down, so the test must stop here if none was started.
  ASSERT_TRUE(cell_->borrow()->session);
  draw();

  // Either card may come first in the session, so the prompt is kept and the response is later
  // matched against it: Q1 must give A1, and Q2 must give A2.
  const std::string prompt = frame_.text_prompt.get()->GetValue().utf8_string();
  EXPECT_TRUE(prompt == "Q1" || prompt == "Q2") << prompt;
  EXPECT_TRUE(frame_.text_prompt.get()->IsShown());
  EXPECT_FALSE(frame_.text_response.get()->IsShown());
  // Hiding the control is not enough: the answer must not be in it at all before a guess is made.
  EXPECT_TRUE(frame_.text_response.get()->IsEmpty());
  EXPECT_FALSE(frame_.panel_start_cycle.get()->IsShown());
  EXPECT_TRUE(frame_.panel_guess_ratings.get()->IsShown());
  EXPECT_FALSE(frame_.panel_feedback_ratings.get()->IsShown());
  EXPECT_TRUE(frame_.guess_buttons[0].get()->IsEnabled());
  EXPECT_FALSE(frame_.feedback_buttons[0].get()->IsEnabled());
  EXPECT_EQ(label(frame_.button_guess_flag_card.get()), "Flag Card");
  EXPECT_EQ(label(frame_.label_prompt_heading.get()), "Prompt");
  // Only a part of the label is compared, because the status text was not cleared in this test and
  // may stand beside the hint.
  EXPECT_NE(label(frame_.label_status.get()).find("Card 1 of 2. 1-4 guess. 0 ends session."),
            std::string::npos);
  EXPECT_EQ(frame_.status_bar.get()->GetStatusText(0).utf8_string(),
            "Scheduled study session: 0 of 2 studied.");
  EXPECT_FALSE(menu_enabled(frame_.menu_item("menu_edit_card")));
  EXPECT_TRUE(menu_enabled(frame_.menu_item("menu_toggle_card_flag")));
  EXPECT_EQ(menu_label(frame_.menu_item("menu_toggle_card_flag")), "&Flag Current Card\tCtrl-F");
  EXPECT_FALSE(menu_enabled(frame_.menu_item("menu_add_card")));

  // Setting the guess is all that turns the guess view into the response view at the next draw.
  cell_->borrow_mut()->session->guess = 3;
  draw();
  const std::string response = frame_.text_response.get()->GetValue().utf8_string();
  EXPECT_EQ(response, prompt == "Q1" ? "A1" : "A2");
  EXPECT_TRUE(frame_.text_response.get()->IsShown());
  // The caret stands at the start of the response, not after the text just written.
  EXPECT_EQ(frame_.text_response.get()->GetInsertionPoint(), 0);
  EXPECT_FALSE(frame_.panel_guess_ratings.get()->IsShown());
  EXPECT_TRUE(frame_.panel_feedback_ratings.get()->IsShown());
  EXPECT_TRUE(frame_.feedback_buttons[3].get()->IsEnabled());
  EXPECT_FALSE(frame_.guess_buttons[3].get()->IsEnabled());
  EXPECT_TRUE(frame_.button_feedback_edit_card.get()->IsEnabled());
  EXPECT_NE(label(frame_.label_status.get()).find("1-4 feedback. 0 ends session."), std::string::npos);
  EXPECT_TRUE(menu_enabled(frame_.menu_item("menu_edit_card")));
  EXPECT_EQ(menu_label(frame_.menu_item("menu_edit_card")), "&Edit Current Card\tCtrl-E");

  // Without a session the prompt is emptied as well as hidden, and the rating buttons are disabled
  // as well as out of view, so nothing of the finished session stays behind.
  cell_->borrow_mut()->session.reset();
  draw();
  EXPECT_FALSE(frame_.text_prompt.get()->IsShown());
  EXPECT_TRUE(frame_.text_prompt.get()->IsEmpty());
  EXPECT_TRUE(frame_.panel_start_cycle.get()->IsShown());
  EXPECT_FALSE(frame_.feedback_buttons[3].get()->IsEnabled());
}

// The list shows the drawn model's own rows, shared rather than copied, through every kind of redraw, and
// the selection follows its item key.
TEST_F(ReadyViewTest, TheListSharesTheDrawnRowsAndTheSelectionFollowsItsKey) {
  open_numbered_in_cell(3);
  draw();
  VirtualCardList* list = frame_.list_ready_cards.get();
  // The addresses are compared, not the texts, so a list holding an equal copy of the rows fails.
  // The last drawn model is looked up on every call because a redraw can replace it.
  const auto shares_drawn_rows = [this, list] {
    return list->rows() != nullptr && list->rows().get() == &view_.last_drawn()->ready->rows->texts;
  };
  EXPECT_TRUE(shares_drawn_rows());

  // A flag changes the row's text as well as the card's state: Q3 becomes "Q3 (flagged)". The
  // filter "Q" matches every prompt, so all three rows stay.
  ASSERT_OK(set_card_flagged(cell_->borrow_mut()->review_store, "card:3", true, clock_));
  cell_->borrow_mut()->filter_text = "Q";
  draw();
  EXPECT_EQ(rows(), (std::vector<std::string>{"Q1", "Q2", "Q3 (flagged)"}));

  cell_->borrow_mut()->ready_card_filter = ReadyCardFilter::Flagged;
  // The argument is false because only the filter choice changed, not the filter text. The test
  // never selects card:3 itself; it is the only row left, and the selection update behind this
  // call makes it the selected key.
  draw_list_filter(false);
  EXPECT_EQ(rows(), (std::vector<std::string>{"Q3 (flagged)"}));
  EXPECT_TRUE(shares_drawn_rows());
  EXPECT_EQ(cell_->borrow()->selected_item_key, "card:3");
  EXPECT_EQ(selected_row(), 0);

  cell_->borrow_mut()->ready_card_filter = ReadyCardFilter::All;
  cell_->borrow_mut()->filter_text = "Q1";
  draw_list_filter(true);
  EXPECT_EQ(rows(), (std::vector<std::string>{"Q1"}));
  // The count beside the choice covers the cards that match the filter text, so it is 1 here
  // although the deck has 3.
  EXPECT_EQ(frame_.choice_ready_card_filter.get()->GetString(0).utf8_string(), "All cards (1)");

  cell_->borrow_mut()->filter_text = "";
  draw_after_change();
  EXPECT_EQ(rows(), (std::vector<std::string>{"Q1", "Q2", "Q3 (flagged)"}));
  EXPECT_TRUE(shares_drawn_rows());

  cell_->borrow_mut()->filter_text = "Q";
  // Suspending card:2 takes it out of the due cards, which moves card:3 from row 2 of the full
  // list to row 1 of this one. A selection kept by row number would miss it.
  ASSERT_OK(set_card_suspended(cell_->borrow_mut()->review_store, "card:2", true, clock_));
  cell_->borrow_mut()->ready_card_filter = ReadyCardFilter::Due;
  cell_->borrow_mut()->selected_item_key = "card:3";
  draw_list_filter(true);
  EXPECT_EQ(rows(), (std::vector<std::string>{"Q1", "Q3 (flagged)"}));
  EXPECT_EQ(selected_row(), 1) << "the selection follows its item key";

  // This empties the control without touching the state or the last drawn model. The next draw()
  // therefore has to look at what the list really holds, not only at whether the model changed.
  list->Clear();  // as the screen without a deck does
  EXPECT_TRUE(rows().empty());
  draw();
  EXPECT_EQ(rows(), (std::vector<std::string>{"Q1", "Q3 (flagged)"}))
      << "rows emptied elsewhere are refilled";
}

// Rows replaced by a redraw keep the selection shown, and the redraw does not pass for a row the user chose.
TEST_F(ReadyViewTest, ReplacedRowsKeepTheSelectionWithoutASelectionEvent) {
  VirtualCardList* list = frame_.list_ready_cards.get();
  int selection_events = 0;
  // The handler is bound before the first draw, so an event from any of the redraws below is
  // counted.
  list->Bind(wxEVT_LISTBOX, [&selection_events](wxCommandEvent&) { ++selection_events; });
  open_numbered_in_cell(3);
  // Starting from one row and going to three makes the second draw replace the rows and move the
  // selection in the same step.
  cell_->borrow_mut()->filter_text = "Q1";
  draw();
  cell_->borrow_mut()->filter_text = "";
  cell_->borrow_mut()->selected_item_key = "card:2";
  draw_list_filter(true);
  ASSERT_EQ(rows(), (std::vector<std::string>{"Q1", "Q2", "Q3"}));
  EXPECT_EQ(list->GetItemCount(), 3);
  EXPECT_EQ(selected_row(), 1);
  EXPECT_TRUE(list->IsSelected(1));

  // With no key in the state, draw() clears the selection and does not pick a row of its own.
  cell_->borrow_mut()->selected_item_key.reset();
  draw();
  EXPECT_EQ(selected_row(), wxNOT_FOUND);
  EXPECT_EQ(selection_events, 0);
}

// The ready timer redraws every minute: the list must stay where the user scrolled it, with its row lit.
TEST_F(ReadyViewTest, ARedrawKeepsTheListsScrollPositionAndTheHighlightedRow) {
  // The list needs a real size on a shown window before its rows per page and its top row mean
  // anything; the yields let pending layout and scrolling finish before they are read.
  window_.frame->SetClientSize(800, 600);
  window_.frame->Show();
  open_numbered_in_cell(200);
  // Cards are numbered from 1 and rows from 0, so card:151 is row 150.
  cell_->borrow_mut()->selected_item_key = "card:151";
  draw();
  wxTheApp->Yield();
  VirtualCardList* list = frame_.list_ready_cards.get();
  ASSERT_EQ(selected_row(), 150);
  ASSERT_GT(list->GetCountPerPage(), 0);
  list->ScrollLines(-40);  // the user scrolls away from the selected row
  wxTheApp->Yield();
  const long top = list->GetTopItem();
  // If the selected row were still in view, a redraw that scrolls to it might leave the top row
  // unchanged and the test would prove nothing.
  ASSERT_LT(top + list->GetCountPerPage(), 150) << "the selected row must lie out of view";

  draw();
  wxTheApp->Yield();
  EXPECT_EQ(list->GetTopItem(), top);
  EXPECT_EQ(selected_row(), 150);
  EXPECT_TRUE(list->IsSelected(150));
  // The focused row is a state separate from the selected one in a wx list, so it is checked by
  // itself.
  EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED), 150);
}

// wx would otherwise measure every row's text after each change, and the widest card would set the
// window's least width.
TEST_F(ReadyViewTest, RowTextsDoNotSetTheListsBestSize) {
  VirtualCardList* list = frame_.list_ready_cards.get();
  // The size is taken before any row exists and serves as the measure for both the very wide row
  // and the list emptied again by the filter.
  const wxSize rowless = list->GetBestSize();
  open_in_cell("deck_version=2\nnext_card_id=2\n:::\n\n" + std::string(400, 'W') + "\n---\nA\n=1=\n");
  draw();
  // Without this check an empty list would pass the comparison below for the wrong reason.
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(list->GetBestSize(), rowless);

  cell_->borrow_mut()->filter_text = "no such card";
  draw();
  ASSERT_TRUE(rows().empty());
  EXPECT_EQ(list->GetBestSize(), rowless);
}

// A plain draw() and draw_after_change() treat a selection hidden by the filter differently. The
// first keeps the key card:2 and shows no selected row; the second moves the key to a card that is
// shown, here card:3 in row 0.
TEST_F(ReadyViewTest, HiddenSelectionKeepsItsKeyUntilTheShownItemsAreRecomputed) {
  open_numbered_in_cell(3);
  cell_->borrow_mut()->selected_item_key = "card:2";
  draw();
  EXPECT_EQ(selected_row(), 1);

  cell_->borrow_mut()->filter_text = "Q3";
  draw();
  EXPECT_EQ(rows(), (std::vector<std::string>{"Q3"}));
  EXPECT_EQ(selected_row(), wxNOT_FOUND);
  EXPECT_EQ(cell_->borrow()->selected_item_key, "card:2");
  // The edit button follows the shown row, not the stored key, so a card the user cannot see is
  // not offered for editing.
  EXPECT_FALSE(frame_.button_ready_edit_card.get()->IsEnabled());
  // The menu follows the new list when it is next computed (every menu opening does so).
  draw_menus();
  EXPECT_FALSE(menu_enabled(frame_.menu_item("menu_remove_card")));
  EXPECT_EQ(frame_.text_ready_card_filter.get()->GetValue().utf8_string(), "Q3");

  draw_after_change(ReadyFocus::TextFilter);
  EXPECT_EQ(cell_->borrow()->selected_item_key, "card:3");
  EXPECT_EQ(selected_row(), 0);
  EXPECT_TRUE(frame_.button_ready_edit_card.get()->IsEnabled());
}

TEST_F(ReadyViewTest, TheSameFilterChoiceChangesNothingAndTheTextIsWrittenOnlyWhenItDiffers) {
  open_numbered_in_cell(2);
  draw();
  int text_events = 0;
  // The handler is bound after the first draw, so only the later redraw and the two sync calls can
  // raise the count.
  frame_.text_ready_card_filter.get()->Bind(wxEVT_TEXT, [&](wxCommandEvent&) { ++text_events; });
  draw();
  sync_filter_text_control(frame_, cell_->borrow()->filter_text);
  cell_->borrow_mut()->filter_text = "Q2";
  sync_filter_text_control(frame_, cell_->borrow()->filter_text);
  EXPECT_EQ(frame_.text_ready_card_filter.get()->GetValue(), "Q2");
  // In wx, SetValue sends wxEVT_TEXT and ChangeValue does not. The count must stay at 0 even
  // though "Q2" was written, or the program's own write would look like typing.
  EXPECT_EQ(text_events, 0);
}

// The table is broken after the deck was opened, so the cards are known but their states cannot be
// read. The flagged filter then cannot be applied and both rows are listed, the choice loses its
// number, and the status bar keeps the total, which needs no card states.
TEST_F(ReadyViewTest, AnUnreadableDatabaseStillGivesAListWithoutCounts) {
  open_numbered_in_cell(2);
  break_table("card_states");
  cell_->borrow_mut()->ready_card_filter = ReadyCardFilter::Flagged;
  draw();
  EXPECT_EQ(rows(), (std::vector<std::string>{"Q1", "Q2"}));
  EXPECT_EQ(frame_.choice_ready_card_filter.get()->GetString(0).utf8_string(), "All cards");
  EXPECT_EQ(frame_.status_bar.get()->GetStatusText(0).utf8_string(), "Cards: 2 total; schedule unavailable.");
}

}  // namespace
}  // namespace brelin::test
