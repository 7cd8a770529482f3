// Card reversals, bulk reversal batches and first-seen records.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/review_store_ops_fixtures.h"
#include "engine/review_store_reversals.h"

namespace brelin {
namespace {

using test::clock_before_epoch;
using test::expect_ok;
using test::fixed_clock;
using test::kTestNow;
using test::text_of;

using Keys = std::vector<std::string>;

// Fixture for these tests: they change data through store_'s functions and check the tables with
// plain SQL through raw_, so a mistake in the store's own reading functions cannot hide a wrong
// row.
class ReversalsTest : public ::testing::Test, protected test::StoreOnFile {
 protected:
  // "key|created_by|batch|time" of every reversal, sorted by key.
  Keys reversal_rows() {
    // Both IFNULL calls are needed because || gives NULL as soon as one operand is NULL. A manual
    // reversal has neither batch nor time, and without them its whole line would be lost instead
    // of reading "card:1|manual|NULL|NULL".
    return raw_.column(
        "SELECT datum_key || '|' || created_by || '|' || IFNULL(bulk_batch_id, 'NULL') || '|' || "
        "IFNULL(created_at_unix_seconds, 'NULL') FROM card_reversals ORDER BY datum_key");
  }
  // Batches are counted apart from reversals because a batch row can exist with no reversal naming
  // it, either after an undo or when every key was already reversed.
  std::int64_t batch_rows() { return raw_.count("SELECT COUNT(*) FROM card_reversal_batches"); }
};

TEST_F(ReversalsTest, ManualReversalSurvivesABulkBatchAndItsUndo) {
  expect_ok(set_card_reversal(store_, "card:1", true));
  // card:1 already has a manual row, so the batch leaves it alone and owns only card:2. That is
  // why the count and the undo below both give 1, not 2.
  expect_ok(record_bulk_reversal(store_, Keys{"card:1", "card:2"}, fixed_clock(kTestNow)));
  const std::string t0 = std::to_string(kTestNow);
  EXPECT_EQ(reversal_rows(), (Keys{"card:1|manual|NULL|NULL", "card:2|bulk|1|" + t0}));
  EXPECT_EQ(expect_ok(count_last_bulk_batch_reversals(store_)), 1);

  EXPECT_EQ(expect_ok(undo_last_bulk_reversal(store_)), 1u);
  EXPECT_EQ(reversal_rows(), Keys{"card:1|manual|NULL|NULL"});
  EXPECT_EQ(batch_rows(), 1) << "the undone batch's row stays";
}

TEST_F(ReversalsTest, UndoWalksBackThroughTheBatchesThatStillHaveRows) {
  expect_ok(record_bulk_reversal(store_, Keys{"a", "b"}, fixed_clock(kTestNow)));
  expect_ok(record_bulk_reversal(store_, Keys{"c", "d", "e"}, fixed_clock(kTestNow + 1)));
  // Every key already reversed: a third batch row, but no reversal names it.
  expect_ok(record_bulk_reversal(store_, Keys{"a", "c"}, fixed_clock(kTestNow + 2)));
  EXPECT_EQ(batch_rows(), 3);

  // The last batch is the newest one that some reversal still names. Batch 3 added nothing, so
  // this counts c, d and e of batch 2. Undoing that batch makes batch 1 with a and b the last one,
  // and undoing that leaves 0.
  EXPECT_EQ(expect_ok(count_last_bulk_batch_reversals(store_)), 3);
  EXPECT_EQ(expect_ok(undo_last_bulk_reversal(store_)), 3u);
  EXPECT_EQ(expect_ok(count_last_bulk_batch_reversals(store_)), 2);
  EXPECT_EQ(expect_ok(undo_last_bulk_reversal(store_)), 2u);
  EXPECT_EQ(expect_ok(count_last_bulk_batch_reversals(store_)), 0);

  // With nothing left, the count is a plain 0 but the undo is an error, and the failed undo must
  // also close the transaction it worked in.
  auto third = undo_last_bulk_reversal(store_);
  ASSERT_FALSE(third);
  EXPECT_EQ(text_of(third.error()),
            "review database consistency check failed: no bulk reversal batch is available to undo");
  EXPECT_FALSE(store_.db().in_transaction());
}

TEST_F(ReversalsTest, BulkReversalWritesNothingForAnEmptyListABadClockOrARefusedKey) {
  // An empty list succeeds even with a clock that cannot give a valid time. The same clock with
  // one key is an error, and neither call may leave a batch row.
  expect_ok(record_bulk_reversal(store_, Keys{}, clock_before_epoch()));
  auto result = record_bulk_reversal(store_, Keys{"a"}, clock_before_epoch());
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().is<ReviewStoreError::ReviewTimeBeforeEpoch>());
  EXPECT_EQ(batch_rows(), 0);
  EXPECT_TRUE(reversal_rows().empty());

