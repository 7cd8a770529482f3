#include "commands/card_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/ready_list_order.h"
#include "app/session_answers.h"
#include "app/session_starts.h"
#include "commands/deck_maintenance.h"
#include "commands/flow_fixtures.h"
#include "commands/ready_screen_flows.h"
#include "engine/review_store_card_states.h"
#include "engine/review_store_reversals.h"
#include "test_support/expect_ok.h"

namespace brelin::test {
namespace {

using ::testing::HasSubstr;

class CardCommandsTest : public FlowTest {
 protected:
  void select(std::string key) {
    auto state = cell_->borrow_mut();
    state->selected_item_key = std::move(key);
    carry_selection_to_current_list(*state);
  }
  void reverse_card(const std::string& key) {
    auto state = cell_->borrow_mut();
    set_reversal(*state, key, true);
  }
  void start_pass() { force_start_session(*cell_->borrow_mut()); }
  std::size_t card_count() { return cell_->borrow()->deck.cards().size(); }
  ReviewStore& store() { return cell_->borrow_mut()->review_store; }
  std::int64_t states(std::string_view type) {
    return count("SELECT COUNT(*) FROM card_states WHERE state_type = '" + std::string(type) + "'");
  }
};

TEST_F(CardCommandsTest, AddingACardAppendsItAndRefreshesAfterTheChange) {
  open_cell(1);
  ui_.answer_card_editor(CardEditorResult{" New prompt", "New response ", true});
  add_card_command(cell_, ui_, screen_);
  EXPECT_EQ(ui_.calls(), (std::vector{UiCall{UiCallKind::CardEditor, "Card Editor", ""}}));
  EXPECT_THAT(deck_file(), HasSubstr("\n New prompt\n---\nNew response \n=2i=\n"));
  EXPECT_EQ(screen_kinds(), std::vector{ScreenCallKind::RefreshAfterChange});
}

// Refused inside the dialog, as a reserved line is: the typed card stays there to be mended.
TEST_F(CardCommandsTest, APromptInUseIsRefusedInsideTheEditor) {
  open_cell(2);
  ui_.answer_card_editor(CardEditorResult{"Q1", "typed", false});
  ui_.answer_card_editor(CardEditorResult{"Q1 again", "typed", false});
  add_card_command(cell_, ui_, screen_);
  EXPECT_EQ(ui_.calls(), (std::vector{UiCall{UiCallKind::CardEditor, "Card Editor", ""}}));
  EXPECT_EQ(ui_.shown_statuses(), std::vector<std::string>{"A card with this prompt already exists."});
  EXPECT_THAT(deck_file(), HasSubstr("\nQ1 again\n---\ntyped\n"));

  // An edited card's own prompt is not in use; another card's is.
  select("card:2");
  ui_.answer_card_editor(CardEditorResult{"Q1", "A2", false});
  ui_.answer_card_editor(CardEditorResult{"Q2", "A2 better", false});
  edit_selected_card_step(cell_, ui_, screen_);
  EXPECT_EQ(ui_.shown_statuses().size(), 2u);
  EXPECT_THAT(deck_file(), HasSubstr("\nQ2\n---\nA2 better\n"));
  EXPECT_EQ(card_count(), 3u);
}

TEST_F(CardCommandsTest, ACancelledEditorChangesAndRefreshesNothing) {
  open_cell(1);
  ui_.answer_card_editor(std::nullopt);
  add_card_command(cell_, ui_, screen_);
  EXPECT_EQ(card_count(), 1u);
  EXPECT_EQ(screen_.calls(), std::vector<ScreenCall>{});
}

TEST_F(CardCommandsTest, AddingDuringAPassIsRefused) {
  open_cell(1);
  start_pass();
  ui_.answer_card_editor(CardEditorResult{"P", "R", false});
  add_card_command(cell_, ui_, screen_);
  EXPECT_EQ(ui_.calls().back(), box(MessageStyle::Error, "Could not add card",
                                    "Card modifications are only allowed before a cycle starts."));
  EXPECT_EQ(screen_kinds(), std::vector{ScreenCallKind::Refresh});
}

TEST_F(CardCommandsTest, EditingAReverseRowOpensTheCardAsStored) {
  open_cell(2);
  reverse_card("card:2");
  select("card:2:reverse");
  ui_.answer_card_editor(CardEditorResult{"Q2 edited", "A2", false});
  edit_selected_card_step(cell_, ui_, screen_);
  EXPECT_EQ(ui_.calls(), (std::vector{UiCall{UiCallKind::CardEditor, "Card Editor", "Q2"}}));
  EXPECT_THAT(deck_file(), HasSubstr("Q2 edited\n---\nA2\n=2=\n"));
  EXPECT_EQ(screen_kinds(), std::vector{ScreenCallKind::RefreshAfterChange});
}

TEST_F(CardCommandsTest, EditOrRemoveWithoutASelectionSaysSo) {
  open_cell(1);
  cell_->borrow_mut()->selected_item_key.reset();
  edit_selected_card_step(cell_, ui_, screen_);
  remove_selected_card_command(cell_, ui_, screen_);
  EXPECT_EQ(ui_.calls(),
            (std::vector{
                box(MessageStyle::Information, "No Selected Card", "There is no selected card to edit."),
                box(MessageStyle::Information, "No Selected Card", "There is no selected card to remove.")}));
  EXPECT_EQ(screen_kinds(), std::vector(2, ScreenCallKind::Refresh));
}

TEST_F(CardCommandsTest, TheSessionCardIsEditedOnlyOnceItsResponseIsShown) {
  open_cell(1);
  start_pass();
  screen_.focused_feedback = FeedbackFocus{FeedbackFocus::Kind::Grade, 2};
  on_edit_session_card(cell_, ui_, screen_);
  EXPECT_EQ(ui_.calls(), std::vector<UiCall>{});
  EXPECT_EQ(screen_kinds(), (std::vector{ScreenCallKind::FocusedFeedback, ScreenCallKind::Refresh}));

  reveal_response_with_guess(*cell_->borrow_mut(), PromptGuess::DontKnow);
  ui_.answer_card_editor(CardEditorResult{"Q1", "A1 better", false});
  edit_card_command(cell_, ui_, screen_);
  EXPECT_EQ(ui_.calls(), (std::vector{UiCall{UiCallKind::CardEditor, "Card Editor", "Q1"}}));
  EXPECT_THAT(deck_file(), HasSubstr("A1 better"));
  EXPECT_EQ(screen_.calls().back(),
            (ScreenCall{.kind = ScreenCallKind::FocusFeedback, .feedback = {FeedbackFocus::Kind::Grade, 2}}));
}

TEST_F(CardCommandsTest, EditCardWhileWaitingForTheGuessDoesNothing) {
  open_cell(1);
  start_pass();
  edit_card_command(cell_, ui_, screen_);
  EXPECT_EQ(ui_.calls(), std::vector<UiCall>{});
  EXPECT_EQ(screen_.calls(), std::vector<ScreenCall>{});
}

// The question names what goes: the card, the card with its reverse card, or only the reverse card.
TEST_F(CardCommandsTest, RemovalAsksTheQuestionOfItsKind) {
  struct Case {
    std::string selected;
    std::string question;
  };
  const std::vector<Case> cases{
      {"card:1", "Remove the selected card?\n\nQ1"},
      {"card:2",
       "Remove the selected card?\n\nQ2\n\nThis card has a generated reverse card. Removing the "
       "parent card removes the reverse card from the prompt list too. The reverse review data "
       "remains in the database and can be recovered by restoring a deck backup that contains "
       "this parent card."},
      {"card:2:reverse",
       "Remove the selected reverse card?\n\nA2\n\nThis removes only the generated "
       "reverse direction. Its review data remains in the database and can be recovered "
       "by making the parent card reversible again."},
  };
  open_cell(2);
  reverse_card("card:2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    select(c.selected);
    ui_.answer_yes_no(false);
    remove_selected_card_command(cell_, ui_, screen_);
    EXPECT_EQ(ui_.calls().back(), default_no_question("Remove Card", c.question));
  }
  EXPECT_EQ(card_count(), 2u);
  EXPECT_EQ(screen_.calls(), std::vector<ScreenCall>{});
}

TEST_F(CardCommandsTest, YesRemovesTheSelectedCard) {
  open_cell(2);
  select("card:1");
  ui_.answer_yes_no(true);
  remove_selected_card_command(cell_, ui_, screen_);
  EXPECT_EQ(card_count(), 1u);
  EXPECT_EQ(screen_kinds(), std::vector{ScreenCallKind::RefreshAfterChange});
}

// Which question to ask comes from the deck snapshot, so the removal reads no reversal row.
TEST_F(CardCommandsTest, RemovalAsksFromTheSnapshotWithTheReversalTableUnreadable) {
  open_cell(2);
  select("card:1");
  break_table("card_reversals");
  ui_.answer_yes_no(true);
  remove_selected_card_command(cell_, ui_, screen_);
  ASSERT_EQ(ui_.calls().size(), 1u);
  EXPECT_EQ(card_count(), 1u);
  EXPECT_EQ(screen_kinds(), std::vector{ScreenCallKind::RefreshAfterChange});
}

TEST(RemoveCardPromptPreview, IsTheFirstLine) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"one line", "one line"},
      {"first\r\nsecond", "first"},
      {"first\nsecond", "first"},
      {"\nsecond", ""},
      {"", ""},
      {"lone\rCR", "lone\rCR"},
  };
  for (const auto& [prompt, preview] : cases)
    EXPECT_EQ(remove_card_prompt_preview(prompt), preview) << prompt;
}

