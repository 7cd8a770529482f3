// Attempt summaries, confidence mismatches, estimated recall, and the one-scan reading of every history.
#include "engine/review_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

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

using G = PromptGuess;
using F = RecallFeedback;

// Ids run from 1 in list order and every event has time 0, so the last pair of the list is the
// newest answer.
std::vector<ReviewEvent> answers(const std::vector<std::pair<G, F>>& list) {
  std::vector<ReviewEvent> events;
  for (const auto& [guess, feedback] : list) {
    events.push_back({static_cast<std::int64_t>(events.size() + 1), "card:1", 0, guess, feedback});
  }
  return events;
}

// A high-confidence failure, two low-confidence successes and two calm answers, one unguessed answer among
// them, then `last`.
std::vector<std::pair<G, F>> five_guessed_and(std::pair<G, F> last) {
  // Five of these six answers carry a guess, so an unguessed `last` leaves the five guessed places
  // as they are, while a guessed one pushes out the first entry, the high-confidence failure.
  return {{G::ProbablyKnow, F::Again},
          {G::DontKnow, F::Good},
          {G::NotAnswered, F::Again},
          {G::ProbablyDontKnow, F::Easy},
          {G::ProbablyKnow, F::Good},
          {G::CertainlyKnow, F::Good},
          last};
}

struct SummaryCase {
  const char* name;
  std::vector<ReviewEvent> events;
  CalibrationRecallRule rule;
  // Values stand in this order: all answers, Again answers, Good or Easy answers, answers among
  // the five newest, Again among those, high-confidence failures, low-confidence successes, and
  // whether the latest guessed answer is a high-confidence failure. Hard adds to the first total
  // but to neither the second nor the third.
  AttemptSummary expected;
};

TEST(SummarizeAttemptHistory, CountsTheWholeHistoryAndTheNewestAnswers) {
  const auto lenient = CalibrationRecallRule::Lenient;
  const auto strict = CalibrationRecallRule::Strict;
  // Two windows of five are at work: the newest answers of any kind, and the newest answers with a
  // guess. With an unguessed Again as `last`, the newest five are Again, Easy, Good, Good, Again,
  // which gives 2 recent Again answers, while the guessed five still reach back to the first
  // failure.
  const SummaryCase cases[] = {
      {"no answers", {}, lenient, {}},
      {"hard after certainly-know is recalled under the lenient rule",
       answers({{G::CertainlyKnow, F::Hard}}),
       lenient,
       {1, 0, 0, 1, 0, 0, 0, false}},
      {"and a high-confidence failure under the strict rule",
       answers({{G::CertainlyKnow, F::Hard}}),
       strict,
       {1, 0, 0, 1, 0, 1, 0, true}},
      {"answers without a guess use none of the five places",
       answers(five_guessed_and({G::NotAnswered, F::Again})),
       lenient,
       {7, 3, 4, 5, 2, 1, 2, false}},
      {"a sixth guessed answer pushes the oldest out",
       answers(five_guessed_and({G::ProbablyKnow, F::Easy})),
       lenient,
       {7, 2, 5, 5, 1, 0, 2, false}},
      {"the latest guessed answer decides the flag",
       answers({{G::CertainlyKnow, F::Good}, {G::ProbablyKnow, F::Again}, {G::NotAnswered, F::Good}}),
       lenient,
       {3, 1, 2, 3, 1, 1, 0, true}},
      {"hard after a low guess is a success only under the lenient rule",
       answers({{G::DontKnow, F::Hard}, {G::ProbablyDontKnow, F::Hard}}),
       strict,
       {2, 0, 0, 2, 0, 0, 0, false}},
      {"recent Again answers are counted over the five newest",
       answers({{G::NotAnswered, F::Again},
                {G::NotAnswered, F::Again},
                {G::NotAnswered, F::Good},
                {G::NotAnswered, F::Again},
                {G::NotAnswered, F::Hard},
                {G::NotAnswered, F::Good},
                {G::NotAnswered, F::Again}}),
       lenient,
       {7, 4, 2, 5, 2, 0, 0, false}},
  };
  for (const SummaryCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(summarize_attempt_history(c.events, c.rule), c.expected);
    // The separate mismatch count must agree with the last three summary values for the same
    // events and rule, so a change to the window or the rule has to reach both functions.
    const ConfidenceMismatches mismatches = count_recent_confidence_mismatches(c.events, c.rule);
    EXPECT_EQ(mismatches,
              (ConfidenceMismatches{c.expected.high_confidence_failures, c.expected.low_confidence_successes,
                                    c.expected.latest_high_confidence_failure}));
  }
}

