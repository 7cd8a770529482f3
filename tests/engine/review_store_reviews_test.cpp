// Recording answers, reading histories and stored schedules, and replaying every history.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "engine/review_store.h"
#include "engine/review_store_fixtures.h"
#include "engine/sqlite_db.h"
#include "test_support/temp_dir.h"
#include "test_support/test_time.h"

namespace brelin {
namespace {

using test::expect_ok;
using test::RawDb;
using test::TempDir;
using test::text_of;

using test::kTestNow;

// Builds the expected schedule without the store, by folding next_card_schedule over the answers
// from the initial schedule. The answers are applied in the order given and are not sorted by
// time, so a test has to spell out the order it expects. A comparison with a stored schedule holds
// only while the store works with the default SchedulerConfig too.
CardSchedule replayed(std::string key,
                      std::initializer_list<std::pair<RecallFeedback, std::int64_t>> answers) {
  CardSchedule schedule = initial_card_schedule(std::move(key));
  for (const auto& [grade, at] : answers)
    schedule = next_card_schedule(SchedulerConfig{}, schedule, grade, at);
  return schedule;
}

// Gives each test a new store on a file in its own temporary directory. The file matters because
// several tests open a second connection to the same path.
class RecordReviewTest : public ::testing::Test {
 protected:
  std::filesystem::path db_path() const { return dir_ / "deck.reviews.sqlite3"; }
  // Must stay declared before store_: the initializer of store_ calls db_path(), which reads dir_,
  // and members are destroyed in reverse order, so the store goes before its directory.
  TempDir dir_;
  ReviewStore store_ = expect_ok(open_review_store(db_path()));
};

TEST_F(RecordReviewTest, FirstAnswerStoresTheEventAndTheScheduleOfOneStep) {
  const ReviewEvent event =
      expect_ok(record_review(store_, "card:1", PromptGuess::ProbablyKnow, RecallFeedback::Good, kTestNow));
  // The id is 1 because this is the first event in a new database.
  EXPECT_EQ(event, (ReviewEvent{1, "card:1", kTestNow, PromptGuess::ProbablyKnow, RecallFeedback::Good}));
  EXPECT_EQ(expect_ok(load_review_history(store_, "card:1")), std::vector<ReviewEvent>{event});
  const auto schedule = expect_ok(load_card_schedule(store_, "card:1"));
  EXPECT_EQ(schedule, replayed("card:1", {{RecallFeedback::Good, kTestNow}}));
  // A fixed number next to the computed schedule: a first Good makes the card due 600 seconds
  // later. Comparing with replayed() alone would not notice a change in the scheduler itself.
  EXPECT_EQ(schedule->due_at_unix_seconds, kTestNow + 600);
}

TEST_F(RecordReviewTest, ScheduleAfterSeveralAnswersRoundTripsThroughTheTable) {
  // Reaches Review, Relearning and fuzzed intervals, so every column carries a non-trivial value.
  const std::pair<RecallFeedback, std::int64_t> answers[] = {{RecallFeedback::Good, kTestNow},
                                                             {RecallFeedback::Good, kTestNow + 600},
                                                             {RecallFeedback::Good, kTestNow + 259800},
                                                             {RecallFeedback::Again, kTestNow + 1123800}};
  // The gaps between the answers are 600 seconds, then 259200 (3 days), then 864000 (10 days). The
  // last one is an Again on a card that has reached long intervals.
  for (const auto& [grade, at] : answers) {
    expect_ok(record_review(store_, "card:1", PromptGuess::DontKnow, grade, at));
  }
  const auto expected = replayed("card:1", {answers[0], answers[1], answers[2], answers[3]});
  // Checks the test's own premise. If the scheduler no longer ended in Relearning here, the
  // comparison below could pass without covering the columns it is meant for.
  ASSERT_EQ(expected.memory_state, MemoryState::Relearning);
  EXPECT_EQ(expect_ok(load_card_schedule(store_, "card:1")), expected);
}

TEST_F(RecordReviewTest, TwoAnswersInTheSameSecondAreBothStoredInIdOrder) {
  const auto first =
      expect_ok(record_review(store_, "k", PromptGuess::NotAnswered, RecallFeedback::Again, kTestNow));
  const auto second =
      expect_ok(record_review(store_, "k", PromptGuess::NotAnswered, RecallFeedback::Easy, kTestNow));
  // Both events carry the same time, so the id is the only thing that orders them. The grades
  // differ so that replaying them as Easy, Again would be noticed.
  EXPECT_LT(first.id, second.id);
  EXPECT_EQ(expect_ok(load_review_history(store_, "k")), (std::vector<ReviewEvent>{first, second}));
  EXPECT_EQ(expect_ok(load_card_schedule(store_, "k")),
            replayed("k", {{RecallFeedback::Again, kTestNow}, {RecallFeedback::Easy, kTestNow}}));
}

TEST_F(RecordReviewTest, AnswerDatedBeforeTheHistoryIsAppliedLastThenReplayedInTimeOrder) {
  expect_ok(record_review(store_, "k", PromptGuess::NotAnswered, RecallFeedback::Good, kTestNow + 1000));
  expect_ok(record_review(store_, "k", PromptGuess::NotAnswered, RecallFeedback::Again, kTestNow));
  // The answer dated 1000 seconds earlier is applied on top of the stored schedule, as if it came
  // last: Good, then Again. Until another answer arrives, the stored schedule therefore differs
  // from a replay in time order.
  EXPECT_EQ(expect_ok(load_card_schedule(store_, "k")),
            replayed("k", {{RecallFeedback::Good, kTestNow + 1000}, {RecallFeedback::Again, kTestNow}}));

  expect_ok(record_review(store_, "k", PromptGuess::NotAnswered, RecallFeedback::Hard, kTestNow + 2000));
  // The next answer is dated after the others, and its schedule comes from the whole history
  // sorted by time: Again, Good, Hard. The order in which the first two were entered no longer
  // counts.
  EXPECT_EQ(expect_ok(load_card_schedule(store_, "k")),
            replayed("k", {{RecallFeedback::Again, kTestNow},
                           {RecallFeedback::Good, kTestNow + 1000},
                           {RecallFeedback::Hard, kTestNow + 2000}}));
}

// What an answer hands back as its key's history and schedule is what reading them back gives: answers of
// the same second, dated before the history, later, and stored by another connection in between.
TEST_F(RecordReviewTest, RecordedHistoryAndScheduleEqualWhatIsReadBack) {
  auto other = expect_ok(open_review_store(db_path()));
  // In order: a first answer, a second in the same second, one dated 600 seconds earlier, one a
  // day later, and one that falls before the day-later answer but after the rest.
  const std::int64_t dates[] = {kTestNow, kTestNow, kTestNow - 600, kTestNow + 86400, kTestNow + 3600};
  for (std::size_t answer = 0; answer < std::size(dates); ++answer) {
    SCOPED_TRACE(answer);
    // Stored just before answer 3 and dated 60 seconds after the first answers. The history handed
    // back for answer 3 must contain it although store_ did not write it.
    if (answer == 3) {
      expect_ok(record_review(other, "k", PromptGuess::DontKnow, RecallFeedback::Again, kTestNow + 60));
    }
    // Runs through the valid grades 1 to 4 for answers 0 to 3 and starts again at 1 for answer 4.
    const auto grade = static_cast<RecallFeedback>(1 + answer % 4);
    const RecordedReview recorded =
        expect_ok(record_review_in_full(store_, "k", PromptGuess::ProbablyKnow, grade, dates[answer]));
    EXPECT_EQ(recorded.history, expect_ok(load_review_history(store_, "k")));
    // Wrapped in an optional because the loading function returns one, empty for a key without a
    // row.
    EXPECT_EQ(std::optional(recorded.schedule), expect_ok(load_card_schedule(store_, "k")));
    // The id is copied from the event itself, so this line checks the other fields only.
    EXPECT_EQ(recorded.event,
              (ReviewEvent{recorded.event.id, "k", dates[answer], PromptGuess::ProbablyKnow, grade}));
  }
}

// The markers an answer reads under its write lock are what readings just before and just after it give,
// with a write-ahead log and with a rollback journal; inside another transaction its commit is not its own
// (a rollback may still take it back), so it hands back none.
TEST_F(RecordReviewTest, RecordedMarkersEqualReadingsAroundTheAnswerOnlyWhenItCommits) {
  // Takes the markers of both tables in a single reading, the same pair an answer changes: its
  // event and its schedule.
  const auto markers = [&] {
    return expect_ok(store_.db().table_change_markers("review_events", "card_schedules"));
  };
  const auto answer = [&] {
    return expect_ok(
        record_review_in_full(store_, "k", PromptGuess::ProbablyKnow, RecallFeedback::Good, kTestNow));
  };
  for (const char* journal : {"WAL", "DELETE"}) {
    SCOPED_TRACE(journal);
    // The journal mode is switched here, between answers, because SQLite does not change into or
    // out of WAL inside an open transaction.
    expect_ok(store_.db().execute(std::string("PRAGMA journal_mode = ") + journal));
    // Nothing else writes between this reading, the answer and the reading after it, so the
    // markers handed back must match exactly.
    const auto before = markers();
    const RecordedReview recorded = answer();
    EXPECT_EQ(recorded.markers_before, before);
    EXPECT_EQ(recorded.markers_after, markers());
  }
  // This transaction is never committed. The answer inside it is rolled back when outer goes out
  // of scope, which is the case where handing back markers would be misleading.
  auto outer = expect_ok(WriteTransaction::begin(store_.db()));
  const RecordedReview nested = answer();
  EXPECT_EQ(nested.markers_before, std::nullopt);
  EXPECT_EQ(nested.markers_after, std::nullopt);
}

TEST_F(RecordReviewTest, AnswersStoredThroughAnotherConnectionArePartOfTheHistory) {
  auto other = expect_ok(open_review_store(db_path()));
  expect_ok(record_review(other, "k", PromptGuess::NotAnswered, RecallFeedback::Good, kTestNow));
  expect_ok(record_review(store_, "k", PromptGuess::NotAnswered, RecallFeedback::Good, kTestNow + 600));
  // Read through the other connection, so the test covers both directions: store_ built on the
  // other's answer, and the other sees the schedule that store_ wrote.
  EXPECT_EQ(expect_ok(load_card_schedule(other, "k")),
            replayed("k", {{RecallFeedback::Good, kTestNow}, {RecallFeedback::Good, kTestNow + 600}}));
}

TEST_F(RecordReviewTest, AnswerCommittedByAnotherWriterWhileWaitingForTheLockIsReplayed) {
  // Another writer holds the write lock with an uncommitted answer of the same card while this one records.
  RawDb other(db_path());
  // BEGIN IMMEDIATE takes the write lock at once, not at the first write. The time 1700000000 and
  // the grade 3 have to match kTestNow and Good, since the expected schedule at the end is built
  // from those two.
  other.exec(
      "BEGIN IMMEDIATE;"
      "INSERT INTO review_events (datum_key, reviewed_at_unix_seconds, prompt_guess, recall_feedback) "
      "VALUES ('k', 1700000000, 0, 3);");
  // Filled by the recorder thread. It may be read only after join(), which is what makes the write
  // visible here without a lock.
  std::optional<Result<ReviewEvent, ReviewStoreError>> recorded;
  std::thread recorder([&] {
    recorded = record_review(store_, "k", PromptGuess::NotAnswered, RecallFeedback::Good, kTestNow + 600);
  });
  // Gives the recorder time to reach the lock and wait there; the store has to sit out this delay
  // and not fail as busy. If the thread starts late, the test still passes, but then without
  // exercising the wait.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  other.exec("COMMIT;");
  recorder.join();
  expect_ok(std::move(*recorded));
  // Both answers count. Had the history been read before the write lock was obtained, the other
  // writer's answer would be missing from this schedule.
  EXPECT_EQ(expect_ok(load_card_schedule(store_, "k")),
            replayed("k", {{RecallFeedback::Good, kTestNow}, {RecallFeedback::Good, kTestNow + 600}}));
}

TEST_F(RecordReviewTest, BadStoredAnswerOfTheKeyFailsBeforeAnythingIsWritten) {
  // guess_and_grade is pasted into the INSERT as its last two values, so "7, 3" stores guess 7
  // with grade 3.
  struct Case {
    std::string guess_and_grade;
    std::string expected_text;
  };
  // The last case fails in a different place from the others: 256 does not fit the 8-bit column
  // reader, so it is refused before the rating check. Values such as 7 or 5 fit 8 bits and are
  // refused by that check. In "4, 5" the guess is valid, which lets the grade's error come
  // through.
  const Case cases[] = {
      {"7, 3", "invalid stored prompt guess: rating value must be between 0 and 4, got 7"},
      {"9, 0", "invalid stored prompt guess: rating value must be between 0 and 4, got 9"},  // guess first
      {"4, 5", "invalid stored recall feedback: rating value must be between 1 and 4, got 5"},
      {"4, 256",
       "review database error: column recall_feedback holds 256, which does not fit an unsigned "
       "8-bit integer"},
  };
  // The checks of the version-14 table keep such values out, so the table gets an older, unchecked shape.
  RawDb raw(db_path());
  raw.exec(
      "DROP TABLE review_events;"
      "CREATE TABLE review_events (id INTEGER PRIMARY KEY AUTOINCREMENT, datum_key TEXT NOT NULL, "
      "reviewed_at_unix_seconds INTEGER NOT NULL, prompt_guess INTEGER NOT NULL, "
      "recall_feedback INTEGER NOT NULL);");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.guess_and_grade);
    // The case's index gives it a key of its own, card:0 to card:3, so bad rows of earlier cases
    // cannot affect the error or the counts.
    const std::string key = "card:" + std::to_string(&c - cases);
    raw.exec(
        "INSERT INTO review_events (datum_key, reviewed_at_unix_seconds, prompt_guess, recall_feedback) "
        "VALUES ('" +
        key + "', 1, " + c.guess_and_grade + ")");
    // Even a valid new answer is refused, because its schedule depends on the key's stored history
    // and that cannot be read.
    auto recorded = record_review(store_, key, PromptGuess::DontKnow, RecallFeedback::Good, kTestNow);
    ASSERT_FALSE(recorded);
    EXPECT_EQ(text_of(recorded.error()), c.expected_text);
    auto history = load_review_history(store_, key);
    ASSERT_FALSE(history);
    EXPECT_EQ(text_of(history.error()), c.expected_text);
    // The one event is the bad row inserted above, and there is no schedule: the refused answer
    // left nothing in either table.
    EXPECT_EQ(raw.count("SELECT COUNT(*) FROM review_events WHERE datum_key = '" + key + "'"), 1);
    EXPECT_EQ(raw.count("SELECT COUNT(*) FROM card_schedules WHERE datum_key = '" + key + "'"), 0);
  }
}

