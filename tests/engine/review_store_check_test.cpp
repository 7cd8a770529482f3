// The consistency check of a review database against the deck's cards.
#include <tuple>

#include <gtest/gtest.h>

#include "engine/answer_tally_scan.h"
#include "engine/review_store_check.h"
#include "engine/review_store_ops_fixtures.h"
#include "engine/review_store_reversals.h"
#include "test_support/test_cards.h"

namespace brelin {
namespace {

using test::card;
using test::expect_ok;
using test::kTestNow;
using test::text_of;

// A valid schedule row of `key`; `overrides` replace whole columns: "memory_state = 'learning'" and so on.
std::string schedule_insert(const std::string& key, const std::string& overrides = "") {
  // The values go in by position, so they must match the column order and count of card_schedules;
  // a column added to that table needs a value here too. The row as written satisfies the check:
  // state 'review' with a NULL learning step, and both parts of the last review present.
  std::string sql = "INSERT INTO card_schedules VALUES ('" + key +
                    "', 'review', 0, 1.0, 5.0, 0, 0, 0, 1, 0, 100, 3, 'fsrs6', NULL);";
  // Overrides run as an UPDATE after the INSERT, so a case names only the column it breaks. For
  // "learning_step_index = 0" and card:1 this appends UPDATE card_schedules SET
  // learning_step_index = 0 WHERE datum_key = 'card:1'; and leaves rows of other keys alone.
  if (!overrides.empty())
    sql += "UPDATE card_schedules SET " + overrides + " WHERE datum_key = '" + key + "';";
  return sql;
}

// Rows added to a fixture, and the check's outcome with them.
struct FixtureCase {
  // Shown through SCOPED_TRACE, so a failing expectation tells which case it belongs to.
  const char* name;
  // SQL run through raw_ on top of the test's common rows; an empty string adds nothing.
  const char* fixture;
  // Either "passed" or the whole error text, compared for equality.
  const char* outcome;
};

// Rows go in through raw_, which can hold what the store's own functions would refuse, and the
// check then reads them through store_. Tests that loop over cases empty the tables themselves, as
// one fixture object serves the whole loop.
class ConsistencyCheckTest : public ::testing::Test, protected test::StoreOnFile {
 protected:
  ConsistencyCheckTest() {
    // Fixture rows that the table checks would refuse: the check must find them all the same.
    raw_.exec("PRAGMA ignore_check_constraints = ON");
  }