TEST_F(CardCommandsTest, DetailsOfTheSelectionOrAnErrorBox) {
  open_cell(1);
  select("card:1");
  card_details_command(cell_, ui_, screen_);
  ASSERT_EQ(ui_kinds(), std::vector{UiCallKind::TextReport});
  EXPECT_EQ(ui_.calls()[0].title, "Card Details");

  cell_->borrow_mut()->selected_item_key.reset();
  card_details_command(cell_, ui_, screen_);
  EXPECT_EQ(ui_.calls().back(), box(MessageStyle::Error, "No Selected Card", "No card is selected."));
  EXPECT_EQ(screen_.calls(), std::vector<ScreenCall>{});
}

TEST_F(CardCommandsTest, ATogglesSuccessRefreshesAfterTheChangeAndItsFailureShowsTheText) {
  open_cell(2);
  select("card:1");
  toggle_card_suspension_command(cell_, ui_, screen_);
  EXPECT_EQ(states("suspended"), 1);
  EXPECT_EQ(screen_kinds(), std::vector{ScreenCallKind::RefreshAfterChange});

  start_pass();
  toggle_card_deferral_command(cell_, ui_, screen_);
  EXPECT_EQ(ui_.calls(), std::vector{box(MessageStyle::Error, "Could not edit card",
                                         "Card modifications are only allowed before a cycle starts.")});
  EXPECT_EQ(screen_.calls().back(), ScreenCall{ScreenCallKind::Refresh});
}