TEST_F(RecordReviewTest, FailedScheduleWriteTakesTheNewAnswerBackOut) {
  // A schedule table that refuses a second repetition makes the second answer fail after its insert.
  RawDb raw(db_path());
  // The first answer writes repetitions = 1, which passes the CHECK. The second writes 2 and is
  // refused, at a point where its event has already been inserted.
  raw.exec(
      "DROP TABLE card_schedules;"
      "CREATE TABLE card_schedules (datum_key TEXT PRIMARY KEY, memory_state TEXT NOT NULL, "
      "due_at_unix_seconds INTEGER NOT NULL, stability_days REAL NOT NULL, difficulty REAL NOT NULL, "
      "elapsed_days INTEGER NOT NULL, scheduled_days INTEGER NOT NULL, interval_seconds INTEGER NOT NULL, "
      "repetitions INTEGER NOT NULL CHECK (repetitions < 2), lapses INTEGER NOT NULL, "
      "last_reviewed_at_unix_seconds INTEGER, last_recall_feedback INTEGER, scheduler_algorithm TEXT NOT "
      "NULL, "
      "learning_step_index INTEGER);");
  expect_ok(record_review(store_, "k", PromptGuess::NotAnswered, RecallFeedback::Good, kTestNow));
  auto second = record_review(store_, "k", PromptGuess::NotAnswered, RecallFeedback::Good, kTestNow + 600);
  ASSERT_FALSE(second);
  // Only part of the message is compared, since SQLite adds the failing constraint to it.
  EXPECT_NE(text_of(second.error()).find("CHECK constraint failed"), std::string::npos)
      << text_of(second.error());
  // The second event went away together with its schedule, and the schedule of the first answer is
  // still in place. Event and schedule are stored together or not at all.
  EXPECT_EQ(raw.count("SELECT COUNT(*) FROM review_events"), 1);
  EXPECT_EQ(raw.count("SELECT repetitions FROM card_schedules"), 1);
  // The connection is usable afterwards.
  expect_ok(record_review(store_, "other", PromptGuess::NotAnswered, RecallFeedback::Good, kTestNow));
}