using test::kTestNow;
constexpr std::int64_t kDay = kSecondsPerDay;

// Fields not passed in keep the values of the initial schedule, so a row differs from another only
// in the four values it names.
CardSchedule schedule_of(MemoryState state, double stability, std::int64_t interval_seconds,
                         std::optional<std::int64_t> last_review) {
  CardSchedule schedule = initial_card_schedule("card:1");
  schedule.memory_state = state;
  schedule.stability_days = stability;
  schedule.interval_seconds = interval_seconds;
  schedule.last_reviewed_at_unix_seconds = last_review;
  return schedule;
}

TEST(EstimatedRecall, FollowsTheForgettingCurveOfTheScheduler) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    CardSchedule schedule;
    std::optional<double> expected;
  } const cases[] = {
      {"reviewed just now", schedule_of(MemoryState::Review, 10, 10 * kDay, kTestNow), 1.0},
      {"after one stability", schedule_of(MemoryState::Review, 10, 10 * kDay, kTestNow - 10 * kDay), 0.9},
      {"after three stabilities", schedule_of(MemoryState::Review, 10, 10 * kDay, kTestNow - 30 * kDay),
       0.80939},
      {"a learning step caps the stability", schedule_of(MemoryState::Learning, 5, 600, kTestNow - kDay),
       0.46563},
      {"a relearning step without a stability uses the step",
       schedule_of(MemoryState::Relearning, nan, 600, kTestNow - kDay), 0.46563},
      {"a review card keeps its stability whatever its interval",
       schedule_of(MemoryState::Review, 10, 600, kTestNow - 10 * kDay), 0.9},
      {"a last review in the future", schedule_of(MemoryState::Review, 10, 10 * kDay, kTestNow + kDay), 1.0},
      {"never reviewed", schedule_of(MemoryState::New, 10, 0, std::nullopt), std::nullopt},
      {"no stability", schedule_of(MemoryState::Review, 0, 10 * kDay, kTestNow - kDay), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<double> recall = estimated_recall(c.schedule, kTestNow);
    // Presence is compared first and stops the test on a difference, so the expected value below
    // is read only when there is one.
    ASSERT_EQ(recall.has_value(), c.expected.has_value());
    if (recall) {
      EXPECT_NEAR(*recall, *c.expected, 1e-5);
    }
  }
}

// The true age, the largest minus the smallest 64-bit value, does not fit in 64 signed bits.
// Wrapped round it would be -1, which looks like a review in the future and gives a recall of 1.0;
// the upper bound of 0.1 rules that out.
TEST(EstimatedRecall, SaturatesTheAgeOfAReviewAtTheClockLimits) {
  const auto oldest =
      schedule_of(MemoryState::Review, 10, 10 * kDay, std::numeric_limits<std::int64_t>::min());
  const std::optional<double> recall = estimated_recall(oldest, std::numeric_limits<std::int64_t>::max());
  ASSERT_TRUE(recall.has_value());
  EXPECT_GT(*recall, 0.0);
  EXPECT_LT(*recall, 0.1);
}