TEST_F(CardCommandsTest, FlaggingOutsideAPassRefreshesAfterTheChange) {
  open_cell(1);
  select("card:1");
  toggle_card_flag_command(cell_, ui_, screen_, flag_refocus_for_key(cell_, screen_));
  EXPECT_EQ(states("flag"), 1);
  EXPECT_EQ(screen_kinds(), std::vector{ScreenCallKind::RefreshAfterChange});
}

TEST_F(CardCommandsTest, ABulkActionAsksWithTheCountsAndApplies) {
  open_cell(1);
  select("card:1");
  ui_.answer_yes_no(true);
  bulk_shown_card_action_command(cell_, ui_, screen_, BulkShownCardAction::Flag);
  EXPECT_EQ(ui_.calls(), std::vector{question("Apply Bulk Card Action",
                                              "Flag 1 of 1 currently shown card? Cards already flagged "
                                              "will be left unchanged.")});
  EXPECT_EQ(states("flag"), 1);
  EXPECT_EQ(screen_kinds(), std::vector{ScreenCallKind::RefreshAfterChange});

  bulk_shown_card_action_command(cell_, ui_, screen_, BulkShownCardAction::Flag);
  EXPECT_EQ(ui_.calls().size(), 1u);
  EXPECT_EQ(screen_.calls().size(), 1u);
}

TEST_F(CardCommandsTest, ABulkQuestionAnsweredNoChangesNothing) {
  open_cell(3);
  select("card:1");
  ui_.answer_yes_no(false);
  bulk_shown_card_action_command(cell_, ui_, screen_, BulkShownCardAction::Suspend);
  EXPECT_EQ(ui_.calls().back().text,
            "Suspend 3 of 3 currently shown cards? Cards already suspended will be left unchanged.");
  EXPECT_EQ(states("suspended"), 0);
  EXPECT_EQ(screen_.calls(), std::vector<ScreenCall>{});
}