TEST_F(RecordReviewTest, RecordNowUsesTheCurrentSecond) {
  // The clock is read before and after the answer and the stored time must lie between the two
  // readings, so the test holds even if a second passes meanwhile.
  const std::int64_t before = expect_ok(current_unix_seconds());
  const auto event =
      expect_ok(record_review_now(store_, "k", PromptGuess::NotAnswered, RecallFeedback::Good)).event;
  EXPECT_GE(event.reviewed_at_unix_seconds, before);
  EXPECT_LE(event.reviewed_at_unix_seconds, expect_ok(current_unix_seconds()));
}

TEST(ReviewClockTest, InstantsBeforeTheEpochAreRefusedAndFractionsDropped) {
  // FixedClock takes seconds and nanoseconds. 1 s plus 999000000 ns gives 1, as the fraction is
  // dropped. -1 s plus 999000000 ns is one millisecond before the epoch and must be refused, where
  // plain rounding toward zero would have turned it into a valid 0.
  EXPECT_EQ(expect_ok(current_unix_seconds(FixedClock(0))), 0);
  EXPECT_EQ(expect_ok(current_unix_seconds(FixedClock(1, 999000000))), 1);
  auto before = current_unix_seconds(FixedClock(-1, 999000000));
  ASSERT_FALSE(before);
  EXPECT_EQ(text_of(before.error()),
            "review time is before the Unix epoch: second time provided was later than self");
}