// A database with answers to forward and reverse items, a key answered several times within one second and
// out of time order, a key never answered, and a key of a card that is no longer in the deck.
class AttemptSummaryScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    record("card:1", G::CertainlyKnow, F::Good, kTestNow + 60);
    record("card:1", G::ProbablyKnow, F::Again, kTestNow);
    record("card:1", G::DontKnow, F::Good, kTestNow);
    record("card:1", G::CertainlyKnow, F::Again, kTestNow);
    record("card:1", G::NotAnswered, F::Hard, kTestNow - 60);
    record("card:1:reverse", G::ProbablyDontKnow, F::Easy, kTestNow);
    record("card:1:reverse", G::CertainlyKnow, F::Hard, kTestNow);
    record("fnv1a64:00000000000000aa", G::ProbablyKnow, F::Again, kTestNow + 5);
    // Answers 0, 3 and 6 are Again and the other four Good, all after a low guess. Seven guessed
    // answers overfill the window of five, so the two oldest must drop out of the recent counts.
    for (int i = 0; i < 7; ++i) record("card:3", G::DontKnow, i % 3 == 0 ? F::Again : F::Good, kTestNow + i);
    record("card:99", G::CertainlyKnow, F::Again, kTestNow);
  }

  void record(std::string_view key, G guess, F feedback, std::int64_t at) {
    expect_ok(record_review(store_, key, guess, feedback, at));
  }

  // What reading each key's history on its own gives.
  AttemptSummariesByKey per_item_reading(std::span<const std::string_view> keys, CalibrationRecallRule rule) {
    AttemptSummariesByKey summaries;
    for (std::string_view key : keys) {
      // A repeated key assigns the same entry again, and a key without answers still gets an
      // entry, made from an empty history.
      summaries[std::string(key)] =
          summarize_attempt_history(expect_ok(load_review_history(store_, key)), rule);
    }
    return summaries;
  }

  // The directory must be declared before the store: members are built in this order and destroyed
  // in reverse, so the database is closed before its directory object goes.
  TempDir dir_;
  ReviewStore store_ = expect_ok(open_review_store(dir_ / "deck.reviews.sqlite3"));
};

// The keys include one never answered, card:2, and one asked for twice, card:1. The scan has to
// return an entry for the first and a single entry for the second.
TEST_F(AttemptSummaryScanTest, GivesEveryKeyWhatReadingItsOwnHistoryGives) {
  const std::vector<std::string_view> keys{"card:1", "card:1:reverse", "card:2", "fnv1a64:00000000000000aa",
                                           "card:3", "card:1"};
  for (const auto rule : {CalibrationRecallRule::Lenient, CalibrationRecallRule::Strict}) {
    const AttemptSummariesByKey scanned = expect_ok(load_attempt_summaries(store_, keys, rule));
    EXPECT_EQ(scanned, per_item_reading(keys, rule));
  }
  // Answers count in time order, same-second ones in the order given: the newest guessed answer of card:1 is
  // the success at kTestNow + 60, though it was stored first.
  const AttemptSummariesByKey scanned =
      expect_ok(load_attempt_summaries(store_, keys, CalibrationRecallRule::Lenient));
  // In time order card:1 reads unguessed Hard, Again after a high guess, Good after a low guess,
  // Again after a high guess, then Good after a high guess. That makes 2 Again, 2 Good, 2
  // high-confidence failures and 1 low-confidence success, and the flag is false because the
  // newest answer succeeded.
  EXPECT_EQ(scanned.at("card:1"), (AttemptSummary{5, 2, 2, 5, 2, 2, 1, false}));
  EXPECT_EQ(scanned.at("card:2"), AttemptSummary{});
  EXPECT_FALSE(scanned.contains("card:99"));
  // Six keys were asked for with card:1 among them twice, which leaves five entries.
  EXPECT_EQ(scanned.size(), 5u);
}

