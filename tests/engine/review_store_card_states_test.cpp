// Flags, suspensions and deferrals of cards.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/review_store_card_states.h"
#include "engine/review_store_ops_fixtures.h"

namespace brelin {
namespace {

using test::clock_before_epoch;
using test::expect_ok;
using test::fixed_clock;
using test::kTestNow;
using test::text_of;

// Tests change states through store_ and then look at the table through raw_ with SQL of their
// own, so a wrong row cannot be hidden by the listing functions.
class CardStatesTest : public ::testing::Test, protected test::StoreOnFile {
 protected:
  // "key|type|end" of every row, sorted.
  std::vector<std::string> rows() {
    // In SQLite, joining text with NULL gives NULL, so without IFNULL a row still in force would
    // lose its key and type as well.
    return raw_.column(
        "SELECT datum_key || '|' || state_type || '|' || IFNULL(ended_at_unix_seconds, 'NULL') FROM "
        "card_states "
        "ORDER BY datum_key, state_type");
  }
};

// A key has one row for each state type. A NULL end means the state is in force, and turning it
// off writes the clock's time there.
TEST_F(CardStatesTest, FlagOnOffOnKeepsOneRowAndReopensIt) {
  expect_ok(set_card_flagged(store_, "card:1", true, fixed_clock(kTestNow)));
  expect_ok(set_card_flagged(store_, "card:1", true, fixed_clock(kTestNow)));
  EXPECT_EQ(rows(), std::vector<std::string>{"card:1|flag|NULL"});
  EXPECT_EQ(expect_ok(list_flagged_card_keys(store_)), DatumKeySet{"card:1"});

  expect_ok(set_card_flagged(store_, "card:1", false, fixed_clock(kTestNow + 5)));
  EXPECT_EQ(rows(), std::vector<std::string>{"card:1|flag|" + std::to_string(kTestNow + 5)});
  EXPECT_TRUE(expect_ok(list_flagged_card_keys(store_)).empty());

  // Ending again changes nothing: only a row in force is ended.
  expect_ok(set_card_flagged(store_, "card:1", false, fixed_clock(kTestNow + 9)));
  EXPECT_EQ(rows(), std::vector<std::string>{"card:1|flag|" + std::to_string(kTestNow + 5)});

  // Reopening clears the stored end even though this clock is 5 seconds earlier than that end.
  expect_ok(set_card_flagged(store_, "card:1", true, fixed_clock(kTestNow)));
  EXPECT_EQ(rows(), std::vector<std::string>{"card:1|flag|NULL"});
}

// Ending a state only updates a row in force and inserts none, so a missing row is a success.
TEST_F(CardStatesTest, EndingAStateThatWasNeverStartedSucceedsAndWritesNothing) {
  expect_ok(set_card_suspended(store_, "card:1", false, fixed_clock(kTestNow)));
  expect_ok(clear_card_deferral(store_, "card:1", fixed_clock(kTestNow)));
  EXPECT_TRUE(rows().empty());
}

TEST_F(CardStatesTest, ForwardAndReverseCardsCarryTheirOwnStates) {
  expect_ok(set_card_flagged(store_, "card:1", true));
  expect_ok(set_card_suspended(store_, "card:1:reverse", true));
  EXPECT_EQ(expect_ok(list_flagged_card_keys(store_)), DatumKeySet{"card:1"});
  EXPECT_EQ(expect_ok(list_suspended_card_keys(store_)), DatumKeySet{"card:1:reverse"});
}

TEST_F(CardStatesTest, AClockBeforeTheEpochFailsEveryEndingBeforeAnythingIsWritten) {
  expect_ok(set_card_flagged(store_, "a", true));
  expect_ok(set_card_suspended(store_, "a", true));
  // The end lies far ahead, so the deferral is in force and clearing it would have a row to
  // change.
  expect_ok(defer_card_until(store_, "a", kTestNow * 2));
  const auto before = rows();
  const std::vector<std::string> keys = {"a"};
  // The three calls cover the single, the bulk and the deferral ending. The unchanged rows and the
  // closed transaction below show that the clock error came before any lasting change.
  const Result<void, ReviewStoreError> results[] = {
      set_card_flagged(store_, "a", false, clock_before_epoch()),
      set_indefinite_card_state_for_keys(store_, keys, kCardStateSuspended, false, clock_before_epoch()),
      clear_card_deferral(store_, "a", clock_before_epoch()),
  };
  for (const auto& result : results) {
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().is<ReviewStoreError::ReviewTimeBeforeEpoch>()) << text_of(result.error());
  }
  EXPECT_EQ(rows(), before);
  EXPECT_FALSE(store_.db().in_transaction());
}

// The end itself is outside the deferral: with an end at kTestNow + 86400, the card is still
// listed at + 86399 and no longer at + 86400.
TEST_F(CardStatesTest, DeferralIsInForceStrictlyBeforeItsEnd) {
  expect_ok(defer_card_until(store_, "card:1", kTestNow + 86400));
  EXPECT_EQ(expect_ok(list_deferred_card_keys(store_, kTestNow)), DatumKeySet{"card:1"});
  EXPECT_EQ(expect_ok(list_deferred_card_keys(store_, kTestNow + 86399)), DatumKeySet{"card:1"});
  EXPECT_TRUE(expect_ok(list_deferred_card_keys(store_, kTestNow + 86400)).empty());

  // A second deferral replaces the first in the same row, even one ending in the past.
  expect_ok(defer_card_until(store_, "card:1", kTestNow - 10));
  EXPECT_EQ(rows(), std::vector<std::string>{"card:1|deferred|" + std::to_string(kTestNow - 10)});
  EXPECT_TRUE(expect_ok(list_deferred_card_keys(store_, kTestNow)).empty());
}

// Clearing moves the end of "live" from + 100 to now, while "expired" keeps its own earlier end.
// The purge at the same moment removes both, since an end equal to now counts as ended.
TEST_F(CardStatesTest, ClearingEndsOnlyADeferralStillInForce) {
  expect_ok(defer_card_until(store_, "live", kTestNow + 100));
  expect_ok(defer_card_until(store_, "expired", kTestNow - 100));
  expect_ok(clear_card_deferral(store_, "live", fixed_clock(kTestNow)));
  expect_ok(clear_card_deferral(store_, "expired", fixed_clock(kTestNow)));
  EXPECT_EQ(rows(), (std::vector<std::string>{"expired|deferred|" + std::to_string(kTestNow - 100),
                                              "live|deferred|" + std::to_string(kTestNow)}));
  EXPECT_EQ(expect_ok(purge_ended_card_states(store_, kTestNow)), 2u);
  EXPECT_TRUE(rows().empty());
}

// Only deferrals are compared with the given time. A flag or suspension with any end is over, so
// 'unflagged-future' goes although its end is 1000 seconds ahead. With 'defer-now' and
// 'unsuspended' that makes 3 deleted rows.
TEST_F(CardStatesTest, PurgeDeletesEndedRowsOnly) {
  raw_.exec(
      "INSERT INTO card_states VALUES "
      "('defer-later', 'deferred', " +
      std::to_string(kTestNow + 1) +
      "), "
      "('defer-now', 'deferred', " +
      std::to_string(kTestNow) +
      "), "
      "('unflagged-future', 'flag', " +
      std::to_string(kTestNow + 1000) +
      "), "
      "('unsuspended', 'suspended', 5), "
      "('suspended', 'suspended', NULL), "
      "('flagged', 'flag', NULL)");
  EXPECT_EQ(expect_ok(purge_ended_card_states(store_, kTestNow)), 3u);
  EXPECT_EQ(rows(), (std::vector<std::string>{"defer-later|deferred|" + std::to_string(kTestNow + 1),
                                              "flagged|flag|NULL", "suspended|suspended|NULL"}));
}

// Key "b" has no suspension, so the bulk ending skips it and creates no row. The bulk start that
// follows does create rows, and flags all three keys.
TEST_F(CardStatesTest, BulkEndingStampsEveryRowInForceWithOneTime) {
  expect_ok(set_card_suspended(store_, "a", true));
  expect_ok(set_card_suspended(store_, "c", true));
  const std::vector<std::string> keys = {"a", "b", "c"};
  expect_ok(
      set_indefinite_card_state_for_keys(store_, keys, kCardStateSuspended, false, fixed_clock(kTestNow)));
  const std::string end = std::to_string(kTestNow);
  EXPECT_EQ(rows(), (std::vector<std::string>{"a|suspended|" + end, "c|suspended|" + end}));

  expect_ok(set_indefinite_card_state_for_keys(store_, keys, kCardStateFlag, true));
  EXPECT_EQ(expect_ok(list_flagged_card_keys(store_)), (DatumKeySet{"a", "b", "c"}));
  // An empty list of keys is accepted and counts as success.
  expect_ok(set_indefinite_card_state_for_keys(store_, {}, kCardStateFlag, false));
}

// The database refuses the middle key (too long for the connection's limit); nothing of the batch may remain.
TEST_F(CardStatesTest, BulkChangeRefusedForOneKeyChangesNoKey) {
  const std::string long_key(200, 'x');
  for (const auto& key : {std::string("a"), long_key, std::string("c")}) {
    expect_ok(set_card_suspended(store_, key, true));
  }
  // The limit is lowered only after the long key is stored, and it applies to this connection
  // alone, so rows() can still read the 200-character key.
  sqlite3_limit(store_.db().handle(), SQLITE_LIMIT_LENGTH, 100);
  const auto before = rows();
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on);
    // The first key is one the call would really change: "a" would be ended, and "new" would get a
    // row. Because it comes before the refused key, a missing rollback would show in rows() in
    // both rounds.
    const std::vector<std::string> keys = {on ? "new" : "a", long_key, "c"};
    auto result =
        set_indefinite_card_state_for_keys(store_, keys, kCardStateSuspended, on, fixed_clock(kTestNow));
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().is<ReviewStoreError::Sqlite>()) << text_of(result.error());
    EXPECT_EQ(rows(), before);
    // A transaction left open by the first failure would also get in the way of the second round.
    EXPECT_FALSE(store_.db().in_transaction());
  }
}

TEST_F(CardStatesTest, UnknownStateTypeIsRefusedByTheTable) {
  // The state type is passed as plain text, and an unknown one comes back as a Sqlite error with
  // no row written.
  auto result = set_indefinite_card_state(store_, "a", "hidden", true);
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().is<ReviewStoreError::Sqlite>());
  EXPECT_TRUE(rows().empty());
}

}  // namespace
}  // namespace brelin
