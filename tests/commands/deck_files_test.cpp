#include "commands/deck_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/session_starts.h"
#include "backups/review_db_backups.h"
#include "commands/flow_fixtures.h"
#include "commands/menu_dispatch.h"
#include "commands/no_deck_loop.h"
#include "commands/study_pass.h"
#include "common/text.h"
#include "settings/credential_store.h"
#include "test_support/failing_file_system.h"

namespace brelin::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

class DeckFilesTest : public FlowTest {
 protected:
  std::filesystem::path decks_dir() const { return dir_ / "program" / "decks"; }
  std::filesystem::path settings_path() const { return dir_ / "program" / "brelin.ini"; }

  // A second deck of two cards beside the program.
  std::filesystem::path write_other_deck(const std::string& name) {
    const std::filesystem::path path = decks_dir() / name;
    write_file_in_new_folders(path, numbered_deck(2));
    return path;
  }
  void open_first_deck_with_view() {
    open_cell(1);
    auto state = cell_->borrow_mut();
    state->filter_text = "Q";
    state->ready_card_sort = ReadyCardSort::PromptText;
    state->ready_card_sort_direction = SortDirection::Descending;
  }
  void run(MenuCommand command) { frame_menu(cell_, ui_, screen_, settings_, command); }
  std::filesystem::path open_deck_path() { return cell_->borrow()->deck_path; }
  std::optional<AppConfig> stored_settings() {
    auto config = load_settings(settings_);
    return config ? std::optional(*config) : std::nullopt;
  }

  InMemoryCredentialStore credentials_;
  SettingsStorage settings_{settings_path(), credentials_};
};

TEST_F(DeckFilesTest, OpeningAnExistingDeckKeepsTheListViewAndRemembersTheDeck) {
  open_first_deck_with_view();
  const auto other = write_other_deck("other.brelin-deck");
  ui_.answer_file(other);
  run({MenuCommandKind::OpenDeck});

  ASSERT_EQ(ui_.calls().size(), 1u);
  const FileChooserRequest& chooser = *ui_.calls()[0].chooser;
  EXPECT_EQ(chooser.title, "Open a deck file");
  EXPECT_EQ(chooser.start_folder, decks_dir());
  EXPECT_EQ(chooser.file_name, "");  // the open deck lies elsewhere
  {
    auto state = cell_->borrow();
    EXPECT_EQ(state->deck_path, other);
    EXPECT_EQ(state->deck.cards().size(), 2u);
    EXPECT_EQ(state->filter_text, "Q");
    EXPECT_EQ(state->ready_card_sort, ReadyCardSort::PromptText);
    EXPECT_EQ(state->ready_card_sort_direction, SortDirection::Descending);
    // The old selection is dropped; the list selects its top row under the taken-over sort.
    EXPECT_EQ(state->selected_item_key, "card:2");
  }
  const auto config = stored_settings();
  ASSERT_TRUE(config);
  EXPECT_EQ(config->last_open_deck, other);
  // The deck left for the other one (here the one opened at start-up, never remembered) stays reachable.
  EXPECT_EQ(config->recent_decks, (std::vector{other, deck_path()}));
  EXPECT_EQ(screen_.calls(),
            (std::vector<ScreenCall>{{ScreenCallKind::WindowTexts}, {ScreenCallKind::RefreshAfterChange}}));
  // The recent decks drawn leave out the deck now open.
  EXPECT_EQ(screen_.texts->recent_decks, RecentDeckLabels{SingleRecentDeck{deck_path().string()}});
}