// ---- stored schedules ----

class StoredScheduleTest : public RecordReviewTest {
 protected:
  // Puts an unchecked schedule table in place, as a database migrated from an old version may have.
  void use_unchecked_schedule_table() {
    // Most columns have no declared type, so SQLite keeps a value as it was given, such as the
    // text 'soon' in a time column. datum_key stays the primary key because an upsert needs a
    // unique key to find the row it replaces.
    RawDb(db_path()).exec(
        "DROP TABLE card_schedules;"
        "CREATE TABLE card_schedules (datum_key TEXT PRIMARY KEY, memory_state TEXT, due_at_unix_seconds, "
        "stability_days, difficulty, elapsed_days, scheduled_days, interval_seconds, repetitions, lapses, "
        "last_reviewed_at_unix_seconds, last_recall_feedback, scheduler_algorithm, learning_step_index);");
  }
};

TEST_F(StoredScheduleTest, KeyWithoutARowHasNoSchedule) {
  // A missing row is a success with an empty optional. Callers can tell it from a row that exists
  // but cannot be read, which is an error.
  EXPECT_EQ(expect_ok(load_card_schedule(store_, "card:404")), std::nullopt);
}

TEST_F(StoredScheduleTest, UpsertReplacesTheWholeRow) {
  CardSchedule schedule = replayed("k", {{RecallFeedback::Good, kTestNow}});
  expect_ok(upsert_card_schedule(store_, schedule));
  // The replacement has one more answer than the stored schedule, so a column left over from the
  // first row would make the comparison fail.
  schedule = replayed("k", {{RecallFeedback::Good, kTestNow}, {RecallFeedback::Good, kTestNow + 600}});
  expect_ok(upsert_card_schedule(store_, schedule));
  EXPECT_EQ(expect_ok(load_card_schedule(store_, "k")), schedule);
  EXPECT_EQ(RawDb(db_path()).count("SELECT COUNT(*) FROM card_schedules"), 1);
}