TEST_F(CardCommandsTest, AListSelectionCountsOnlyWhenItChanges) {
  open_cell(3);
  select("card:1");
  EXPECT_FALSE(select_card_list_row(cell_, screen_, 2)) << "nothing drawn yet";
  refresh_ready_screen(cell_, screen_);
  EXPECT_FALSE(select_card_list_row(cell_, screen_, 0));
  EXPECT_FALSE(select_card_list_row(cell_, screen_, 3));
  EXPECT_TRUE(select_card_list_row(cell_, screen_, 2));
  EXPECT_EQ(cell_->borrow()->selected_item_key, "card:3");
}

// A row means what the window shows on it: the drawn list, not the order the state would give now.
TEST_F(CardCommandsTest, AListSelectionFollowsTheDrawnRows) {
  open_cell(3);
  cell_->borrow_mut()->ready_card_sort_direction = SortDirection::Descending;
  refresh_ready_screen(cell_, screen_);
  cell_->borrow_mut()->ready_card_sort_direction = SortDirection::Ascending;
  EXPECT_TRUE(select_card_list_row(cell_, screen_, 0));
  EXPECT_EQ(cell_->borrow()->selected_item_key, "card:3");
}

// A change that hides the selected card under the current filter leaves the selection on a shown row (the
// top one, none for an empty list), in the state and in the drawn model alike.
TEST_F(CardCommandsTest, ChangesThatHideTheSelectionDrawItOnTheTopRow) {
  using Flow = std::function<void()>;
  struct Case {
    const char* name;
    ReadyCardFilter filter;
    std::string filter_text;
    Flow setup;
    std::string selected;
    Flow change;
    std::optional<std::string> expected;
  };
  auto suspend = [this](std::vector<std::string> keys) {
    return [this, keys]() {
      for (const auto& key : keys) ASSERT_OK(set_card_suspended(store(), key, true, clock_));
    };
  };
  auto flag = [this](std::vector<std::string> keys) {
    return [this, keys]() {
      for (const auto& key : keys) ASSERT_OK(set_card_flagged(store(), key, true, clock_));
    };
  };
  auto toggle = [this](void (*handler)(const AppStateCell&, UiPort&, ScreenPort&)) {
    return [this, handler]() { handler(cell_, ui_, screen_); };
  };
  const Flow reverse_two = [this]() {
    reverse_card("card:1");
    reverse_card("card:2");
  };
  const Flow defer_two = [this]() {
    for (const char* key : {"card:1", "card:2"}) ASSERT_OK(defer_card_until(store(), key, kTestNow + 3600));
  };
  const Flow none = []() {};
  const std::vector<Case> cases{
      {"unsuspend", ReadyCardFilter::Suspended, "", suspend({"card:1", "card:2"}), "card:2",
       toggle(&toggle_card_suspension_command), "card:1"},
      {"unflag", ReadyCardFilter::Flagged, "", flag({"card:1", "card:3"}), "card:3",
       [this]() { toggle_card_flag_command(cell_, ui_, screen_, FlagRefocus::Keep); }, "card:1"},
      {"clear deferral", ReadyCardFilter::Deferred, "", defer_two, "card:2",
       toggle(&toggle_card_deferral_command), "card:1"},
      {"remove reverse", ReadyCardFilter::Reverse, "", reverse_two, "card:2:reverse",
       toggle(&toggle_card_reversal_command), "card:1:reverse"},
      {"unflag all shown", ReadyCardFilter::Flagged, "", flag({"card:1", "card:2"}), "card:2",
       [this]() {
         ui_.answer_yes_no(true);
         bulk_shown_card_action_command(cell_, ui_, screen_, BulkShownCardAction::Unflag);
       },
       std::nullopt},
      {"undo bulk reversal", ReadyCardFilter::Reverse, "",
       [this]() {
         ui_.answer_yes_no(true);
         make_eligible_cards_reversible_command(cell_, ui_, screen_);
       },
       "card:2:reverse",
       [this]() {
         ui_.answer_yes_no(true);
         undo_last_bulk_reversal_command(cell_, ui_, screen_);
       },
       std::nullopt},
      {"edit out of the text filter", ReadyCardFilter::All, "Q", none, "card:2",
       [this]() {
         ui_.answer_card_editor(CardEditorResult{"Z", "A2", false});
         edit_selected_card_step(cell_, ui_, screen_);
       },
       "card:1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cell_.reset();
    for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(db_path().string() + end);
    open_cell(3);
    c.setup();
    {
      auto state = cell_->borrow_mut();
      state->ready_card_filter = c.filter;
      state->filter_text = c.filter_text;
    }
    select(c.selected);
    refresh_ready_screen(cell_, screen_);
    ASSERT_EQ(cell_->borrow()->selected_item_key, c.selected);
    c.change();
    EXPECT_EQ(screen_.calls().back().kind, ScreenCallKind::RefreshAfterChange);
    EXPECT_EQ(cell_->borrow()->selected_item_key, c.expected);
    const ReadyScreenModel& drawn = *screen_.drawn();
    ASSERT_TRUE(drawn.ready);
    EXPECT_EQ(drawn.ready->selected_row, c.expected ? std::optional<std::size_t>(0) : std::nullopt);
    EXPECT_EQ(drawn, read_and_build_ready_screen_model(*cell_->borrow_mut()));
  }
}

TEST_F(CardCommandsTest, TheBatchRefreshesOnlyWhenItAddedACard) {
  open_cell(1);
  ui_.answer_card_batch({});
  add_card_batch_command(cell_, ui_, screen_);
  EXPECT_EQ(screen_.calls(), std::vector<ScreenCall>{});

  ui_.answer_card_batch({{"P2", "R2"}, {"P3", "R3"}});
  add_card_batch_command(cell_, ui_, screen_);
  EXPECT_EQ(ui_.shown_statuses(),
            (std::vector<std::string>{"Card added. 2 cards in deck.", "Card added. 3 cards in deck."}));
  EXPECT_EQ(card_count(), 3u);
  EXPECT_EQ(screen_kinds(), std::vector{ScreenCallKind::RefreshAfterChange});
}

TEST_F(CardCommandsTest, ABatchCardTheDeckRefusesShowsItsErrorAndNoRefresh) {
  open_cell(1);
  start_pass();
  ui_.answer_card_batch({{"P2", "R2"}});
  add_card_batch_command(cell_, ui_, screen_);
  EXPECT_EQ(ui_.calls().back(), box(MessageStyle::Error, "Could not add card",
                                    "Card modifications are only allowed before a cycle starts."));
  EXPECT_EQ(card_count(), 1u);
  EXPECT_EQ(screen_.calls(), std::vector<ScreenCall>{});
}

TEST_F(CardCommandsTest, ABatchRefusesAPromptInUseInItsStatusLine) {
  open_cell(1);
  ui_.answer_card_batch({{"Q1", "again"}, {"Q1 again", "again"}});
  add_card_batch_command(cell_, ui_, screen_);
  EXPECT_EQ(ui_kinds(), std::vector{UiCallKind::CardBatch});
  EXPECT_EQ(ui_.shown_statuses(), (std::vector<std::string>{"A card with this prompt already exists.",
                                                            "Card added. 2 cards in deck."}));
  EXPECT_EQ(card_count(), 2u);
}

TEST_F(CardCommandsTest, DetailsThatCannotBeReadShowTheError) {
  open_cell(1);
  select("card:1");
  break_table("review_events");
  card_details_command(cell_, ui_, screen_);
  ASSERT_EQ(ui_.calls().size(), 1u);
  EXPECT_EQ(ui_.calls()[0].title, "Could not show card details");
  EXPECT_THAT(ui_.calls()[0].text, HasSubstr("no such table: review_events"));
}

TEST_F(CardCommandsTest, ABulkActionThatCannotCountShowsTheError) {
  open_cell(1);
  select("card:1");
  break_table("card_states");
  bulk_shown_card_action_command(cell_, ui_, screen_, BulkShownCardAction::Unflag);
  ASSERT_EQ(ui_.calls().size(), 1u);
  EXPECT_EQ(ui_.calls()[0].title, "Could not edit card");
  EXPECT_THAT(ui_.calls()[0].text, HasSubstr("no such table: card_states"));
  EXPECT_EQ(screen_kinds(), std::vector{ScreenCallKind::Refresh});
}

}  // namespace
}  // namespace brelin::test