// A restore of the deck killed during its moves left a journal that cannot be followed: the deck opens as it
// is, and a box says so and where the backup from before that restore lies.
TEST_F(DeckFilesTest, ADeckWhoseInterruptedRestoreCannotBeFinishedOpensAndSaysSo) {
  open_cell(1);
  const auto other = write_other_deck("other.brelin-deck");
  const auto backup = dir_ / "program" / "backups" / "other-2026-01-01-00-00.zip";
  using namespace std::string_literals;
  write_file_in_new_folders(backup, "the backup's bytes");
  write_file_bytes(decks_dir() / ".brelin-restore-5-0.journal",
                   "brelin-restore-journal-1\0other.brelin-deck\0"s + backup.string() + "\0fother.brel"s);
  ui_.answer_file(other);
  run({MenuCommandKind::OpenDeck});

  ASSERT_EQ(ui_.calls().size(), 2u);
  EXPECT_EQ(ui_.calls()[1].title, "Interrupted Restore Not Finished");
  EXPECT_EQ(ui_.calls()[1].text,
            "The interrupted restore of deck file " + other.string() +
                " could not be finished: the restore journal is damaged\n\nThe deck was "
                "opened as it is, but it may hold files of two bundles. The backup of the "
                "deck as it was before that restore is:\n\n" +
                backup.string());
  EXPECT_EQ(open_deck_path(), other);
  EXPECT_TRUE(std::filesystem::exists(decks_dir() / ".brelin-restore-5-0.journal.set-aside"));
  // Told once: the journal set aside is no longer looked at.
  ui_.answer_file(other);
  run({MenuCommandKind::OpenDeck});
  EXPECT_EQ(ui_.calls().size(), 3u);
}

TEST_F(DeckFilesTest, TheChooserSuggestsTheOpenDecksNameWhenItLiesInTheDecksFolder) {
  const auto first = write_other_deck("first.brelin-deck");
  install(must_open(reopen_deck(first, Language::English, quiet_options(), services_)));
  ui_.answer_file(std::nullopt);
  run({MenuCommandKind::OpenDeck});
  EXPECT_EQ(ui_.calls()[0].chooser->file_name, "first.brelin-deck");
  EXPECT_EQ(screen_.calls(), std::vector<ScreenCall>{});
}

TEST_F(DeckFilesTest, AMissingDeckIsCreatedOnlyAfterYes) {
  open_cell(1);
  const auto fresh = decks_dir() / "sub" / "fresh.brelin-deck";
  ui_.answer_file(fresh);
  ui_.answer_yes_no(false);
  run({MenuCommandKind::OpenDeck});
  EXPECT_FALSE(std::filesystem::exists(fresh));
  EXPECT_EQ(open_deck_path(), deck_path());

  ui_.answer_file(fresh);
  ui_.answer_yes_no(true);
  run({MenuCommandKind::OpenDeck});
  EXPECT_EQ(ui_.calls()[3], question("Create Deck",
                                     "The selected deck file does not exist.\n\nCreate an "
                                     "empty deck there?\n\n" +
                                         fresh.string()));
  EXPECT_EQ(open_deck_path(), fresh);
  EXPECT_TRUE(cell_->borrow()->deck.cards().empty());
  EXPECT_TRUE(std::filesystem::exists(dir_ / "program" / "decks" / "sub" / "fresh.reviews.sqlite3"));
}

TEST_F(DeckFilesTest, ADeckThatCannotBeOpenedLeavesTheOpenDeck) {
  open_cell(1);
  const auto broken = decks_dir() / "broken.brelin-deck";
  write_file_in_new_folders(broken, "Q\n---\n");
  ui_.answer_file(broken);
  run({MenuCommandKind::OpenDeck});
  ASSERT_EQ(ui_.calls().size(), 2u);
  EXPECT_EQ(ui_.calls()[1].title, "Could not open deck");
  EXPECT_THAT(ui_.calls()[1].text, StartsWith("Could not parse deck file "));
  EXPECT_EQ(open_deck_path(), deck_path());
  EXPECT_EQ(screen_kinds(), std::vector{ScreenCallKind::Refresh});
  EXPECT_FALSE(stored_settings()->last_open_deck);
}