TEST_F(StoredScheduleTest, OneScanGivesWhatEachKeysOwnReadGivesAndPassesOtherRowsOver) {
  const CardSchedule first = replayed("a", {{RecallFeedback::Good, kTestNow}});
  const CardSchedule reverse = replayed("a:reverse", {{RecallFeedback::Again, kTestNow}});
  // Has to come before the upserts, because it drops the table along with its rows.
  use_unchecked_schedule_table();  // so that a bad row can be stored
  expect_ok(upsert_card_schedule(store_, first));
  expect_ok(upsert_card_schedule(store_, reverse));
  // 'Review' with a capital is not a valid state word, so reading this row fails. The first scan
  // does not ask for its key and must pass over it without an error.
  RawDb(db_path()).exec(
      "INSERT INTO card_schedules VALUES ('other', 'Review', 0, 1.0, 5.0, 0, 0, 0, 1, 0, 5, 3, 'fsrs6', NULL)");

  // "missing" has no row and "a" appears twice. Neither adds an entry, so four keys give two
  // schedules.
  const std::vector<std::string_view> keys = {"a", "a:reverse", "missing", "a"};
  const CardSchedulesByKey schedules = expect_ok(load_card_schedules(store_, keys));
  EXPECT_EQ(schedules, (CardSchedulesByKey{{"a", first}, {"a:reverse", reverse}}));
  for (std::string_view key : keys) {
    const auto single = expect_ok(load_card_schedule(store_, key));
    EXPECT_EQ(single.has_value(), schedules.contains(std::string(key))) << key;
  }
  // Once the bad row's key is asked for, the scan fails with the same kind of error that a single
  // read gives.
  const std::vector<std::string_view> with_bad_row = {"other"};
  const auto bad = load_card_schedules(store_, with_bad_row);
  ASSERT_FALSE(bad);
  EXPECT_EQ(text_of(bad.error()), "invalid stored memory state: Review");
}

