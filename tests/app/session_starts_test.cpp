// Starting scheduled, forced and flagged sessions, and what every start (exams and quizzes included) leaves
// behind when it fails.
#include "app/session_starts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <set>

#include "app/exam_sessions.h"
#include "app/review_db_maintenance.h"
#include "app/session_fixtures.h"
#include "engine/review_store_card_states.h"
#include "engine/review_store_reversals.h"
#include "engine/seeded_shuffle.h"

namespace brelin::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using Positions = std::vector<std::size_t>;

constexpr std::uint32_t kNanoseconds = 123456789;
// The seed is the clock's whole time in nanoseconds: 2 seconds would give 2,000,000,000 +
// 123,456,789 = 2,123,456,789. Converting kTestNow first makes the multiplication unsigned and 64
// bits wide.
constexpr std::uint64_t kSeed = std::uint64_t{kTestNow} * 1'000'000'000 + kNanoseconds;
constexpr std::int64_t kDay = 86400;

// The three study starts as the window's flows call them, without a way back for the backup's thread.
void scheduled(AppState& state) { start_scheduled_review(state); }
// With one common signature the starts can stand together in an initializer list, in an array of
// function pointers and in the map of starters().
void forced(AppState& state) { force_start_session(state); }
void flagged(AppState& state) { start_flagged_review(state); }

class SessionStartTest : public SessionTest {
 protected:
  // Only the clock is set here. Each test opens its own deck, as the number of cards and the
  // backup setting differ, and the helpers below need that deck to be open.
  void SetUp() override { clock_.set(kTestNow, kNanoseconds); }
  // The review goes straight into the store with a time of the caller's choosing, so a card can
  // have a past without any session having run.
  void answer(std::string_view key, std::int64_t at) {
    expect_ok(record_review(state().review_store, key, PromptGuess::ProbablyKnow, RecallFeedback::Good, at));
  }
  void suspend(std::string_view key) {
    expect_ok(set_card_suspended(state().review_store, key, true, clock_));
  }
  void flag(std::string_view key) { expect_ok(set_card_flagged(state().review_store, key, true, clock_)); }
  // Position sets are for checks where the order of the queue is not the point; a key queued twice
  // would not show here.
  std::set<std::size_t> queued() {
    const std::vector<std::size_t> positions = queue_positions(state());
    return std::set<std::size_t>(positions.begin(), positions.end());
  }
};

TEST_F(SessionStartTest, TheScheduledStartTakesTheDueItemsAndTopsUpToTheMinimum) {
  SettingsSection options = quiet_options();
  AppState& deck = open_cards(4, options);
  // Of the four cards, card:1 is overdue and card:2 was never answered, which also counts as due.
  // card:3 was answered ten seconds ago and is not due, and card:4 is suspended, so the queue is
  // {0, 1}.
  answer("card:1", kTestNow - 30 * kDay);  // due long since
  answer("card:3", kTestNow - 10);         // in its first learning step
  suspend("card:4");
  deck.due_count_baseline = 7;
  deck.pending_warning = "an old warning";

  start_scheduled_review(deck);
  ASSERT_TRUE(deck.session);
  EXPECT_EQ(queued(), (std::set<std::size_t>{0, 1}));
  EXPECT_EQ(deck.status_text, "Started a study session through 2 cards.");
  EXPECT_EQ(deck.session->kind, SessionKind::SessionScheduled);
  EXPECT_EQ(deck.session->started_at, kTestNow);
  EXPECT_TRUE(deck.session->seen.empty());
  EXPECT_EQ(deck.due_count_baseline, std::nullopt);
  EXPECT_EQ(deck.pending_warning, std::nullopt);

  // Five are asked for but three are available: the two due cards plus card:3. The minimum does
  // not bring in the suspended card:4, and falling short of it is no error.
  deck.options.minimum_cards_per_session = 5;
  start_scheduled_review(deck);
  EXPECT_EQ(deck.session->queue.size(), 3u);
  EXPECT_EQ(queue_positions(deck).back(), 2u);  // the card not yet due comes after the due ones
  EXPECT_EQ(deck.status_text, "Started a study session through 3 cards.");
}