// A generated store: forward and reverse keys answered in an interleaved stream with same-second answers and
// a clock set back, so that some keys are read from the scan and some on their own.
TEST_F(AttemptSummaryScanTest, AGeneratedStoreGivesWhatReadingEachHistoryGives) {
  // Forward and reverse keys alternate, so indexes 0 to 59 are cards 1000 to 1029 in both
  // directions.
  std::vector<std::string> stored_keys;
  for (int card = 0; card < 60; ++card) {
    stored_keys.push_back("card:" + std::to_string(1000 + card));
    stored_keys.push_back("card:" + std::to_string(1000 + card) + ":reverse");
  }
  // A fixed seed gives the same answers on every run, so a failure can be repeated. The unsigned
  // arithmetic wraps by definition, and the shift drops the low bits, which vary least in a
  // generator of this kind.
  std::uint32_t seed = 12345;
  const auto next = [&seed](std::uint32_t below) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % below;
  };
  {
    // All 3000 answers go into one transaction, which must be committed before the readings below.
    auto transaction = expect_ok(WriteTransaction::begin(store_.db()));
    std::int64_t at = kTestNow;
    for (int answer = 0; answer < 3000; ++answer) {
      // A step adds at most 2 seconds, so the first 1000 answers cover at most 2000 seconds and
      // the rest at most 4000. Two days are 172800 seconds, so every answer after the set-back is
      // earlier than every answer before it.
      if (answer == 1000) at -= 2 * kDay;  // the clock set back
      at += next(3);                       // ties within one second
      // The conversion results are dereferenced unchecked, so the drawn values must stay in the
      // ranges used here, 0 to 4 for the guess and 1 to 4 for the feedback.
      const auto guess = *prompt_guess_from_value(static_cast<std::uint8_t>(next(5)));
      const auto feedback = *recall_feedback_from_value(static_cast<std::uint8_t>(1 + next(4)));
      // The second half of the keys is answered only after the set-back, so stays in time order.
      const std::size_t key = answer < 1000 ? next(60) : next(120);
      record(stored_keys[key], guess, feedback, at);
    }
    expect_ok(transaction.commit());
  }
  // The first ten keys, five cards in both directions, have stored rows that the scan must pass
  // over.
  std::vector<std::string_view> keys(stored_keys.begin() + 10,
                                     stored_keys.end());  // some stored keys unasked
  // These three add a key answered only in SetUp, a key without answers, and a repeat of the first
  // key.
  keys.push_back("card:1:reverse");
  keys.push_back("card:never");
  keys.push_back(keys.front());
  for (const auto rule : {CalibrationRecallRule::Lenient, CalibrationRecallRule::Strict}) {
    SCOPED_TRACE(static_cast<int>(rule));
    EXPECT_EQ(expect_ok(load_attempt_summaries(store_, keys, rule)), per_item_reading(keys, rule));
  }
}

TEST_F(AttemptSummaryScanTest, ABadStoredAnswerFailsOnlyTheReadingsThatAskForItsKey) {
  RawDb raw(dir_ / "deck.reviews.sqlite3");
  // Both rows hold text where the time belongs, while their guess and feedback are ordinary
  // values, so the time alone makes them unreadable.
  raw.exec(
      "INSERT INTO review_events (datum_key, reviewed_at_unix_seconds, prompt_guess, recall_feedback) "
      "VALUES ('card:99', 'soon', 0, 1), ('card:3', 'soon', 0, 1)");
  // Neither key here has a bad row, so the scan must succeed although the table holds two.
  const std::vector<std::string_view> without_bad{"card:1", "card:2"};
  EXPECT_EQ(expect_ok(load_attempt_summaries(store_, without_bad, CalibrationRecallRule::Lenient)),
            per_item_reading(without_bad, CalibrationRecallRule::Lenient));

  const std::vector<std::string_view> with_bad{"card:1", "card:3"};
  auto scanned = load_attempt_summaries(store_, with_bad, CalibrationRecallRule::Lenient);
  auto per_item = load_review_history(store_, "card:3");
  ASSERT_FALSE(scanned);
  ASSERT_FALSE(per_item);
  // The scan has to report the bad row of card:3 with the same text as reading that key's history
  // alone.
  EXPECT_EQ(text_of(scanned.error()), text_of(per_item.error()));
}

}  // namespace
}  // namespace brelin