TEST_F(StoredScheduleTest, StoredValuesOutsideTheirTypesOrWordsAreErrors) {
  use_unchecked_schedule_table();
  struct Case {
    std::string values;  // memory_state .. learning_step_index
    std::string expected_text;
  };
  // Each case has one wrong value. Words are compared with their case, so 'Review' and 'FSRS6' are
  // refused. Numbers first have to fit their type: 4294967296 is one more than an unsigned 32-bit
  // integer holds, and 300 is too big for 8 bits. A grade of 0 does fit, and is refused later as a
  // rating.
  const Case cases[] = {
      {"'Review', 0, 1.0, 5.0, 0, 0, 0, 1, 0, 5, 3, 'fsrs6', NULL", "invalid stored memory state: Review"},
      {"'review', 0, 1.0, 5.0, 0, 0, 0, 1, 0, 5, 0, 'fsrs6', NULL",
       "invalid stored recall feedback: rating value must be between 1 and 4, got 0"},
      {"'review', 0, 1.0, 5.0, 0, 0, 0, 1, 0, 5, 3, 'FSRS6', NULL",
       "invalid stored scheduler algorithm: FSRS6"},
      {"'review', 0, 1.0, 5.0, -1, 0, 0, 1, 0, 5, 3, 'fsrs6', NULL",
       "review database error: column elapsed_days holds -1, which does not fit an unsigned 32-bit integer"},
      {"'review', 0, 1.0, 5.0, 0, 0, 0, 4294967296, 0, 5, 3, 'fsrs6', NULL",
       "review database error: column repetitions holds 4294967296, which does not fit an unsigned 32-bit "
       "integer"},
      {"'review', 0, 1.0, 5.0, 0, 0, 0, 1, 0, 5, 300, 'fsrs6', NULL",
       "review database error: column last_recall_feedback holds 300, which does not fit an unsigned 8-bit "
       "integer"},
      {"'review', 'soon', 1.0, 5.0, 0, 0, 0, 1, 0, 5, 3, 'fsrs6', NULL",
       "review database error: column due_at_unix_seconds holds a text, expected a 64-bit integer"},
      {"'review', 0, NULL, 5.0, 0, 0, 0, 1, 0, 5, 3, 'fsrs6', NULL",
       "review database error: column stability_days holds NULL, expected a real"},
  };
  RawDb raw(db_path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values);
    // The old row is deleted first because each case uses the key 'k', and a second row with that
    // key would break the primary key.
    raw.exec("DELETE FROM card_schedules; INSERT INTO card_schedules VALUES ('k', " + c.values + ")");
    auto schedule = load_card_schedule(store_, "k");
    ASSERT_FALSE(schedule);
    EXPECT_EQ(text_of(schedule.error()), c.expected_text);
  }
  // An integer in a real column is a real.
  raw.exec(
      "DELETE FROM card_schedules; INSERT INTO card_schedules VALUES "
      "('k', 'review', 0, 2, 5, 0, 0, 0, 1, 0, 5, 3, 'fsrs6', NULL)");
  // The columns have no type, so the 2 stays an integer in the table and is read as 2.0. NULL in
  // the same column is an error, as the last case above shows.
  EXPECT_EQ(expect_ok(load_card_schedule(store_, "k"))->stability_days, 2.0);
}