// A deck whose review database name would not fit beside it is refused, an existing one as a new one, the
// new one before the user is asked to create it; nothing is made for the new one.
TEST_F(DeckFilesTest, ADeckNameTooLongForItsReviewDatabaseIsRefused) {
  open_cell(1);
  const auto existing = write_other_deck(std::string(232, 'x') + ".brelin-deck");
  const auto fresh = decks_dir() / (std::string(240, 'n') + ".brelin-deck");
  const std::string expected_tail =
      " is too long: the review database beside it is named after the deck and would not fit the file "
      "system's limit of 255 bytes per file name. Choose a deck name of at most 231 bytes before the "
      "extension.";
  ui_.answer_file(existing);
  run({MenuCommandKind::OpenDeck});
  ui_.answer_file(fresh);
  run({MenuCommandKind::OpenDeck});

  ASSERT_EQ(ui_.calls().size(), 4u);
  EXPECT_EQ(ui_.calls()[1].title, "Could not open deck");
  EXPECT_EQ(ui_.calls()[1].text,
            "The name of the deck file " + shorten_path_for_display(existing.string()) + expected_tail);
  EXPECT_EQ(ui_.calls()[3].title, "Could not open deck");
  EXPECT_EQ(ui_.calls()[3].text,
            "The name of the deck file " + shorten_path_for_display(fresh.string()) + expected_tail);
  EXPECT_FALSE(std::filesystem::exists(fresh));
  EXPECT_EQ(open_deck_path(), deck_path());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(decks_dir()), {}), 1);
}

// The deck asked for when none is open: a new name too long is refused before the create question, and the
// refusal is the reason the next round gives.
TEST_F(DeckFilesTest, TheNoDeckLoopRefusesATooLongNewNameBeforeAsking) {
  const auto fresh = decks_dir() / (std::string(240, 'n') + ".brelin-deck");
  ui_.answer_yes_no(true);  // "No Deck Is Open": choose a deck
  ui_.answer_file(fresh);
  ui_.answer_yes_no(false);  // "No Deck Is Open" again
  const auto opened = ask_until_a_deck_opens(
      ui_, screen_, replacement_no_deck_loop(Language::English, quiet_options(), services_), "gone");

  EXPECT_FALSE(opened);
  ASSERT_EQ(ui_.calls().size(), 3u);
  EXPECT_EQ(ui_.calls()[2].title, "No Deck Is Open");
  EXPECT_THAT(ui_.calls()[2].text, HasSubstr(" is too long: "));
  EXPECT_FALSE(std::filesystem::exists(fresh));
}

TEST_F(DeckFilesTest, AFailedStartupRecordStillOpensTheDeck) {
  open_cell(1);
  const auto other = write_other_deck("other.brelin-deck");
  std::filesystem::create_directories(settings_path());  // a folder where the file should be
  ui_.answer_file(other);
  run({MenuCommandKind::OpenDeck});
  ASSERT_EQ(ui_.calls().size(), 2u);
  EXPECT_EQ(ui_.calls()[1].title, "Could Not Save Startup Deck");
  EXPECT_EQ(ui_.calls()[1].style, MessageStyle::Error);
  EXPECT_EQ(open_deck_path(), other);
  EXPECT_EQ(screen_kinds(),
            (std::vector{ScreenCallKind::WindowTexts, ScreenCallKind::RefreshAfterChange}));
}

TEST_F(DeckFilesTest, ARecentSlotCountsWithoutTheOpenDeck) {
  open_cell(1);
  const auto second = write_other_deck("second.brelin-deck");
  const auto third = write_other_deck("third.brelin-deck");
  write_file_in_new_folders(settings_path(), "[state]\nrecent_deck=" + deck_path().string() +
                                                 "\nrecent_deck=" + second.string() +
                                                 "\nrecent_deck=" + third.string() + "\n");
  run(*menu_command_from_id(32041));
  EXPECT_EQ(open_deck_path(), third);
  EXPECT_EQ(stored_settings()->recent_decks, (std::vector{third, deck_path(), second}));
}

TEST_F(DeckFilesTest, OpeningAnotherDeckMidPassEndsThePassAsEndSessionDoesFirst) {
  open_cell(3);
  force_start_session(*cell_->borrow_mut());
  const auto other = write_other_deck("other.brelin-deck");
  ui_.answer_file(other);
  ui_.answer_session_summary({});
  run({MenuCommandKind::OpenDeck});
  EXPECT_EQ(ui_kinds(), (std::vector{UiCallKind::FileChooser, UiCallKind::SessionSummary}));
  EXPECT_EQ(open_deck_path(), other);
  EXPECT_FALSE(cell_->borrow()->session);
  EXPECT_EQ(count("SELECT COUNT(*) FROM review_passes WHERE ended_early = 1"), 1);
}

