/*
 * Checks the mapping between menu ids and commands, the table that describes each command, and the
 * flows that frame_menu starts for them. The first tests need no state: they walk the ids and the
 * rows and look for gaps, duplicates and mismatches. The FrameMenuTest cases open a small deck,
 * queue the answers a flow will ask for, send commands through frame_menu and compare the recorded
 * dialogs and screen calls. Answers have to be queued before the command that uses them, and they
 * are taken in order.
 */
#include "commands/menu_dispatch.h"

#include <gtest/gtest.h>

#include <set>

#include "app/ready_list_order.h"
#include "commands/confirmations.h"
#include "commands/flow_fixtures.h"
#include "settings/credential_store.h"

namespace brelin::test {
namespace {

using K = MenuCommandKind;
using K2 = ScreenCallKind;

// Ids 32040 to 32047 are eight slots of one command, and the slot is the id less 32040, so 32047
// is slot 7. The other ids that give nothing lie in gaps between commands or just outside the
// range, where a range check alone would let some through.
TEST(MenuCommandFromId, NamesTheCommandsAndNothingElse) {
  const std::vector<std::pair<std::uint32_t, std::optional<MenuCommand>>> cases{
      {32001, MenuCommand{K::RestoreFromTray}},
      {32002, MenuCommand{K::QuitFromTray}},
      {32011, MenuCommand{K::RemoveCard}},
      {32020, MenuCommand{K::OpenDeck}},
      {32064, MenuCommand{K::SyncInvalidateAllTokens}},
      {32040, MenuCommand{K::OpenRecentDeck, 0}},
      {32047, MenuCommand{K::OpenRecentDeck, 7}},
      {0, std::nullopt},
      {32000, std::nullopt},
      {32003, std::nullopt},
      {32010, std::nullopt},
      {32018, std::nullopt},
      {32036, std::nullopt},
      {32039, std::nullopt},
      {32048, std::nullopt},
      {32049, std::nullopt},
      {32065, std::nullopt},
      {0xffffffff, std::nullopt},
  };
  for (const auto& [id, command] : cases) EXPECT_EQ(menu_command_from_id(id), command) << id;
}

// The table and the validity mask must agree: exactly the posted ids are commands, each with its own id.
TEST(MenuCommandFromId, EveryCommandRoundTripsThroughItsId) {
  std::size_t commands = 0;
  // Starts one id before the range and ends one after it, so a command wrongly accepted at either
  // edge would raise the count.
  for (std::uint32_t id = kFirstMenuCommandId - 1; id <= kLastMenuCommandId + 1; ++id) {
    const auto command = menu_command_from_id(id);
    // Gaps inside the range are allowed. The total below catches an id that drops out.
    if (!command) continue;
    ++commands;
    EXPECT_EQ(menu_command_id(*command), id);
  }
  EXPECT_EQ(commands, 40u + 8u);  // 40 commands with one id, eight recent-deck slots
}

// The rows must name each command, id and menu item once, or a click would reach the wrong flow.
TEST(CommandTable, EachKindIdAndItemHasOneRow) {
  std::set<MenuCommandKind> kinds;
  std::set<std::uint32_t> ids;
  std::set<std::string_view> items;
  for (const CommandRow& row : command_table()) {
    // insert() gives false in second when the value is already in the set, which is how a
    // duplicate row shows up.
    EXPECT_TRUE(kinds.insert(row.kind).second) << row.xrc_name;
    // Looking the row up by its kind must lead back to this same row.
    EXPECT_EQ(command_row(row.kind).xrc_name, row.xrc_name);
    // Zero stands for a row without an id, so it may occur more than once. Empty item names are
    // left out below for the same reason.
    if (row.id != 0) {
      EXPECT_TRUE(ids.insert(row.id).second) << row.id;
    }
    if (!row.xrc_name.empty()) {
      EXPECT_TRUE(items.insert(row.xrc_name).second) << row.xrc_name;
    }
    // Checks both directions: a posted row has an id from the first menu id upwards, and a row
    // with such an id is posted unless its delivery is Frame.
    const bool posted = row.delivery == CommandDelivery::Posted;
    EXPECT_EQ(posted, row.id >= kFirstMenuCommandId && row.delivery != CommandDelivery::Frame)
        << row.xrc_name;
    if (row.delivery == CommandDelivery::Posted || row.delivery == CommandDelivery::AtOnce) {
      EXPECT_FALSE(row.label.empty()) << row.xrc_name;
    }
    // The result is dereferenced at once, so each row that gets here must have an id that names a
    // command. The recent-deck row is left out because its kind covers several ids.
    if (row.id != 0 && row.kind != K::OpenRecentDeck) {
      EXPECT_EQ(menu_command_from_id(row.id)->kind, row.kind);
    }
  }
  EXPECT_EQ(menu_flag_items().size(), 33u);
}

// Sends commands through frame_menu, the same entry for each menu item, with the scripted ports in
// place of windows.
class FrameMenuTest : public FlowTest {
 protected:
  void run(MenuCommand command) { frame_menu(cell_, ui_, screen_, settings_, command); }