TEST_F(StoredScheduleTest, ReplaceAllSchedulesLeavesExactlyTheGivenRows) {
  // A row whose key is not in the new list. It has to disappear, which an upsert of each given
  // schedule would not achieve.
  expect_ok(upsert_card_schedule(store_, replayed("old", {{RecallFeedback::Good, kTestNow}})));
  const std::vector<CardSchedule> schedules = {replayed("a", {{RecallFeedback::Easy, kTestNow}}),
                                               replayed("b", {{RecallFeedback::Hard, kTestNow}})};
  // The replacement runs inside a transaction that the caller opens and commits, so the old rows
  // and the new ones change over together.
  auto transaction = expect_ok(WriteTransaction::begin(store_.db()));
  expect_ok(replace_all_card_schedules(store_, schedules));
  ASSERT_TRUE(transaction.commit());
  EXPECT_EQ(expect_ok(load_card_schedule(store_, "old")), std::nullopt);
  EXPECT_EQ(expect_ok(load_card_schedule(store_, "a")), schedules[0]);
  EXPECT_EQ(expect_ok(load_card_schedule(store_, "b")), schedules[1]);
}

TEST(ReplayAllReviewHistoriesTest, OneSchedulePerKeyInByteOrderWithEventsInTimeThenIdOrder) {
  // The events are given out of order on purpose. Those of b come with the later one first, and
  // those of a share a second, so id 7 (Again) must be applied before id 9 (Easy).
  const std::vector<ReviewEvent> events = {
      {4, "b", kTestNow + 600, PromptGuess::NotAnswered, RecallFeedback::Good},
      {3, "b", kTestNow, PromptGuess::NotAnswered, RecallFeedback::Good},
      {2, "a:reverse", kTestNow, PromptGuess::NotAnswered, RecallFeedback::Easy},
      {9, "a", kTestNow, PromptGuess::NotAnswered, RecallFeedback::Easy},
      {7, "a", kTestNow, PromptGuess::NotAnswered, RecallFeedback::Again},
      {1, "\xC3\xA9", kTestNow, PromptGuess::NotAnswered, RecallFeedback::Hard},
  };
  // Keys are ordered by their bytes: "a" comes before "a:reverse" as its prefix, and the key
  // starting with byte 0xC3 comes last. Comparing bytes as signed values would put that key first.
  const std::vector<CardSchedule> expected = {
      replayed("a", {{RecallFeedback::Again, kTestNow}, {RecallFeedback::Easy, kTestNow}}),
      replayed("a:reverse", {{RecallFeedback::Easy, kTestNow}}),
      replayed("b", {{RecallFeedback::Good, kTestNow}, {RecallFeedback::Good, kTestNow + 600}}),
      replayed("\xC3\xA9", {{RecallFeedback::Hard, kTestNow}}),
  };
  EXPECT_EQ(replay_all_review_histories(events), expected);
  EXPECT_TRUE(replay_all_review_histories({}).empty());
}

}  // namespace
}  // namespace brelin