TEST_F(SessionStartTest, TheScheduledStartExplainsAnEmptyQueueByTheMinimum) {
  AppState& deck = open_cards(2);
  suspend("card:1");
  answer("card:2", kTestNow - 10);
  // card:2 is available but not due, and the default minimum adds no extra cards, so raising the
  // minimum would help and the status says so.
  start_scheduled_review(deck);
  EXPECT_EQ(
      deck.status_text,
      "No cards are currently due. Increase the minimum cards per session in Options to study extra cards.");
  // Now nothing is left to top up with, whatever the minimum. The status therefore names the
  // minimum in force and drops the advice to raise it.
  suspend("card:2");
  deck.options.minimum_cards_per_session = 5;
  start_scheduled_review(deck);
  EXPECT_EQ(deck.status_text,
            "No cards could be scheduled for this study session. Minimum cards per session is 5.");
  EXPECT_FALSE(deck.session);
}

TEST_F(SessionStartTest, UnscheduledStartsShuffleWithTheClocksNanoseconds) {
  AppState& deck = open_cards(5);
  force_start_session(deck);
  ASSERT_TRUE(deck.session);
  EXPECT_EQ(queue_positions(deck), shuffle_indices(5, kSeed));
  EXPECT_EQ(deck.session->kind, SessionKind::SessionUnscheduled);
  EXPECT_EQ(deck.status_text, "Force started a study session through all 5 cards.");

  for (std::string_view key : {"card:2", "card:3", "card:5"}) flag(key);
  start_flagged_review(deck);
  const Positions flagged{1, 2, 4};
  Positions expected;
  // The shuffle runs over the flagged list, not over the deck, so its results are looked up in
  // that list. An order of 2, 0, 1 would give the positions 4, 1, 2.
  for (std::size_t from : shuffle_indices(3, kSeed)) expected.push_back(flagged[from]);
  EXPECT_EQ(queue_positions(deck), expected);
  EXPECT_EQ(deck.session->kind, SessionKind::SessionUnscheduled);
  EXPECT_EQ(deck.status_text, "Started an unscheduled study session through 3 flagged cards.");
}

TEST_F(SessionStartTest, OneItemStartsASessionOfOneAndTheFlaggedSentenceIsSingular) {
  AppState& deck = open_cards(1);
  set_reversal(deck, "card:1", true);
  // Flags belong to item keys. The reverse item sits at position 1, behind its card, and flagging
  // it does not bring in the forward item at position 0.
  flag("card:1:reverse");  // only the reverse item
  start_flagged_review(deck);
  EXPECT_EQ(queue_positions(deck), (Positions{1}));
  EXPECT_EQ(deck.status_text, "Started an unscheduled study session through 1 flagged card.");

  suspend("card:1:reverse");
  force_start_session(deck);
  EXPECT_EQ(queue_positions(deck), (Positions{0}));
  EXPECT_TRUE(deck.session->seen.empty());
}