  // A key refused after the batch row was written (too long for the connection's limit) takes the batch with
  // it.
  sqlite3_limit(store_.db().handle(), SQLITE_LIMIT_LENGTH, 100);
  ASSERT_FALSE(record_bulk_reversal(store_, Keys{"a", std::string(200, 'x')}, fixed_clock(kTestNow)));
  EXPECT_EQ(batch_rows(), 0);
  EXPECT_TRUE(reversal_rows().empty());
}

TEST_F(ReversalsTest, RemovingAndAddingAgainGivesAManualRowAndKeepsTheReverseHistory) {
  expect_ok(record_bulk_reversal(store_, Keys{"card:1"}, fixed_clock(kTestNow)));
  // The reverse side has its review under a key of its own, "card:1:reverse", while the reversal
  // row is stored under "card:1". Removing the reversal must not reach the reverse key's history
  // or schedule.
  expect_ok(
      record_review(store_, "card:1:reverse", PromptGuess::NotAnswered, RecallFeedback::Good, kTestNow));
  const auto schedule = expect_ok(load_card_schedule(store_, "card:1:reverse"));

  expect_ok(set_card_reversal(store_, "card:1", false));
  // Removing a reversal that was never there is a success, not an error.
  expect_ok(set_card_reversal(store_, "card:never", false));
  EXPECT_TRUE(expect_ok(list_reversed_card_keys(store_)).empty());
  expect_ok(set_card_reversal(store_, "card:1", true));

  // The re-added row is a new manual one. It does not get back the batch number and time it had as
  // part of the bulk batch.
  EXPECT_EQ(reversal_rows(), Keys{"card:1|manual|NULL|NULL"});
  EXPECT_EQ(expect_ok(load_review_history(store_, "card:1:reverse")).size(), 1u);
  EXPECT_EQ(expect_ok(load_card_schedule(store_, "card:1:reverse")), schedule);
}

TEST_F(ReversalsTest, KeyListsChangeInOneTransaction) {
  expect_ok(set_card_reversals_for_keys(store_, Keys{"a", "b", "c"}, true));
  EXPECT_EQ(expect_ok(list_reversed_card_keys(store_)), (DatumKeySet{"a", "b", "c"}));
  // z was never reversed and is passed over, so removing a, c and z from a, b and c leaves just b.
  expect_ok(set_card_reversals_for_keys(store_, Keys{"a", "c", "z"}, false));
  EXPECT_EQ(expect_ok(list_reversed_card_keys(store_)), DatumKeySet{"b"});
  // An empty list is accepted and changes nothing.
  expect_ok(set_card_reversals_for_keys(store_, Keys{}, true));

  // The middle key is refused (too long for the connection's limit): the first one must not stay.
  sqlite3_limit(store_.db().handle(), SQLITE_LIMIT_LENGTH, 100);
  auto refused = set_card_reversals_for_keys(store_, Keys{"d", std::string(200, 'x'), "e"}, true);
  ASSERT_FALSE(refused);
  EXPECT_EQ(expect_ok(list_reversed_card_keys(store_)), DatumKeySet{"b"});
  EXPECT_FALSE(store_.db().in_transaction());
}

TEST_F(ReversalsTest, FirstSeenBatchRecordsOnlyNewKeysAndKeepsOldTimes) {
  EXPECT_EQ(expect_ok(record_first_seen_batch(store_, DatumKeySet{"a"}, kTestNow)), 1u);
  // The result counts new rows only: a is known already, so three keys give 2.
  EXPECT_EQ(expect_ok(record_first_seen_batch(store_, DatumKeySet{"a", "b", "c"}, kTestNow + 50)), 2u);
  EXPECT_EQ(expect_ok(record_first_seen_batch(store_, DatumKeySet{}, kTestNow + 60)), 0u);
  // a keeps kTestNow although the second batch named it again 50 seconds later. A key with no
  // record is left out of the result instead of getting a default time.
  EXPECT_EQ(expect_ok(load_first_seen_times(store_, DatumKeySet{"a", "c", "missing"})),
            (FirstSeenTimes{{"a", kTestNow}, {"c", kTestNow + 50}}));
  EXPECT_TRUE(expect_ok(load_first_seen_times(store_, DatumKeySet{})).empty());
}

// The batch reaches SQLite as one text; every byte of a key must come back as it went in.
TEST_F(ReversalsTest, FirstSeenKeysKeepQuotesBackslashesControlAndWideCharacters) {
  // These keys would change if the packing or unpacking of that text were careless: "[a,b]" looks
  // like a list, and the last key is a backslash followed by u0041, six characters that must not
  // turn into the letter A.
  const DatumKeySet keys{"say \"hi\"", "back\\slash", "tab\tand\nline", "bell\x01",
                         "\u00fcber",  "[a,b]",       "\\u0041"};
  EXPECT_EQ(expect_ok(record_first_seen_batch(store_, keys, kTestNow)), keys.size());
  FirstSeenTimes expected;
  for (const std::string& key : keys) expected.emplace(key, kTestNow);
  EXPECT_EQ(expect_ok(load_first_seen_times(store_, keys)), expected);
}

TEST_F(ReversalsTest, FirstSeenBatchNestsInACallersTransactionAndRollsBackAlone) {
  {
    // With the caller's transaction already open, the batch has to nest as a savepoint, and its
    // row becomes permanent only with the caller's commit.
    auto transaction = expect_ok(WriteTransaction::begin(store_.db()));
    EXPECT_EQ(expect_ok(record_first_seen_batch(store_, DatumKeySet{"a"}, kTestNow)), 1u);
    EXPECT_TRUE(store_.db().in_transaction()) << "the savepoint must not end the caller's transaction";
    expect_ok(transaction.commit());
  }
  // One key of the batch is refused (too long for the connection's limit); the keys before it must not stay.
  DatumKeySet batch{std::string(200, 'x')};
  // Twenty short keys that could each be stored alone, so a batch that kept part of its work would
  // show up as extra rows.
  for (int i = 0; i < 20; ++i) batch.insert("k" + std::to_string(i));
  sqlite3_limit(store_.db().handle(), SQLITE_LIMIT_LENGTH, 100);
  auto refused = record_first_seen_batch(store_, batch, kTestNow);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().is<ReviewStoreError::Sqlite>());
  EXPECT_FALSE(store_.db().in_transaction());
  // Only the row of the transaction committed earlier is left.
  EXPECT_EQ(raw_.column("SELECT datum_key FROM card_first_seen"), Keys{"a"});
}

}  // namespace
}  // namespace brelin