  // Folds both outcomes into one string, so a test can compare a pass or an exact error with a
  // single expectation. The default empty deck leaves the rules about deck cards nothing to judge.
  std::string check_failure(std::span<const Datum> deck = {}) {
    auto checked = check_review_store(store_, deck);
    return checked ? std::string("passed") : text_of(checked.error());
  }
};

TEST_F(ConsistencyCheckTest, EmptyDatabaseAndEmptyDeckPass) { EXPECT_EQ(check_failure(), "passed"); }

// The database may hold keys that the deck does not, because cards can be removed while their
// history stays. Only the shape of a key and the values stored with it are judged.
TEST_F(ConsistencyCheckTest, RowsOfRemovedCardsAndOfReverseCardsPass) {
  // A reverse key of the deck's one card, a numbered card the deck lacks, and a key of another
  // form. Each gets a row in three tables: an answer, a state and a first-seen time.
  for (const char* key : {"card:1:reverse", "card:99", "fnv1a64:0123456789abcdef"}) {
    expect_ok(record_review(store_, key, PromptGuess::DontKnow, RecallFeedback::Again, kTestNow));
    raw_.exec(std::string("INSERT INTO card_states VALUES ('") + key +
              "', 'flag', NULL);"
              "INSERT INTO card_first_seen VALUES ('" +
              key + "', 0);");
  }
  // A reversed card that the deck marks non-reversible is no fault either.
  raw_.exec(
      "INSERT INTO card_reversals VALUES ('card:1', 'manual', NULL, NULL), ('card:99', 'manual', NULL, "
      "NULL)");
  // One card alone cannot share its response with another, so the duplicate-response rule stays
  // out of this test although card:1 is reversed.
  const std::vector<Datum> deck = {Datum{1, "p", "r", true}};
  EXPECT_EQ(check_failure(deck), "passed");
}

// Each case breaks one rule in otherwise empty tables, so the error can come from that row alone.
// A new rule needs a case here, and any table it fills must be added to the clean-up at the end of
// the loop.
TEST_F(ConsistencyCheckTest, EachBrokenRuleIsReportedWithItsText) {
  // Broken relations between rows or columns share this prefix; a stored value that cannot be
  // decoded has a wording of its own and goes without it.
  const std::string consistency = "review database consistency check failed: ";
  // The fixture is either complete INSERT statements or the SET part for a schedule row of card:1.
  // An empty expected text asks only for the Sqlite variant.
  struct Case {
    const char* fixture;
    std::string expected;
  };
  // Answer rows list id, key, time, guess and feedback, so (1, 'card:1', 0, 5, 3) has guess 5, one
  // above the limit. The learning-step cases cover both directions: a 'review' row with a step and
  // a 'relearning' row without one. The last-review cases likewise set one half of the pair to
  // NULL at a time.
  const Case cases[] = {
      {"INSERT INTO review_events VALUES (1, 'card:1', 0, 5, 3)",
       "invalid stored prompt guess: rating value must be between 0 and 4, got 5"},
      {"INSERT INTO review_events VALUES (1, 'card:1', 0, 2, 0)",
       "invalid stored recall feedback: rating value must be between 1 and 4, got 0"},
      {"INSERT INTO review_events VALUES (1, 'card:1:reverse:reverse', 0, 2, 3)",
       consistency + "review_events contains nested reverse key card:1:reverse:reverse"},
      {"INSERT INTO review_events VALUES (1, 'card:1', 0, 300, 3)",
       ""},  // out of 8-bit range: a Sqlite error
      {"memory_state = 'mature'", "invalid stored memory state: mature"},
      {"last_recall_feedback = 9",
       "invalid stored recall feedback: rating value must be between 1 and 4, got 9"},
      {"scheduler_algorithm = 'sm2'", "invalid stored scheduler algorithm: sm2"},
      {"learning_step_index = 0",
       consistency + "card schedule card:1 has inconsistent learning-step metadata"},
      {"memory_state = 'relearning'",
       consistency + "card schedule card:1 has inconsistent learning-step metadata"},
      {"last_recall_feedback = NULL",
       consistency + "card schedule card:1 has incomplete last-review metadata"},
      {"last_reviewed_at_unix_seconds = NULL",
       consistency + "card schedule card:1 has incomplete last-review metadata"},
      {"INSERT INTO card_states VALUES ('card:3', 'hidden', NULL)",
       consistency + "card_states contains unknown state type hidden"},
      {"INSERT INTO card_states VALUES ('card:3:reverse:reverse', 'flag', NULL)",
       consistency + "card_states contains nested reverse key card:3:reverse:reverse"},
      {"INSERT INTO card_states VALUES ('card:3', 'deferred', -1)",
       consistency + "card_states contains negative end time for card:3"},
      {"INSERT INTO card_first_seen VALUES ('card:4', -5)",
       consistency + "card_first_seen contains negative first-seen time for card:4"},
      {"INSERT INTO card_first_seen VALUES ('card:4:reverse:reverse', 5)",
       consistency + "card_first_seen contains nested reverse key card:4:reverse:reverse"},
      {"INSERT INTO review_passes VALUES (1, 0, 0, 1, 0, 1, 1, 1);"
       "INSERT INTO review_pass_items VALUES (1, 42, 1, 0)",
       consistency + "review_pass_items row 1 refers to missing review_events"},
      {"INSERT INTO card_reversals VALUES ('card:7:reverse', 'manual', NULL, NULL)",
       consistency +
           "card_reversals contains generated reverse key card:7:reverse; expected parent card key"},
      {"INSERT INTO card_reversals VALUES ('card:7:reverse:reverse', 'manual', NULL, NULL)",
       consistency + "card_reversals contains nested reverse key card:7:reverse:reverse"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string fixture = c.fixture;
    // The first word decides how the fixture is used: text starting with INSERT runs as it stands,
    // anything else becomes the override of a valid schedule row.
    raw_.exec(fixture.starts_with("INSERT") ? fixture : schedule_insert("card:1", fixture));
    auto checked = check_review_store(store_, {});
    // Fatal, because the lines below read the error, which a passed result does not have.
    ASSERT_FALSE(checked);
    if (c.expected.empty()) {
      // Only the variant is compared here, which leaves the wording of the SQLite message free.
      EXPECT_TRUE(checked.error().is<ReviewStoreError::Sqlite>()) << text_of(checked.error());
    } else {
      EXPECT_EQ(text_of(checked.error()), c.expected);
    }
    // The cases reuse id 1 and card:1. A row left behind would collide with the next insert or be
    // reported in place of the next case's own fault.
    raw_.exec(
        "DELETE FROM review_pass_items; DELETE FROM review_passes; DELETE FROM review_events; "
        "DELETE FROM card_schedules; DELETE FROM card_states; DELETE FROM card_first_seen; "
        "DELETE FROM card_reversals;");
  }
}

// Several faults are present at once, and the one reported shows which stage ran first.
TEST_F(ConsistencyCheckTest, StagesRunInOrderAndStopAtTheFirstFailure) {
  // The schedule row is written before the answers, yet its fault must come second: the order of
  // the stages counts, not the order of writing.
  raw_.exec(schedule_insert("card:1", "memory_state = 'mature'"));
  // Both answers are faulty, with guesses 5 and 7. The expected text names 5, the one with the
  // lower id.
  raw_.exec(
      "INSERT INTO review_events VALUES (1, 'card:1', 0, 5, 3); INSERT INTO review_events VALUES (2, 'k', 0, "
      "7, 3)");
  EXPECT_EQ(check_failure(), "invalid stored prompt guess: rating value must be between 0 and 4, got 5");
  raw_.exec("DELETE FROM review_events");
  // With the answers gone, the schedule fault surfaces. This card state is broken too, but its
  // stage comes later and must not be reached in the outcome.
  raw_.exec("INSERT INTO card_states VALUES ('card:3', 'hidden', NULL)");
  EXPECT_EQ(check_failure(), "invalid stored memory state: mature");
}

// Outside a transaction the tables after the answers are read beside them over connections of their own;
// inside one they are read after them over the store's own. Both give the same outcome and, when it passes,
// hand on the same reads.
TEST_F(ConsistencyCheckTest, TheTablesReadBesideTheAnswersGiveWhatTheyGiveReadAfterThem) {
  // The second case breaks two tables. Even if the card states are read to their end first, the
  // fault in the answers has to win, as it would when reading one after the other.
  const FixtureCase cases[] = {
      {"passing", "", "passed"},
      {"answers and card states broken",
       "INSERT INTO review_events VALUES (9, 'card:1', 0, 5, 3);"
       "INSERT INTO card_states VALUES ('card:3', 'hidden', NULL)",
       "invalid stored prompt guess: rating value must be between 0 and 4, got 5"},
      {"card states broken", "INSERT INTO card_states VALUES ('card:3', 'hidden', NULL)",
       "review database consistency check failed: card_states contains unknown state type hidden"},
  };
  // card:5 gets a schedule row below but is not listed here, so handing on its schedule would
  // break the comparison with load_card_schedules.
  const std::vector<std::string_view> keys = {"card:1", "card:2"};
  for (const FixtureCase& c : cases) {
    SCOPED_TRACE(c.name);
    raw_.exec(schedule_insert("card:1") + schedule_insert("card:5") +
              "INSERT INTO review_events VALUES (1, 'card:1', 0, 2, 3);"
              "INSERT INTO card_first_seen VALUES ('card:2', 5);" +
              c.fixture);
    // Each run builds its own collectors, so the second cannot pass on what the first gathered.
    // They are locals handed over by pointer and must outlive the call to the check.
    const auto check = [&] {
      AnswerTallyScan tallies(keys);
      CardSchedulesByKey schedules;
      // Starts with both keys; the check takes out those that have a first-seen row. card:2 has
      // one, so card:1 alone remains.
      DatumKeySet without_first_seen = {"card:1", "card:2"};
      auto checked = check_review_store(store_, {},
                                        {.answer_keys = &tallies.key_index(),
                                         .answers = &tallies,
                                         .schedules = &schedules,
                                         .without_first_seen = &without_first_seen});
      return std::tuple(checked ? std::string("passed") : text_of(checked.error()), schedules,
                        without_first_seen);
    };
    const auto beside = check();
    // An open transaction on the store's connection is what switches the check to reading the
    // tables in turn. The fixture rows are already committed by raw_, so both runs see the same
    // data.
    expect_ok(store_.db().execute("BEGIN"));
    const auto after = check();
    expect_ok(store_.db().execute("ROLLBACK"));
    EXPECT_EQ(std::get<0>(beside), c.outcome);
    EXPECT_EQ(std::get<0>(after), c.outcome);
    // After a failure the reads hold part of what they would, as much as was read by then.
    if (std::get<0>(beside) == "passed") {
      EXPECT_EQ(beside, after);
      EXPECT_EQ(std::get<1>(beside), expect_ok(load_card_schedules(store_, keys)));
      EXPECT_EQ(std::get<2>(beside), DatumKeySet{"card:1"});
    }
    // The next case inserts the same schedules, answer id and first-seen key again, which would
    // violate their primary keys if these rows stayed.
    raw_.exec(
        "DELETE FROM review_events; DELETE FROM card_schedules; DELETE FROM card_states; "
        "DELETE FROM card_first_seen;");
  }
}

// Answers whose ids span a large range are read in parts of it at once, over connections of their own;
// inside a transaction one connection reads them whole. Both find the same first fault in id order and, when
// they pass, hand on the same answers in the same order.
TEST_F(ConsistencyCheckTest, AnswersReadInPartsOfTheirIdsGiveWhatOneReadingGives) {
  // The added ids lie between or beyond the common ones, which are 1, 10001, 20001 and so on up to
  // 390001. Id 150002 follows 150001, and 400000 becomes the new highest. With faults in two
  // parts, the lower id must be reported whichever part finishes first.
  const FixtureCase cases[] = {
      {"passing", "", "passed"},
      {"a fault in the last part only", "INSERT INTO review_events VALUES (400000, 'card:2', 0, 2, 0)",
       "invalid stored recall feedback: rating value must be between 1 and 4, got 0"},
      {"faults in a middle part and the last",
       "INSERT INTO review_events VALUES (150002, 'card:1:reverse:reverse', 0, 2, 3);"
       "INSERT INTO review_events VALUES (400000, 'card:2', 0, 2, 0)",
       "review database consistency check failed: review_events contains nested reverse key "
       "card:1:reverse:reverse"},
      {"faults in the first part and the last",
       "INSERT INTO review_events VALUES (2, 'card:1', 0, 9, 3);"
       "INSERT INTO review_events VALUES (400000, 'card:2', 0, 2, 0)",
       "invalid stored prompt guess: rating value must be between 0 and 4, got 9"},
  };
  const std::vector<std::string_view> keys = {"card:1", "card:2", "card:1:reverse"};
  // card:9 is answered but not among the asked keys, so its answers must be checked and then left
  // out of the tallies.
  const std::string answered[] = {"card:1", "card:2", "card:1:reverse", "card:9"};
  for (const FixtureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Ids from 1 to 390,001 in steps, a key's answers in every part and its clock going back once.
    std::string rows;
    // The remainders spread guesses over 0 to 4 and tie key and feedback to the same i % 4. For i
    // = 21 the row has id 210001, key card:2, guess 1, feedback 2 and time kTestNow - 5, earlier
    // than that key's answer at i = 17, which is at kTestNow + 1020.
    for (int i = 0; i < 40; ++i) {
      rows += "INSERT INTO review_events VALUES (" + std::to_string(1 + i * 10'000) + ", '" +
              answered[i % 4] + "', " + std::to_string(kTestNow + (i == 21 ? -5 : 60 * i)) + ", " +
              std::to_string(i % 5) + ", " + std::to_string(1 + i % 4) + ");";
    }
    raw_.exec(rows + c.fixture);
    const auto check = [&] {
      AnswerTallyScan tallies(keys);
      auto checked =
          check_review_store(store_, {}, {.answer_keys = &tallies.key_index(), .answers = &tallies});
      std::string outcome = checked ? std::string("passed") : text_of(checked.error());
      AttemptSummariesByKey summaries;
      // Summaries are asked for only after a pass. After a failure they stay empty in both runs,
      // so comparing the pairs then compares the outcomes alone.
      if (checked) summaries = expect_ok(tallies.summaries(store_, keys, CalibrationRecallRule::Strict));
      return std::pair(outcome, summaries);
    };
    const auto in_parts = check();
    // Inside the transaction the same rows are read whole over the store's connection, which gives
    // the reference for the reading in parts.
    expect_ok(store_.db().execute("BEGIN"));
    const auto whole = check();
    expect_ok(store_.db().execute("ROLLBACK"));
    EXPECT_EQ(in_parts.first, c.outcome);
    EXPECT_EQ(in_parts, whole);
    if (in_parts.first == "passed") {
      // Agreement between the two runs would not show a mistake they share, so the result is also
      // held against a separate load from the database.
      EXPECT_EQ(in_parts.second,
                expect_ok(load_attempt_summaries(store_, keys, CalibrationRecallRule::Strict)));
    }
    raw_.exec("DELETE FROM review_events");
  }
}

// The parts of the id range cover every id a row can have, the lowest and highest included, however far
// apart the stored ids lie.
TEST_F(ConsistencyCheckTest, AnswersAtTheEndsOfTheIdRangeAreRead) {
  const char* nested =
      "review database consistency check failed: review_events contains nested reverse key "
      "card:1:reverse:reverse";
  // The first two cases use the largest and smallest signed 64-bit values as ids. In the third the
  // ids run from -9223372036854775807 to 9223372036854775806, a distance of 18446744073709551613:
  // too large for a signed 64-bit integer, though an unsigned one still holds it. In each case the
  // faulty row sits at an end of the range, where a wrong bound would miss it.
  const FixtureCase cases[] = {
      {"a fault at the highest id",
       "INSERT INTO review_events VALUES (1, 'card:1', 0, 2, 3);"
       "INSERT INTO review_events VALUES (9223372036854775807, 'card:1:reverse:reverse', 0, 2, 3)",
       nested},
      {"a fault at the lowest id",
       "INSERT INTO review_events VALUES (-9223372036854775808, 'card:1:reverse:reverse', 0, 2, 3);"
       "INSERT INTO review_events VALUES (1, 'card:1', 0, 2, 3)",
       nested},
      {"ids wider apart than a signed difference holds",
       "INSERT INTO review_events VALUES (-9223372036854775807, 'card:1', 0, 2, 3);"
       "INSERT INTO review_events VALUES (0, 'card:1', 0, 2, 3);"
       "INSERT INTO review_events VALUES (9223372036854775806, 'card:1:reverse:reverse', 0, 2, 3)",
       nested},
  };
  for (const FixtureCase& c : cases) {
    SCOPED_TRACE(c.name);
    raw_.exec(c.fixture);
    EXPECT_EQ(check_failure(), c.outcome);
    raw_.exec("DELETE FROM review_events");
  }
}

// Cards without an id get their key from their content, so the first and third, alike in prompt
// and response, collide. The middle card differs and has an id of its own.
TEST_F(ConsistencyCheckTest, DuplicateDeckKeysFail) {
  const std::vector<Datum> deck = {card("p", "r", std::nullopt), card("x", "y", 1),
                                   card("p", "r", std::nullopt)};
  // The expected key is computed from the card, so the test does not depend on how such a key is
  // spelled.
  EXPECT_EQ(check_failure(deck),
            "review database consistency check failed: deck contains duplicate datum key " +
                datum_key_for(deck[0]));
}

// The responses "same" and " same\r\n" differ as stored and become equal once trimmed. The ids
// fall in deck order (5, 2, 1), which separates deck order from key order.
TEST_F(ConsistencyCheckTest, ReversedCardsWithTheSameNormalisedResponseFailAtTheFirstInDeckOrder) {
  const std::vector<Datum> deck = {card("a", "other", 5), card("b", "same", 2), card("c", " same\r\n", 1)};
  EXPECT_EQ(check_failure(deck), "passed") << "duplicates among cards without reverse cards pass";

  expect_ok(
      set_card_reversals_for_keys(store_, std::vector<std::string>{"card:1", "card:2", "card:5"}, true));
  // card:5 has a response of its own. Of the two that clash, card:2 stands first in the deck and
  // is named, although card:1 would come first by key.
  EXPECT_EQ(check_failure(deck),
            "review database consistency check failed: reversible card card:2 has a duplicate response");
}

// The answers the check reads reach a tally as a read of their own brings them: each key's in id order (more
// of them than the scan looks ahead), a key whose clock went back, and nothing of a key not asked for.
TEST_F(ConsistencyCheckTest, TheCheckTalliesTheAnswersAReadOfTheirOwnWould) {
  // card:3 has no answers at all, and card:99 below has answers but is not asked for. card:2 and
  // its reverse are separate keys whose tallies must not mix.
  const std::vector<std::string_view> keys = {"card:1", "card:2", "card:2:reverse", "card:3"};
  const std::string answered[] = {"card:1", "card:2:reverse", "card:99"};
  // Ten answers for each of the three keys. For i = 7 the key is card:2:reverse, the guess 2, the
  // feedback 4 and the time kTestNow + 420.
  for (int i = 0; i < 30; ++i) {
    expect_ok(record_review(store_, answered[i % 3], static_cast<PromptGuess>(i % 5),
                            static_cast<RecallFeedback>(1 + i % 4), kTestNow + 60 * i));
  }
  expect_ok(record_review(store_, "card:2", PromptGuess::DontKnow, RecallFeedback::Good, kTestNow + 3600));
  // Stored after the answer above but dated an hour before it. Sorting by time would swap the two,
  // while id order keeps this one last.
  expect_ok(record_review(store_, "card:2", PromptGuess::CertainlyKnow, RecallFeedback::Again, kTestNow));
  AnswerTallyScan tallies(keys);
  ASSERT_TRUE(check_review_store(store_, {}, {.answer_keys = &tallies.key_index(), .answers = &tallies}));
  // One scan filled by the check serves both rules, so the rule is applied when summaries are
  // asked for and not while the answers are read.
  for (const CalibrationRecallRule rule : {CalibrationRecallRule::Strict, CalibrationRecallRule::Lenient}) {
    EXPECT_EQ(expect_ok(tallies.summaries(store_, keys, rule)),
              expect_ok(load_attempt_summaries(store_, keys, rule)));
  }
}

TEST(NormalizeLineBreaksInStoreTest, FoldsLineBreakStylesAndTrims) {
  // The ideographic space and the plain space in front go, as do the line break and tab at the
  // end. The pair \r\n folds into one break, not two, and the lone \r becomes one as well.
  EXPECT_EQ(normalize_line_breaks_in_store("\u3000 a\r\nb\rc\n\t"), "a\nb\nc");
}

}  // namespace
}  // namespace brelin
