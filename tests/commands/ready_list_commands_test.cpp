// The card list's flows without a window: the selection, the two filters, the list's keys and F5 through the
// one key map, and closing the window with its saved view.
#include "commands/ready_list_commands.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "commands/flow_fixtures.h"
#include "commands/frame_close.h"
#include "commands/ready_screen_flows.h"
#include "commands/study_pass.h"
#include "settings/credential_store.h"

namespace brelin::test {
namespace {

using S = ScreenCallKind;

// Drives the list handlers directly, and keys through the key map, so a test covers both the
// mapping and the action it leads to.
class ReadyListFlowTest : public FlowTest {
 protected:
  // Returns whether the key led to an action. The source matters: the same key can act in the card
  // list and do nothing in the window.
  bool press(KeySource source, std::optional<std::uint32_t> character, std::optional<std::uint32_t> key_code,
             bool ctrl) {
    // The phase is read first and its borrow ends here, so the dispatched action is free to change
    // the state.
    const ReviewPhase phase = current_review_phase(*cell_->borrow());
    return dispatch_review_action(cell_, ui_, screen_, settings_,
                                  map_frame_key(source, phase, character, key_code, ctrl));
  }

  InMemoryCredentialStore credentials_;
  SettingsStorage settings_{dir_ / "program" / "brelin.ini", credentials_};
};

TEST_F(ReadyListFlowTest, FiltersApplyOnlyWhenTheyChange) {
  open_cell(3);
  // A new state already shows All, so this choice makes no call. That is why the three choices
  // leave only two list redraws.
  on_filter_choice(cell_, screen_, static_cast<int>(ReadyCardFilter::All));
  on_filter_choice(cell_, screen_, static_cast<int>(ReadyCardFilter::Flagged));
  EXPECT_EQ(cell_->borrow()->ready_card_filter, ReadyCardFilter::Flagged);
  on_filter_choice(cell_, screen_, 99);  // names no filter: All
  EXPECT_EQ(cell_->borrow()->ready_card_filter, ReadyCardFilter::All);
  on_filter_text(cell_, screen_, "Q2");
  // The same text again is ignored. Only the first entry redraws, and its call carries
  // text_changed.
  on_filter_text(cell_, screen_, "Q2");
  EXPECT_EQ(cell_->borrow()->filter_text, "Q2");
  EXPECT_EQ(screen_.calls(), (std::vector<ScreenCall>{{.kind = S::FilterList},
                                                      {.kind = S::FilterList},
                                                      {.kind = S::FilterList, .text_changed = true}}));
}

TEST_F(ReadyListFlowTest, ASelectionUpdatesTheButtonsAndADoubleClickShowsTheDetails) {
  open_cell(3);
  refresh_ready_screen(cell_, screen_);
  // Rows count from zero, so row 1 is card:2.
  on_card_list_selection(cell_, screen_, 1);
  EXPECT_EQ(cell_->borrow()->selected_item_key, "card:2");
  on_card_list_selection(cell_, screen_, 1);  // the same row: nothing
  on_card_list_selection(cell_, screen_, 7);  // past the list: nothing
  // The Refresh comes from the first draw and the button update from the one selection that
  // changed something.
  EXPECT_EQ(screen_kinds(), (std::vector{S::Refresh, S::UpdateCardButtons}));
  // Activating a row selects it before the details open, so the report belongs to card:3 and not
  // to the card selected earlier.
  on_card_list_activated(cell_, ui_, screen_, 2);
  EXPECT_EQ(cell_->borrow()->selected_item_key, "card:3");
  EXPECT_EQ(ui_kinds(), std::vector{UiCallKind::TextReport});
}

TEST_F(ReadyListFlowTest, TheListKeysActOnTheSelectedCardAndF5Recounts) {
  open_cell(2);
  refresh_ready_screen(cell_, screen_);
  on_card_list_selection(cell_, screen_, 0);
  // With Ctrl held, the character is the letter's control code, its ASCII code less 64: F is 70
  // and gives 6, S is 83 and gives 19.
  EXPECT_TRUE(press(KeySource::CardList, 6, 70, true));   // Ctrl+F
  EXPECT_TRUE(press(KeySource::CardList, 19, 83, true));  // Ctrl+S
  EXPECT_FALSE(press(KeySource::Window, 19, 83, true)) << "Ctrl+S belongs to the list";
  ui_.answer_yes_no(false);
  EXPECT_TRUE(press(KeySource::CardList, std::nullopt, 127, false));  // Delete, then No
  EXPECT_EQ(ui_kinds(), std::vector{UiCallKind::YesNo});
  // Answering No must leave both cards in the deck.
  EXPECT_EQ(cell_->borrow()->deck.cards().size(), 2u);
  // Earlier keys may have drawn too, so the count is taken here to show that F5 adds exactly one
  // call.
  const std::size_t before = screen_.calls().size();
  EXPECT_TRUE(press(KeySource::Button, std::nullopt, 344, false));  // F5
  ASSERT_EQ(screen_.calls().size(), before + 1);
  EXPECT_EQ(screen_.calls().back().kind, S::Refresh);
}

// Neither target has audio to play: the selected card has none, and no pass was started that would
// give a current card. The screen stays untouched and the status line must not mention audio.
TEST_F(ReadyListFlowTest, PlayingACardWithoutAudioChangesNothing) {
  open_cell(1);
  cell_->borrow_mut()->selected_item_key = "card:1";
  on_card_audio(cell_, screen_, AudioTarget::SelectedCard);
  on_card_audio(cell_, screen_, AudioTarget::CurrentCard);
  EXPECT_TRUE(screen_.calls().empty());
  EXPECT_TRUE(cell_->borrow()->status_text.empty() ||
              cell_->borrow()->status_text.find("audio") == std::string::npos);
}

TEST_F(ReadyListFlowTest, ClosingSavesTheViewOrRefusesWithItsBox) {
  open_cell(1);
  cell_->borrow_mut()->ready_card_sort = ReadyCardSort::PromptText;
  int kept_running = 0;
  // The callback belongs to a refused close, so the counter should stay at 0 here and reach 1
  // after the failed save below.
  EXPECT_TRUE(on_main_frame_close(cell_, ui_, settings_, [&] { ++kept_running; }));
  // Reads the settings back from storage, which proves that the sort order was written and not
  // just kept in the state.
  auto saved = load_settings(settings_);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->ready_card_sort, ReadyCardSort::PromptText);