TEST_F(SessionStartTest, ADeferredCardIsLeftOutUntilItsDeferralEnds) {
  AppState& deck = open_cards(2);
  expect_ok(defer_card_until(deck.review_store, "card:2", kTestNow + kDay));
  flag("card:2");
  for (auto start : {scheduled, forced}) {
    start(deck);
    EXPECT_EQ(queue_positions(deck), (Positions{0}));
  }
  start_flagged_review(deck);
  EXPECT_EQ(deck.status_text, "No flagged cards are available to study.");

  // The clock stands exactly at the end of the deferral, and that moment already counts as over.
  clock_.set(kTestNow + kDay);
  start_flagged_review(deck);
  EXPECT_EQ(queue_positions(deck), (Positions{1}));
  start_scheduled_review(deck);
  EXPECT_EQ(queued(), (std::set<std::size_t>{0, 1}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM card_states WHERE state_type = 'deferred'"), 0);  // purged
}

TEST_F(SessionStartTest, AFailedBackupStillStartsTheSessionAndWarnsOnce) {
  SettingsSection options;
  options.review_db_backup_policy = ReviewDbBackupPolicy::OnSessionStart;
  AppState& deck = open_cards(2, options);
  start_scheduled_review(deck);
  // The wait is needed before looking at the warning or the folder, as the start returns while the
  // copy may still be running.
  finish_session_start_backup(deck);  // the copy runs on a thread of its own
  EXPECT_EQ(deck.pending_warning, std::nullopt);
  EXPECT_EQ(backup_file_count(), 2u);  // the retained backup and its index

  std::filesystem::remove_all(backup_dir());
  // A plain file now has the folder's name, so the backup has nowhere to be written, while the
  // review database itself stays usable.
  write_file_bytes(backup_dir(), "not a folder");
  flag("card:1");
  const std::pair<void (*)(AppState&), std::string> starts[] = {
      {scheduled, "Started a study session through 2 cards."},
      {forced, "Force started a study session through all 2 cards."},
      {flagged, "Started an unscheduled study session through 1 flagged card."},
  };
  for (const auto& [start, sentence] : starts) {
    // Without the reset, the session left by the previous round would satisfy the check that this
    // start made one.
    deck.session.reset();
    start(deck);
    ASSERT_TRUE(deck.session);
    EXPECT_EQ(deck.status_text, sentence);  // the session has started before the copy ends
    finish_session_start_backup(deck);
    ASSERT_TRUE(deck.pending_warning);
    EXPECT_THAT(*deck.pending_warning, StartsWith("Warning: could not back up review database "));
    // The warning is appended to the start's sentence, so the user still reads that the session
    // began.
    EXPECT_EQ(deck.status_text, sentence + " " + *deck.pending_warning);
  }
}

// Every start, and each way it can fail: the status it leaves and whether the running session survives.
enum class Breakage { Clock, NoCards, Purge, Schedules, NothingAvailable };

struct FailedStart {
  // This is a key of starters(); a name missing there makes at() throw.
  const char* starter;
  Breakage breakage;
  const char* status;  // the status begins with this
  // This tells whether the session that ran before the attempt is still there afterwards.
  bool keeps_session;
};

// The map is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::map<std::string, std::function<void(AppState&)>>& starters() {
  static const std::map<std::string, std::function<void(AppState&)>> all{
      {"scheduled", scheduled},
      {"forced", forced},
      {"flagged", flagged},
      {"exam", [](AppState& s) { EXPECT_FALSE(start_exam_session(s, ExamSetup{})); }},
      {"quiz", [](AppState& s) { EXPECT_FALSE(start_quiz_session(s, QuizSetup{})); }},
  };
  return all;
}

// The clock failure has two openings, this one for the scheduled and forced starts and kClockQueue
// for the flagged, exam and quiz starts.
constexpr const char* kClock = "Could not start the scheduled study session: second time provided was later";
constexpr const char* kClockQueue =
    "Could not build the study queue: second time provided was later than self";
constexpr const char* kQueue = "Could not build the study queue: ";
constexpr const char* kNoCards = "No cards are available to start a study session.";
constexpr const char* kNoFlagged = "No flagged cards are available to study.";
constexpr const char* kNoneDue = "No cards are currently due.";

// A bad clock or an empty deck leaves the old session alone, and an unreadable table drops it.
// With nothing available the starts part ways: forced and flagged keep the session, while
// scheduled, exam and quiz have already let it go.
const FailedStart kFailedStarts[] = {
    {"scheduled", Breakage::Clock, kClock, true},
    {"scheduled", Breakage::NoCards, kNoCards, true},
    {"scheduled", Breakage::Purge, kQueue, false},
    {"scheduled", Breakage::Schedules, kQueue, false},
    {"scheduled", Breakage::NothingAvailable, kNoneDue, false},
    {"forced", Breakage::Clock, kClock, true},
    {"forced", Breakage::NoCards, kNoCards, true},
    {"forced", Breakage::Purge, kQueue, false},
    {"forced", Breakage::NothingAvailable, kNoCards, true},
    {"flagged", Breakage::Clock, kClockQueue, true},
    {"flagged", Breakage::NoCards, kNoFlagged, true},
    {"flagged", Breakage::Purge, kQueue, false},
    {"flagged", Breakage::NothingAvailable, kNoFlagged, true},
    {"exam", Breakage::Clock, kClockQueue, true},
    {"exam", Breakage::NoCards, kNoCards, true},
    {"exam", Breakage::Purge, kQueue, false},
    {"exam", Breakage::NothingAvailable, kNoCards, false},
    {"quiz", Breakage::Clock, kClockQueue, true},
    {"quiz", Breakage::NoCards, kNoCards, true},
    {"quiz", Breakage::Purge, kQueue, false},
    {"quiz", Breakage::NothingAvailable, kNoCards, false},
};

class FailedStartTest : public SessionStartTest, public ::testing::WithParamInterface<FailedStart> {
 protected:
  void apply(Breakage breakage) {
    switch (breakage) {
      case Breakage::Clock:
        // One second before 1970 cannot be turned into a time since the epoch, which is what the
        // starts report.
        clock_.set(-1);
        break;
      case Breakage::NoCards:
        replace_deck_cards(state(), {});
        break;
      case Breakage::Purge:
        break_table("card_states");
        break;
      case Breakage::Schedules:
        break_table("card_schedules");
        break;
      case Breakage::NothingAvailable:
        // The four keys are the whole deck that the test opens, so cards exist but none can be
        // studied.
        for (std::string_view key : {"card:1", "card:2", "card:3", "card:4"}) suspend(key);
        break;
    }
  }
};

TEST_P(FailedStartTest, LeavesNoNewSessionAndDropsTheOldOneOnlyWhereItSays) {
  const FailedStart& row = GetParam();
  AppState& deck = open_cards(4);
  // The flag gives the flagged start a card to find, so its failure comes from the breakage. It is
  // written before apply, which may set the clock back or take card_states away.
  flag("card:1");
  // The start time 42 marks the old session: one made by the start under test would carry the
  // clock's time instead.
  deck.session = session_on_items(deck, {3}, SessionKind::SessionScheduled, 42);
  deck.pending_warning = "an old warning";
  apply(row.breakage);

  starters().at(row.starter)(deck);
  EXPECT_THAT(deck.status_text, StartsWith(row.status));
  EXPECT_EQ(deck.session.has_value(), row.keeps_session);
  if (deck.session) {
    EXPECT_EQ(deck.session->started_at, 42);
  }
  // The old warning outlives a clock failure alone; in the other rows it has been cleared by the
  // time the start gives up.
  EXPECT_EQ(deck.pending_warning.has_value(), row.breakage == Breakage::Clock);
}

std::string row_name(const FailedStart& row) {
  // The names are picked by the enum's numeric value, so they must stay in the order of Breakage,
  // and a new value needs its name here too.
  static constexpr const char* kBreakages[] = {"Clock", "NoCards", "Purge", "Schedules", "NothingAvailable"};
  // Test names must be unique within the suite and made of letters, digits and underscores. Each
  // pair of starter and breakage occurs once in the table, giving names such as exam_Clock.
  return std::string(row.starter) + "_" + kBreakages[static_cast<int>(row.breakage)];
}

// GoogleTest finds this by argument-dependent look-up, so it has to stay in the namespace of
// FailedStart. Without it a failing row would be printed as raw bytes.
void PrintTo(const FailedStart& row, std::ostream* out) { *out << row_name(row); }

std::string start_name(const ::testing::TestParamInfo<FailedStart>& info) { return row_name(info.param); }

INSTANTIATE_TEST_SUITE_P(EveryStart, FailedStartTest, ::testing::ValuesIn(kFailedStarts), start_name);

}  // namespace
}  // namespace brelin::test
