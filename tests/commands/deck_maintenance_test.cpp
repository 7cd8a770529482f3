// The maintenance commands of the review database and the reverse cards, driven through the scripted port.
#include "commands/deck_maintenance.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/card_reversal.h"
#include "app/session_starts.h"
#include "commands/flow_fixtures.h"
#include "engine/review_store_reversals.h"

namespace brelin::test {
namespace {

using Command = std::function<void(const AppStateCell&, UiPort&, ScreenPort&)>;

// The scrub, make and undo questions end with this note when the policy is OnSessionStart. The
// reclaim question never carries it, because a reclaim writes no backup even with that policy.
constexpr std::string_view kRetainedNote =
    "The retained review database backup will be overwritten before this change.";
constexpr std::string_view kScrubQuestion =
    "Delete dormant review database data for removed cards and inactive reverse cards?";
constexpr std::string_view kReclaimQuestion =
    "Reclaim unused space in the review database? This rewrites the database file and may take some time.";
// The 3 is literal here and in the undo question. It matches the deck that open_three builds, so a
// different card count there breaks both texts.
constexpr std::string_view kMakeQuestion =
    "Make 3 cards reversible?\n\nCards already reversible, cards marked non-reversible, and cards with "
    "duplicate responses are excluded.";
constexpr std::string_view kUndoQuestion =
    "Remove 3 reverse cards from the last bulk reversal?\n\nParent cards and review history will be kept.";

// Joins question and note with one blank line. An empty note gives the question alone, with no
// trailing line breaks that would spoil an exact comparison.
std::string with_note(std::string_view question, std::string_view note) {
  return note.empty() ? std::string(question) : std::string(question) + "\n\n" + std::string(note);
}

SettingsSection options_with(ReviewDbBackupPolicy policy) {
  SettingsSection options;
  options.review_db_backup_policy = policy;
  return options;
}

class DeckMaintenanceTest : public FlowTest {
 protected:
  // Three cards with distinct responses, so all three are eligible for a bulk reversal.
  void open_three(ReviewDbBackupPolicy policy = ReviewDbBackupPolicy::Off) {
    // A command that asks for the focused control gets CardList from this screen port, so a later
    // RefreshAndFocus must carry CardList to show that the focus went back to where it was.
    open_cell(3, options_with(policy));
    screen_.focused = ReadyFocus::CardList;
  }
  // Asks the review store itself, not the screen or the status. The borrow ends when the function
  // returns, so a command can run straight afterwards.
  std::size_t reversed_cards() {
    auto state = cell_->borrow_mut();
    return list_reversed_card_keys(state->review_store)->size();
  }
  // Reverses through the engine call instead of the command, so ui_ and screen_ record nothing and
  // later exact comparisons of their calls still hold. A failed ASSERT leaves only this helper;
  // the calling test goes on.
  void reverse_all() { ASSERT_EQ(*make_eligible_cards_reversible(*cell_->borrow_mut()), 3u); }
  // The key need not belong to a card in the deck. With three cards open, "card:9" matches none of
  // them, which is how the tests get dormant rows.
  void answer(std::string_view key) {
    expect_ok(record_review(cell_->borrow_mut()->review_store, key, PromptGuess::NotAnswered,
                            RecallFeedback::Good, kTestNow));
  }
  std::string status() { return cell_->borrow()->status_text; }
};

struct DeclineCase {
  std::string name;
  Command command;
  ReviewDbBackupPolicy policy;
  // The undo asks its question only if there is a batch to count; without one it shows an error
  // box instead, so its rows need a bulk reversal first.
  bool after_bulk_reversal;
  std::string title;
  std::string question;
  // Scrub and reclaim take the focus before they ask; the reversal commands do not.
  std::vector<ScreenCallKind> screen;
};

// GoogleTest finds this overload by its name and parameter type and prints the case name in
// failures instead of a dump of the object's bytes.
void PrintTo(const DeclineCase& c, std::ostream* out) { *out << c.name; }

// One row for each command under each policy, because the backup note follows no common rule:
// scrub has a note under both policies, reclaim only with backups off, make and undo only with
// backups on.
std::vector<DeclineCase> decline_cases() {
  const auto off = ReviewDbBackupPolicy::Off;
  const auto on = ReviewDbBackupPolicy::OnSessionStart;
  const std::vector<ScreenCallKind> focus{ScreenCallKind::FocusedControl};
  return {
      {"ScrubBackupsOff", scrub_review_database_command, off, false, "Scrub Review Database",
       with_note(kScrubQuestion, "Review database backups are off. This process is irreversible."), focus},
      {"ScrubBackupsOn", scrub_review_database_command, on, false, "Scrub Review Database",
       with_note(kScrubQuestion, kRetainedNote), focus},
      {"ReclaimBackupsOff", reclaim_database_space_command, off, false, "Reclaim Database Space",
       with_note(kReclaimQuestion,
                 "Review database backups are off. Make sure you have a backup if you are concerned."),
       focus},
      {"ReclaimBackupsOn", reclaim_database_space_command, on, false, "Reclaim Database Space",
       std::string(kReclaimQuestion), focus},
      {"MakeReversibleBackupsOff",
       make_eligible_cards_reversible_command,
       off,
       false,
       "Make Cards Reversible",
       std::string(kMakeQuestion),
       {}},
      {"MakeReversibleBackupsOn",
       make_eligible_cards_reversible_command,
       on,
       false,
       "Make Cards Reversible",
       with_note(kMakeQuestion, kRetainedNote),
       {}},
      {"UndoBackupsOff",
       undo_last_bulk_reversal_command,
       off,
       true,
       "Undo Last Bulk Reversal",
       std::string(kUndoQuestion),
       {}},
      {"UndoBackupsOn",
       undo_last_bulk_reversal_command,
       on,
       true,
       "Undo Last Bulk Reversal",
       with_note(kUndoQuestion, kRetainedNote),
       {}},
  };
}

class DeclinedMaintenanceTest : public DeckMaintenanceTest,
                                public ::testing::WithParamInterface<DeclineCase> {};

TEST_P(DeclinedMaintenanceTest, ANoAnswerChangesAndRefreshesNothingAndTheQuestionNamesTheBackup) {
  const DeclineCase& c = GetParam();
  open_three(c.policy);
  if (c.after_bulk_reversal) reverse_all();
  answer("card:9");  // dormant: a scrub would remove it
  // The snapshots come after the setup. Taken earlier, the writes of reverse_all would count as
  // changes made by the declined command.
  const std::string deck_before = deck_file();
  const std::size_t backups_before = backup_file_count();
  const std::string status_before = status();
  ui_.answer_yes_no(false);
  c.command(cell_, ui_, screen_);
  // Scrub and undo are expected to open with No as the default button, reclaim and make with a
  // plain question. UndoBackupsOff therefore compares against default_no_question,
  // MakeReversibleBackupsOff against question.
  const bool deletes_for_good = c.title == "Scrub Review Database" || c.title == "Undo Last Bulk Reversal";
  EXPECT_EQ(ui_.calls(), std::vector{deletes_for_good ? default_no_question(c.title, c.question)
                                                      : question(c.title, c.question)});
  EXPECT_EQ(screen_kinds(), c.screen);
  EXPECT_EQ(deck_file(), deck_before);
  EXPECT_EQ(reversed_cards(), c.after_bulk_reversal ? 3u : 0u);
  // The one event recorded for card:9 must survive in the rows of all commands, not only in those
  // of the scrub.
  EXPECT_EQ(count("SELECT COUNT(*) FROM review_events WHERE datum_key = 'card:9'"), 1);
  EXPECT_EQ(status(), status_before);
  // Matters most in the OnSessionStart rows: a backup may be written only after a Yes, or a
  // declined question would already have overwritten the retained one.
  EXPECT_EQ(backup_file_count(), backups_before);
}

// The case name becomes part of the test name, so each must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(EveryQuestion, DeclinedMaintenanceTest, ::testing::ValuesIn(decline_cases()),
                         [](const auto& info) { return info.param.name; });

TEST_F(DeckMaintenanceTest, AScrubRemovesDormantRowsThenRefreshesAndGivesTheFocusBack) {
  open_three();
  answer("card:9");
  answer("card:1");
  ui_.answer_yes_no(true);
  scrub_review_database_command(cell_, ui_, screen_);
  EXPECT_EQ(count("SELECT COUNT(*) FROM review_events WHERE datum_key = 'card:9'"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM review_events WHERE datum_key = 'card:1'"), 1);
  // One answer to card:9 leaves one review_events row, yet two rows are reported, so the number
  // covers more than that table. The row of card:1 is not counted, as its card is in the deck.
  EXPECT_EQ(status(), "Scrubbed review database and removed 2 dormant rows.");
  EXPECT_EQ(screen_.calls(),
            (std::vector<ScreenCall>{{ScreenCallKind::FocusedControl},
                                     {ScreenCallKind::RefreshAndFocus, ReadyFocus::CardList}}));
}

TEST_F(DeckMaintenanceTest, AReclaimWithTheRetainedBackupOnWritesNoBackupAndGivesTheFocusBack) {
  // Backups must be on here. With the policy Off, a missing backup folder would prove nothing
  // about the reclaim.
  open_three(ReviewDbBackupPolicy::OnSessionStart);
  ui_.answer_yes_no(true);
  reclaim_database_space_command(cell_, ui_, screen_);
  EXPECT_EQ(status(), "Reclaimed review database space.");
  EXPECT_FALSE(std::filesystem::exists(backup_dir()));
  EXPECT_EQ(screen_.calls().back(), (ScreenCall{ScreenCallKind::RefreshAndFocus, ReadyFocus::CardList}));
}

TEST_F(DeckMaintenanceTest, DuringAPassEveryChangeIsRefusedUnderCouldNotEditCardAndThenRefreshed) {
  // The undo is not in this list: with no bulk reversal to count it ends in its own error box and
  // never reaches a question.
  for (const Command& command :
       std::vector<Command>{scrub_review_database_command, reclaim_database_space_command,
                            make_eligible_cards_reversible_command}) {
    // Fresh ports for each command keep the indexes below valid; with shared ones the second
    // command's calls would start at index 2.
    ScriptedUiPort ui;
    RecordingScreenPort screen;
    open_three();
    ui.forbid_borrows_of(cell_);
    // The borrow is a temporary that ends with this statement, so none is held when the command
    // runs.
    force_start_session(*cell_->borrow_mut());
    ui.answer_yes_no(true);
    command(cell_, ui, screen);
    // The question is call 0 and the refusal call 1, so the pass is noticed only after the user
    // has said Yes.
    ASSERT_EQ(ui.calls().size(), 2u);
    EXPECT_EQ(ui.calls()[1], box(MessageStyle::Error, "Could not edit card",
                                 "Card modifications are only allowed before a cycle starts."));
    EXPECT_EQ(screen.calls().back(), ScreenCall{ScreenCallKind::Refresh});
    EXPECT_EQ(reversed_cards(), 0u);
  }
}

TEST_F(DeckMaintenanceTest, ABulkReversalAndItsUndoRefreshAfterTheChange) {
  open_three(ReviewDbBackupPolicy::OnSessionStart);
  ui_.answer_yes_no(true);
  make_eligible_cards_reversible_command(cell_, ui_, screen_);
  EXPECT_EQ(reversed_cards(), 3u);
  EXPECT_TRUE(std::filesystem::exists(backup_dir()));  // the retained backup comes first

  // Each answer serves one question, so the undo needs its own.
  ui_.answer_yes_no(true);
  undo_last_bulk_reversal_command(cell_, ui_, screen_);
  EXPECT_EQ(reversed_cards(), 0u);
  EXPECT_EQ(ui_.calls()[1],
            default_no_question("Undo Last Bulk Reversal", with_note(kUndoQuestion, kRetainedNote)));
  // Neither command asks for the focused control, so the list holds exactly one call for each
  // change.
  EXPECT_EQ(screen_kinds(),
            (std::vector{ScreenCallKind::RefreshAfterChange, ScreenCallKind::RefreshAfterChange}));
}

TEST_F(DeckMaintenanceTest, NothingToReverseIsAStatusButNothingToUndoIsAnErrorBox) {
  open_three();
  reverse_all();
  make_eligible_cards_reversible_command(cell_, ui_, screen_);
  EXPECT_EQ(ui_.calls(), std::vector<UiCall>{});
  EXPECT_EQ(status(), "No cards can currently be made reversible.");
  EXPECT_EQ(screen_kinds(), std::vector{ScreenCallKind::Refresh});

  // Undone through the engine, so ui_ is still empty and the box below is its only call.
  ASSERT_EQ(*undo_last_bulk_reversal_of_deck(*cell_->borrow_mut()), 3u);
  undo_last_bulk_reversal_command(cell_, ui_, screen_);
  EXPECT_EQ(ui_.calls(), std::vector{box(MessageStyle::Error, "Could not edit card",
                                         "There is no bulk reversal to undo.")});
  EXPECT_EQ(screen_kinds(), (std::vector{ScreenCallKind::Refresh, ScreenCallKind::Refresh}));
}

// The undo counts its batch in the database before asking; the bulk reversal finds its cards in the deck
// snapshot, so it asks and then fails at the write.
TEST_F(DeckMaintenanceTest, AnUnreadableReversalTableStopsTheUndoBeforeTheQuestionAndTheReversalAtItsWrite) {
  open_three();
  break_table("card_reversals");
  // Takes the expected text from the same count the undo makes, so the test does not depend on the
  // database's wording.
  const std::string counting_error = count_last_bulk_reversal_of_deck(*cell_->borrow_mut()).error();
  undo_last_bulk_reversal_command(cell_, ui_, screen_);
  EXPECT_EQ(ui_.calls(), (std::vector{box(MessageStyle::Error, "Could not edit card", counting_error)}));
  ui_.answer_yes_no(true);
  make_eligible_cards_reversible_command(cell_, ui_, screen_);
  // Call 0 is the undo's box, call 1 the question of the reversal and call 2 its failed write.
  ASSERT_EQ(ui_.calls().size(), 3u);
  EXPECT_EQ(ui_.calls()[2].title, "Could not edit card");
  EXPECT_NE(ui_.calls()[2].text.find("card_reversals"), std::string::npos);
  EXPECT_EQ(screen_kinds(), (std::vector{ScreenCallKind::Refresh, ScreenCallKind::Refresh}));
  EXPECT_EQ(status(), "");
}

TEST_F(DeckMaintenanceTest, TheBoxesAndStatusSpeakTheDecksLanguage) {
  open_three();
  cell_->borrow_mut()->language = Language::Spanish;
  // The order matters: the undo runs while no batch exists and gets its error box. After
  // reverse_all it would ask a question, and the make command would find no card left and set only
  // the status.
  undo_last_bulk_reversal_command(cell_, ui_, screen_);
  reverse_all();
  make_eligible_cards_reversible_command(cell_, ui_, screen_);
  EXPECT_EQ(ui_.calls(), std::vector{box(MessageStyle::Error, "No se pudo editar la carta",
                                         "No hay ninguna creación masiva de cartas inversas que deshacer.")});
  EXPECT_EQ(status(), "Ahora mismo ninguna carta puede hacerse reversible.");
}

}  // namespace
}  // namespace brelin::test