// The copy's read-only connection must close before the deck's own: the last connection to close folds the
// write-ahead log into the file, which a read-only one cannot.
TEST_F(DeckFilesTest, ASwitchWaitsForTheSessionStartCopyBeforeClosingTheDatabase) {
  FailingFileSystem fs;
  services_.fs = &fs;
  open_cell_backing_up_at_session_start(3);
  OffThreadHold hold(fs);
  force_start_session(*cell_->borrow_mut());
  ASSERT_NE(cell_->borrow()->session_start_backup, nullptr);
  ui_.answer_file(write_other_deck("other.brelin-deck"));
  ui_.answer_session_summary({});
  std::thread releaser = hold.release_after(std::chrono::milliseconds(200));
  run({MenuCommandKind::OpenDeck});
  releaser.join();
  EXPECT_EQ(open_deck_path().filename(), "other.brelin-deck");
  EXPECT_FALSE(std::filesystem::exists(db_path().string() + "-wal"));
  EXPECT_TRUE(std::filesystem::exists(review_db_backup_path(db_path(), backup_dir())));
}

// A copy that failed is heard once, also when a deck switch waited for it: the warning outlives the switch.
TEST_F(DeckFilesTest, ASessionStartCopyThatFailedBeforeASwitchStillWarnsOnce) {
  open_cell_backing_up_at_session_start(3);
  write_file_in_new_folders(backup_dir(), "not a folder");
  force_start_command(cell_, ui_, screen_);
  ui_.answer_file(write_other_deck("other.brelin-deck"));
  ui_.answer_session_summary({});
  run({MenuCommandKind::OpenDeck});
  ASSERT_EQ(open_deck_path().filename(), "other.brelin-deck");
  EXPECT_EQ(screen_.run_posted(), 1u);  // the copy's end, posted before the switch had waited for it
  std::vector<std::string> warnings;
  for (const UiCall& call : ui_.calls()) {
    if (call.title == "Warning") warnings.push_back(call.text);
  }
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_THAT(warnings[0], StartsWith("Warning: could not back up review database " + db_path().native()));
  EXPECT_EQ(cell_->borrow()->pending_warning, std::nullopt);
}

TEST_F(DeckFilesTest, ASummaryLeftOtherwiseKeepsTheOpenDeck) {
  open_cell(3);
  force_start_session(*cell_->borrow_mut());
  const auto other = write_other_deck("other.brelin-deck");
  std::filesystem::create_directories(settings_path().parent_path());
  write_file_bytes(settings_path(), "[state]\nrecent_deck=" + other.string() + "\n");
  ui_.answer_session_summary({.continued = false});
  run({MenuCommandKind::OpenRecentDeck, 0});
  EXPECT_EQ(open_deck_path(), deck_path());
  EXPECT_EQ(count("SELECT COUNT(*) FROM review_passes"), 1);
}

TEST_F(DeckFilesTest, ARecentSlotPastTheListOnlyRebuildsTheMenu) {
  open_cell(1);
  run({MenuCommandKind::OpenRecentDeck, 7});
  EXPECT_EQ(screen_.calls(), (std::vector<ScreenCall>{{ScreenCallKind::WindowTexts}}));
  EXPECT_EQ(screen_.texts->recent_decks, RecentDeckLabels{NoRecentDecks{}});
  EXPECT_EQ(ui_.calls(), std::vector<UiCall>{});
  EXPECT_EQ(open_deck_path(), deck_path());
}

TEST_F(DeckFilesTest, AnUnreadableSettingsFileStopsARecentDeck) {
  open_cell(1);
  std::filesystem::create_directories(settings_path());  // a folder where the file should be
  run({MenuCommandKind::OpenRecentDeck, 0});
  ASSERT_EQ(ui_.calls().size(), 1u);
  EXPECT_EQ(ui_.calls()[0].title, "Could not open deck");
  EXPECT_THAT(ui_.calls()[0].text, StartsWith("Could not read " + settings_path().string()));
  EXPECT_EQ(screen_.calls(), std::vector<ScreenCall>{});
}

}  // namespace
}  // namespace brelin::test
