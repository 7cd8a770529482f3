#include "commands/study_pass.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/session_answers.h"
#include "app/session_starts.h"
#include "backups/review_db_backups.h"
#include "commands/flow_fixtures.h"
#include "commands/frame_close.h"
#include "settings/credential_store.h"
#include "test_support/statement_counter.h"

namespace brelin::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using Kind = ReviewAction::Kind;

// One key press: its character, whether Ctrl was held.
struct Key {
  // Used only for the generated test name; the key map gets the character and the Ctrl state.
  const char* name;
  std::uint32_t character;
  bool ctrl = false;
};

// The starting points a test can ask for. This is coarser than ReviewPhase, which has a separate
// shown phase for each guess.
enum class Phase { NoSession, WaitingForGuess, ResponseShown };

class StudyPassTest : public FlowTest {
 protected:
  // A forced pass over `count` cards, in the phase asked for (the response shown after guess 2).
  void start_in(Phase phase, int count = 3) {
    // Done before the early return because tests without a session still need an open cell.
    open_cell(count);
    if (phase == Phase::NoSession) return;
    // This mutable borrow lasts until the function returns, so it is over before a test's first
    // press borrows the cell again.
    auto state = cell_->borrow_mut();
    force_start_session(*state);
    // Works on the state directly rather than through press, so nothing is recorded on ui_ or
    // screen_ during set-up and a test can compare the full call lists with what its own keys
    // caused.
    if (phase == Phase::ResponseShown) reveal_response_with_guess(*state, PromptGuess::ProbablyDontKnow);
  }

  // What the key handler does: the key map, then the action unless it is NoAction.
  bool press(const Key& key) {
    // Read afresh on each press, because the same digit is a guess in one phase and a grade in the
    // next. The temporary borrow ends with this statement, before the dispatcher is handed the
    // cell.
    const ReviewPhase phase = current_review_phase(*cell_->borrow());
    const ReviewAction action = map_review_key(false, phase, key.character, std::nullopt, key.ctrl);
    // A key counts as used only if it maps to an action and the dispatcher also reports true.
    // NoAction stops at the && and never reaches the dispatcher.
    return action.kind != Kind::NoAction && dispatch_review_action(cell_, ui_, screen_, settings_, action);
  }