  InMemoryCredentialStore credentials_;
  SettingsStorage settings_{dir_ / "program" / "brelin.ini", credentials_};
};

TEST_F(FrameMenuTest, AboutShowsTheAboutBox) {
  open_cell(1);
  run({K::About});
  ASSERT_EQ(ui_.calls().size(), 1u);
  EXPECT_EQ(ui_.calls()[0].title, "About Brelin");
  EXPECT_EQ(ui_.calls()[0].style, MessageStyle::Information);
}

TEST_F(FrameMenuTest, TheHandlerRowsReachTheirHandlers) {
  open_cell(2);
  // The details and the removal act on the selected card, so one has to be selected first.
  cell_->borrow_mut()->selected_item_key = "card:1";
  // An empty answer cancels the card editor, so the deck still has its two cards for the commands
  // after it.
  ui_.answer_card_editor(std::nullopt);
  ui_.answer_yes_no(false);
  ui_.answer_yes_no(false);
  for (K kind :
       {K::AddCard, K::CardDetails, K::RemoveCard, K::UnsuspendAllShownCards, K::FlagAllShownCards}) {
    run({kind});
  }
  // Five commands leave four records, so one of them ends without a dialog. The two No answers go
  // to the removal and to the bulk question.
  EXPECT_EQ(ui_kinds(), (std::vector{UiCallKind::CardEditor, UiCallKind::TextReport, UiCallKind::YesNo,
                                     UiCallKind::YesNo}));
  EXPECT_EQ(ui_.calls().back().title, "Apply Bulk Card Action");
}

// These two kinds have ids but no flow in frame_menu, which must return without a dialog or a
// redraw.
TEST_F(FrameMenuTest, CommandsTheFrameHandlesRunNoFlowHere) {
  open_cell(1);
  for (K kind : {K::RestoreFromTray, K::QuitFromTray}) {
    run({kind});
  }
  EXPECT_EQ(ui_.calls(), std::vector<UiCall>{});
  EXPECT_EQ(screen_.calls(), std::vector<ScreenCall>{});
}

TEST_F(FrameMenuTest, TheMaintenanceCommandsAskTheirQuestions) {
  open_cell(2);
  // Four answers serve five commands: undoing a bulk reversal asks nothing here. The No given to
  // the question before it means that there is no reversal to undo, so an error box appears
  // instead.
  for (int n = 0; n < 4; ++n) ui_.answer_yes_no(false);
  for (K kind : {K::ScrubReviewDatabase, K::ReclaimDatabaseSpace, K::MakeEligibleCardsReversible,
                 K::UndoLastBulkReversal, K::WipeBackupDirectory}) {
    run({kind});
  }
  ASSERT_EQ(ui_.calls().size(), 5u);
  EXPECT_EQ(ui_.calls()[0].title, "Scrub Review Database");
  EXPECT_EQ(ui_.calls()[1].title, "Reclaim Database Space");
  EXPECT_EQ(ui_.calls()[2].title, "Make Cards Reversible");
  EXPECT_EQ(ui_.calls()[3],
            box(MessageStyle::Error, "Could not edit card", "There is no bulk reversal to undo."));
  EXPECT_EQ(ui_.calls()[4].title, "Wipe Backup Directory");
}

TEST_F(FrameMenuTest, OnlyTheQuestionsThatDeleteForGoodDefaultToNo) {
  open_cell(2);
  {
    auto state = cell_->borrow_mut();
    state->selected_item_key = "card:1";
    // The block ends the mutable borrow before frame_menu borrows the cell itself.
    carry_selection_to_current_list(*state);
  }
  for (int n = 0; n < 5; ++n) ui_.answer_yes_no(false);
  for (K kind : {K::ScrubReviewDatabase, K::ReclaimDatabaseSpace, K::MakeEligibleCardsReversible,
                 K::WipeBackupDirectory, K::RemoveCard}) {
    run({kind});
  }
  std::vector<std::pair<std::string, bool>> asked;
  // Keeps just the title and the default button of each question, in the order of the commands
  // above. A wrong default would let a stray Enter confirm a deletion.
  for (const UiCall& call : ui_.calls()) asked.emplace_back(call.title, call.default_no);
  EXPECT_EQ(asked, (std::vector<std::pair<std::string, bool>>{{"Scrub Review Database", true},
                                                              {"Reclaim Database Space", false},
                                                              {"Make Cards Reversible", false},
                                                              {"Wipe Backup Directory", true},
                                                              {"Remove Card", true}}));
  // These two questions are checked on the built question itself, without running the flow that
  // asks it.
  EXPECT_TRUE(delete_old_backups_question(Language::English).default_no);
  EXPECT_FALSE(create_missing_deck_question(Language::English, "/d/x.txt").default_no);
}

// Choosing a sort key also sets a direction, here Descending for LastReviewed. Choosing a
// direction leaves the key alone, so PromptText followed by Descending lists card:3, card:2,
// card:1.
TEST_F(FrameMenuTest, SortItemsSetTheKeyWithItsDirectionOrTheDirectionAlone) {
  open_cell(3);
  run({K::SortLastReviewed});
  EXPECT_EQ(cell_->borrow()->ready_card_sort, ReadyCardSort::LastReviewed);
  EXPECT_EQ(cell_->borrow()->ready_card_sort_direction, SortDirection::Descending);
  run({K::SortAscending});
  EXPECT_EQ(cell_->borrow()->ready_card_sort, ReadyCardSort::LastReviewed);
  EXPECT_EQ(cell_->borrow()->ready_card_sort_direction, SortDirection::Ascending);
  run({K::SortPromptText});
  run({K::SortDescending});
  EXPECT_EQ(cell_->borrow()->ready_card_sort, ReadyCardSort::PromptText);
  EXPECT_EQ(cell_->borrow()->ready_card_sort_direction, SortDirection::Descending);
  EXPECT_EQ(screen_.drawn()->ready->rows->keys, (std::vector<std::string>{"card:3", "card:2", "card:1"}));
  std::vector<ScreenCallKind> expected;
  // Four sort commands were run, and each must redraw the screen and then update the card buttons,
  // eight calls in that order.
  for (int n = 0; n < 4; ++n) expected.insert(expected.end(), {K2::Refresh, K2::UpdateCardButtons});
  EXPECT_EQ(screen_kinds(), expected);
}

TEST_F(FrameMenuTest, TheSettingsDialogsAndTheLearningDashboardOpen) {
  open_cell(1);
  // Three answers are enough for four commands because DeckProperties shows a text report, which
  // takes none. Options and the properties editor are cancelled.
  ui_.answer_learning_dashboard();
  ui_.answer_options({.ok = false});
  ui_.answer_deck_properties({.save = false});
  for (K kind : {K::LearningDashboard, K::Options, K::DeckProperties, K::EditDeckProperties}) run({kind});
  EXPECT_EQ(ui_kinds(), (std::vector{UiCallKind::LearningDashboard, UiCallKind::Options,
                                     UiCallKind::TextReport, UiCallKind::DeckPropertiesEditor}));
}

// No deck is opened, since a confirmation needs only the port, the language and its own values.
// The first question gets Yes and the second No.
TEST_F(FrameMenuTest, TheConfirmationsAreTrueOnlyForYes) {
  ui_.answer_yes_no(true);
  ui_.answer_yes_no(false);
  EXPECT_TRUE(confirm_reclaim_database_space(ui_, Language::English, true));
  EXPECT_FALSE(confirm_resolve_duplicate_prompts(ui_, Language::English, 1, 2));
  EXPECT_EQ(ui_.calls()[0].title, "Reclaim Database Space");
  EXPECT_EQ(ui_.calls()[1].title, "Resolve Duplicate Prompts");
}

}  // namespace
}  // namespace brelin::test