  std::filesystem::remove(settings_.path);
  std::filesystem::create_directories(settings_.path);  // a folder cannot be written as the file
  // A view that cannot be saved keeps the window open: the close returns false, calls the callback
  // and shows one error box.
  EXPECT_FALSE(on_main_frame_close(cell_, ui_, settings_, [&] { ++kept_running; }));
  EXPECT_EQ(kept_running, 1);
  ASSERT_EQ(ui_.calls().size(), 1u);
  EXPECT_EQ(ui_.calls()[0].title, "Could not save view");
  EXPECT_EQ(ui_.calls()[0].style, MessageStyle::Error);
}

TEST_F(ReadyListFlowTest, ClosingRemovesTheSyncFolderOnlyWhenItIsEmpty) {
  open_cell(1);
  const std::filesystem::path sync_temp = dir_ / "program" / "sync-temp";
  std::filesystem::create_directories(sync_temp);
  EXPECT_TRUE(on_main_frame_close(cell_, ui_, settings_, [] {}));
  EXPECT_FALSE(std::filesystem::exists(sync_temp));

  // The first close removed the folder, so it is made again, this time with a file inside. The
  // close still succeeds, but the folder and the file's content must remain.
  std::filesystem::create_directories(sync_temp);
  write_file_bytes(sync_temp / "download.zip", "kept");
  EXPECT_TRUE(on_main_frame_close(cell_, ui_, settings_, [] {}));
  EXPECT_EQ(read_file_bytes(sync_temp / "download.zip"), "kept");
}

}  // namespace
}  // namespace brelin::test