  ReviewPhase phase() { return current_review_phase(*cell_->borrow()); }
  // Runs what a worker posted to the window, waiting up to 10 s for it; false when nothing came.
  bool run_posted_closure() {
    // A steady clock keeps the limit at ten seconds even if the system time is changed during the
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The queue is tried before the deadline is looked at, so work already posted runs at once. It
    // runs on the test's own thread, so its effects are in place when this returns true.
    while (screen_.run_posted() == 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  std::string status() { return cell_->borrow()->status_text; }
  // Counts stored answers. A guess adds no row; a grade adds one.
  std::int64_t events() { return count("SELECT COUNT(*) FROM review_events"); }
  std::int64_t flags() { return count("SELECT COUNT(*) FROM card_states WHERE state_type = 'flag'"); }
  // Dereferences the optional session without a check, so call it only while a pass is running.
  std::size_t queue_length() { return cell_->borrow()->session->queue.size(); }
  std::size_t ui_calls_of_kind(UiCallKind kind) {
    return static_cast<std::size_t>(std::ranges::count(ui_kinds(), kind));
  }

  // Must stay declared above settings_, whose initializer uses it: members are built in
  // declaration order.
  InMemoryCredentialStore credentials_;
  SettingsStorage settings_{dir_ / "program" / "brelin.ini", credentials_};
};

// Every key of the review key map in every phase of a pass: whether the key was used (otherwise it goes on
// to the focused control), the phase after it, the answers stored and the windows that opened.
struct KeyCase {
  const char* name;
  Phase phase;
  Key key;
  bool handled;
  ReviewPhase phase_after;
  std::int64_t events;
  // The expected windows in opening order. The test also reads this to decide which reply to queue
  // before the press.
  std::vector<UiCallKind> windows;
};

// GoogleTest builds a new fixture for each row, so no key sees a state left by another.
class StudyPassKeyTest : public StudyPassTest, public ::testing::WithParamInterface<KeyCase> {};

// Ctrl combinations carry the plain lower-case letter plus the flag, so Ctrl+F is 'f' with ctrl
// set.
constexpr Key kEnd{"0", '0'}, kOne{"1", '1'}, kTwo{"2", '2'}, kThree{"3", '3'}, kFour{"4", '4'},
    kSpace{"space", ' '}, kFlag{"Ctrl+F", 'f', true}, kDefer{"Ctrl+D", 'd', true},
    kAudio{"Ctrl+P", 'p', true}, kEdit{"e", 'e'}, kOther{"x", 'x'};

std::vector<KeyCase> key_cases() {
  using P = Phase;
  using R = ReviewPhase;
  // Turns a guess number into its shown phase by value, so the table depends on those phases being
  // numbered 0 to 4. Space reveals with guess 0, and guess(2) is where start_in leaves a shown
  // response. Renumbering ReviewPhase would break these rows.
  const auto guess = [](int n) { return static_cast<R>(n); };
  const std::vector<UiCallKind> none;
  const std::vector<UiCallKind> summary{UiCallKind::SessionSummary};
  std::vector<KeyCase> cases;
  // Without a session no key is used, so these eleven rows differ only in the key and are
  // generated.
  for (const Key& key : {kEnd, kOne, kTwo, kThree, kFour, kSpace, kFlag, kDefer, kAudio, kEdit, kOther}) {
    cases.push_back({"no session", P::NoSession, key, false, R::NoSession, 0, none});
  }
  // The two halves list the same keys so that they can be compared. "1" while waiting gives
  // guess(1) and stores nothing; with the response shown it stores one answer and, as two of the
  // three cards remain, goes back to waiting. Deferring works only while waiting, editing only
  // once the response is shown, and flagging in both without changing the phase.
  cases.insert(cases.end(),
               {
                   {"waiting", P::WaitingForGuess, kEnd, true, R::NoSession, 0, summary},
                   {"waiting", P::WaitingForGuess, kOne, true, guess(1), 0, none},
                   {"waiting", P::WaitingForGuess, kTwo, true, guess(2), 0, none},
                   {"waiting", P::WaitingForGuess, kThree, true, guess(3), 0, none},
                   {"waiting", P::WaitingForGuess, kFour, true, guess(4), 0, none},
                   {"waiting", P::WaitingForGuess, kSpace, true, guess(0), 0, none},
                   {"waiting", P::WaitingForGuess, kFlag, true, R::WaitingForGuess, 0, none},
                   {"waiting", P::WaitingForGuess, kDefer, true, R::WaitingForGuess, 0, none},
                   {"waiting", P::WaitingForGuess, kAudio, false, R::WaitingForGuess, 0, none},
                   {"waiting", P::WaitingForGuess, kEdit, false, R::WaitingForGuess, 0, none},
                   {"waiting", P::WaitingForGuess, kOther, false, R::WaitingForGuess, 0, none},
                   {"shown", P::ResponseShown, kEnd, true, R::NoSession, 0, summary},
                   {"shown", P::ResponseShown, kOne, true, R::WaitingForGuess, 1, none},
                   {"shown", P::ResponseShown, kTwo, true, R::WaitingForGuess, 1, none},
                   {"shown", P::ResponseShown, kThree, true, R::WaitingForGuess, 1, none},
                   {"shown", P::ResponseShown, kFour, true, R::WaitingForGuess, 1, none},
                   {"shown", P::ResponseShown, kSpace, false, guess(2), 0, none},
                   {"shown", P::ResponseShown, kFlag, true, guess(2), 0, none},
                   {"shown", P::ResponseShown, kDefer, false, guess(2), 0, none},
                   {"shown", P::ResponseShown, kAudio, false, guess(2), 0, none},
                   {"shown", P::ResponseShown, kEdit, true, guess(2), 0, {UiCallKind::CardEditor}},
                   {"shown", P::ResponseShown, kOther, false, guess(2), 0, none},
               });
  return cases;
}

TEST_P(StudyPassKeyTest, TheKeyDoesWhatItsPhaseSays) {
  const KeyCase& c = GetParam();
  start_in(c.phase);
  // The reply has to be queued first, since the window opens inside the press below.
  if (c.windows == std::vector{UiCallKind::SessionSummary}) ui_.answer_session_summary();
  if (c.windows == std::vector{UiCallKind::CardEditor}) ui_.answer_card_editor(std::nullopt);
  EXPECT_EQ(press(c.key), c.handled);
  EXPECT_EQ(phase(), c.phase_after);
  EXPECT_EQ(events(), c.events);
  EXPECT_EQ(ui_kinds(), c.windows);
  // An unused key goes on to the focused control, so it must not cause even a refresh.
  if (!c.handled) {
    EXPECT_EQ(screen_.calls(), std::vector<ScreenCall>{});
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKeyInEveryPhase, StudyPassKeyTest, ::testing::ValuesIn(key_cases()),
                         [](const auto& info) {
                           std::string name = std::string(info.param.name) + "_" + info.param.key.name;
                           for (char& c : name) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "Ctrl+F" becomes "Ctrl_F". The cast is needed because isalnum is
                             // undefined for negative char values.
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           // The index keeps names unique whatever the replacement did: Ctrl+F
                           // while waiting is row 17 and becomes "waiting_Ctrl_F_17".
                           return name + "_" + std::to_string(info.index);
                         });

TEST_F(StudyPassTest, ADigitFirstGuessesThenGrades) {
  start_in(Phase::WaitingForGuess);
  ASSERT_TRUE(press(kOne));
  EXPECT_EQ(events(), 0);
  EXPECT_EQ(status(), "Response shown.");
  ASSERT_TRUE(press(kOne));
  // One row carries both presses: the first "1" was kept as the guess and stored together with the
  // grade from the second.
  EXPECT_EQ(count("SELECT COUNT(*) FROM review_events WHERE recall_feedback = 1 AND prompt_guess = 1"), 1);
  EXPECT_EQ(screen_kinds(), (std::vector{ScreenCallKind::Refresh, ScreenCallKind::Refresh}));
}

TEST_F(StudyPassTest, TheLastGradeShowsTheSummaryAndContinueReturnsToTheCardList) {
  start_in(Phase::WaitingForGuess, 2);
  ui_.answer_session_summary({.save_report_presses = 1});
  // Two keys per card, guess then grade, so the fourth press stores the second answer and opens
  // the summary.
  for (const Key& key : {kThree, kThree, kFour, kFour}) ASSERT_TRUE(press(key));

  ASSERT_EQ(ui_kinds(), std::vector{UiCallKind::SessionSummary});
  EXPECT_EQ(ui_.calls()[0].title, "Study Session Summary");
  EXPECT_THAT(ui_.calls()[0].text, HasSubstr("2"));
  ASSERT_EQ(ui_.shown_statuses().size(), 1u);
  EXPECT_THAT(ui_.shown_statuses()[0], StartsWith("Saved study session report: "));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "program" / "reports"));
  EXPECT_EQ(phase(), ReviewPhase::NoSession);
  EXPECT_EQ(status(), "Ready to start a new study session through 2 cards.");
  EXPECT_EQ(events(), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM review_passes"), 1);
  // Focus moves last, after the screen has been brought up to date for the ended pass.
  EXPECT_EQ(screen_.calls().back(), (ScreenCall{ScreenCallKind::Focus, ReadyFocus::CardList}));
}

TEST_F(StudyPassTest, LeavingTheSummaryOtherwiseAsksTheFrameToCloseAndKeepsTheSession) {
  start_in(Phase::ResponseShown, 1);
  ui_.answer_session_summary({.continued = false});
  ASSERT_TRUE(press(kThree));
  // The full list is compared, so a refresh or focus change next to the close request would fail
  // too.
  EXPECT_EQ(screen_.calls(), std::vector{ScreenCall{ScreenCallKind::CloseFrame}});
  EXPECT_TRUE(cell_->borrow()->session.has_value());
}

TEST_F(StudyPassTest, ClosingTheWindowMidPassStoresItsPassWithoutASummaryAndAFinishedPassOnlyOnce) {
  InMemoryCredentialStore credentials;
  const SettingsStorage settings{dir_ / "program" / "brelin.ini", credentials};
  start_in(Phase::WaitingForGuess, 3);
  for (const Key& key : {kTwo, kThree}) ASSERT_TRUE(press(key));
  EXPECT_TRUE(on_main_frame_close(cell_, ui_, settings, [] {}));
  EXPECT_EQ(ui_calls_of_kind(UiCallKind::SessionSummary), 0u);
  EXPECT_FALSE(cell_->borrow()->session);
  EXPECT_EQ(count("SELECT COUNT(*) FROM review_passes WHERE ended_early = 1"), 1);
  // Only the first card was guessed and graded, so the pass has one item although it began with
  // three cards.
  EXPECT_EQ(count("SELECT COUNT(*) FROM review_pass_items"), 1);

  // The last grade already stored its pass; a close from its summary must not store a second one.
  start_in(Phase::ResponseShown, 1);
  ui_.answer_session_summary({.continued = false});
  ASSERT_TRUE(press(kThree));
  // One pass from the early close above plus the one stored by this last grade.
  EXPECT_EQ(count("SELECT COUNT(*) FROM review_passes"), 2);
  // The session is still set after the summary was left, so this close meets a pass that is
  // already stored and the count must stay at 2.
  EXPECT_TRUE(on_main_frame_close(cell_, ui_, settings, [] {}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM review_passes"), 2);
}

TEST_F(StudyPassTest, EndingWithoutASessionOnlyRefreshes) {
  start_in(Phase::NoSession);
  EXPECT_FALSE(on_end_session(cell_, ui_, screen_));
  EXPECT_EQ(status(), "No cards are available to study.");
  EXPECT_EQ(screen_kinds(), std::vector{ScreenCallKind::Refresh});
  EXPECT_EQ(ui_.calls(), std::vector<UiCall>{});
}

TEST_F(StudyPassTest, DeferringTheOnlyCardBeforeAnyAnswerSaysNoCardsStudied) {
  start_in(Phase::WaitingForGuess, 1);
  on_defer_session_card(cell_, ui_, screen_);
  // With nothing graded there is nothing to sum up, so a message box takes the place of the
  // summary window.
  EXPECT_EQ(ui_.calls(), std::vector{box(MessageStyle::Information, "No Cards Studied",
                                         "No cards were studied in this session.")});
  EXPECT_EQ(screen_.calls(), (std::vector<ScreenCall>{{ScreenCallKind::Refresh},
                                                      {ScreenCallKind::Focus, ReadyFocus::Summary}}));
  EXPECT_EQ(phase(), ReviewPhase::NoSession);
}

TEST_F(StudyPassTest, DeferringTheLastCardAfterAnAnswerShowsTheSummary) {
  start_in(Phase::WaitingForGuess, 2);
  ui_.answer_session_summary();
  // Guesses and grades the first card, leaving the second as the last one in the queue.
  for (const Key& key : {kTwo, kThree}) ASSERT_TRUE(press(key));
  on_defer_session_card(cell_, ui_, screen_);
  EXPECT_EQ(ui_kinds(), std::vector{UiCallKind::SessionSummary});
  // The deferral is stored even though it also ends the pass.
  EXPECT_EQ(count("SELECT COUNT(*) FROM card_states WHERE state_type = 'deferred'"), 1);
}

TEST_F(StudyPassTest, DeferringGoesOnWithTheNextCard) {
  start_in(Phase::WaitingForGuess, 3);
  ASSERT_TRUE(press(kDefer));
  EXPECT_EQ(queue_length(), 2u);
  EXPECT_EQ(status(), "Card deferred until tomorrow.");
  EXPECT_EQ(screen_kinds(), std::vector{ScreenCallKind::Refresh});
}

// The queue names its cards by key and the deck snapshot finds them: an answer and a deferral read no
// reversal row.
TEST_F(StudyPassTest, AnswersAndDeferralsReadNoReversalRow) {
  start_in(Phase::WaitingForGuess, 3);
  // Broken only after the pass has started, so just the statements caused by the key presses are
  // put to the test.
  break_table("card_reversals");
  ASSERT_TRUE(press(kDefer));
  EXPECT_TRUE(ui_.calls().empty());
  EXPECT_EQ(count("SELECT COUNT(*) FROM card_states"), 1);
  EXPECT_EQ(queue_length(), 2u);

  ASSERT_TRUE(press(kTwo));
  ASSERT_TRUE(press(kThree));
  EXPECT_EQ(events(), 1);
}

// The screen is read once and built from the reads: an answer that draws the next card reads each card-state
// set once.
TEST_F(StudyPassTest, AnAnswerWithTheNextCardDrawnReadsEachCardStateSetOnce) {
  start_in(Phase::ResponseShown, 3);
  cell_->borrow_mut()->selected_item_key = "card:3";
  // Held in an optional so that it can be attached after set-up and dropped before the test runs
  // its own SQL.
  std::optional<StatementCounter> counter;
  counter.emplace(cell_->borrow_mut()->review_store.db().handle());
  ASSERT_TRUE(press(kTwo));
  // Without a next card drawn, the counts below would describe a different path.
  ASSERT_EQ(phase(), ReviewPhase::WaitingForGuess);
  for (const char* type : {"'flag'", "'suspended'", "'deferred'"}) {
    EXPECT_EQ(counter->count({"FROM card_states", type}), 1u) << type;
  }
  counter.reset();
  EXPECT_EQ(events(), 1);
}

TEST_F(StudyPassTest, APendingWarningIsShownOnce) {
  start_in(Phase::NoSession);
  cell_->borrow_mut()->pending_warning = "The backup failed.";
  show_pending_warning(cell_, ui_);
  // The first call used the warning up, so this one finds nothing to show. Starting a pass
  // afterwards must not bring it back either.
  show_pending_warning(cell_, ui_);
  EXPECT_EQ(ui_.calls(), std::vector{box(MessageStyle::Information, "Warning", "The backup failed.")});
  force_start_command(cell_, ui_, screen_);
  EXPECT_EQ(ui_.calls().size(), 1u);
  EXPECT_EQ(phase(), ReviewPhase::WaitingForGuess);
  EXPECT_EQ(screen_kinds(), std::vector{ScreenCallKind::Refresh});
}

// The session-start backup copies on a thread of its own; the pass has started before it ends, and a failure
// comes back through the window's poster as the warning, shown once.
TEST_F(StudyPassTest, AFailedSessionStartBackupWarnsOnceAfterThePassHasStarted) {
  open_cell_backing_up_at_session_start(2);
  // Puts a plain file where the backup folder should be, so the backup cannot be written there.
  write_file_in_new_folders(backup_dir(), "not a folder");
  start_scheduled_command(cell_, ui_, screen_);
  // There is no race with the worker here: its result waits in the posted queue until
  // run_posted_closure runs it on this thread.
  EXPECT_EQ(phase(), ReviewPhase::WaitingForGuess);
  EXPECT_EQ(status(), "Started a study session through 2 cards.");
  EXPECT_TRUE(ui_.calls().empty());

  ASSERT_TRUE(run_posted_closure());
  EXPECT_EQ(cell_->borrow()->session_start_backup, nullptr);
  ASSERT_EQ(ui_.calls().size(), 1u);
  const std::string warning = ui_.calls()[0].text;
  EXPECT_THAT(warning, StartsWith("Warning: could not back up review database "));
  EXPECT_EQ(ui_.calls()[0], box(MessageStyle::Information, "Warning", warning));
  // The warning is added after the start message instead of replacing it.
  EXPECT_EQ(status(), "Started a study session through 2 cards. " + warning);
  EXPECT_EQ(screen_kinds(), (std::vector{ScreenCallKind::Refresh, ScreenCallKind::Refresh}));
  EXPECT_EQ(phase(), ReviewPhase::WaitingForGuess);
  // With session_start_backup already cleared, a second end notice must not repeat the warning.
  on_session_start_backup_ended(cell_, ui_, screen_);
  EXPECT_EQ(ui_.calls().size(), 1u);
}

TEST_F(StudyPassTest, AWrittenSessionStartBackupComesBackSilently) {
  open_cell_backing_up_at_session_start(2);
  force_start_command(cell_, ui_, screen_);
  ASSERT_TRUE(run_posted_closure());
  EXPECT_TRUE(ui_.calls().empty());
  // The one refresh belongs to the start; a successful backup adds none and leaves the status text
  // alone.
  EXPECT_EQ(screen_kinds(), std::vector{ScreenCallKind::Refresh});
  EXPECT_EQ(status(), "Force started a study session through all 2 cards.");
  EXPECT_TRUE(std::filesystem::exists(review_db_backup_path(db_path(), backup_dir())));
}

TEST_F(StudyPassTest, AStartThatCannotBeginOnlyRefreshesWithTheReason) {
  start_in(Phase::NoSession);
  review_flagged_cards_command(cell_, ui_, screen_);
  EXPECT_EQ(status(), "No flagged cards are available to study.");
  EXPECT_EQ(phase(), ReviewPhase::NoSession);
  EXPECT_EQ(screen_kinds(), std::vector{ScreenCallKind::Refresh});
}

TEST_F(StudyPassTest, TheFlagKeyGivesTheFocusBackToTheFocusedFlagButton) {
  start_in(Phase::ResponseShown);
  // Set before the press, because the handler has to know which button held the focus in order to
  // return it there.
  screen_.focused_flag = FlagRefocus::FeedbackFlagButton;
  ASSERT_TRUE(press(kFlag));
  EXPECT_EQ(flags(), 1);
  EXPECT_EQ(screen_.calls().back(), (ScreenCall{.kind = ScreenCallKind::FocusFlagButton,
                                                .flag_button = FlagRefocus::FeedbackFlagButton}));
}

TEST_F(StudyPassTest, RevealAfterTheResponseIsShownDoesNothing) {
  start_in(Phase::ResponseShown);
  // Calls the handler directly, so it is the handler's own phase check that is tested and not the
  // key map's.
  EXPECT_FALSE(on_reveal_response(cell_, screen_));
  EXPECT_EQ(screen_.calls(), std::vector<ScreenCall>{});
}

}  // namespace
}  // namespace brelin::test
