// The keys an opening reads ahead are taken only while they are what its own connection sees.
#include "app/read_ahead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "app/app_fixtures.h"
#include "engine/review_store_maintenance.h"
#include "engine/review_store_reversals.h"

namespace brelin::test {
namespace {

class KeysAheadTest : public AppStateTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(db_path().parent_path());
    expect_ok(open_review_store(db_path()));
    RawDb(db_path()).exec(
        "INSERT INTO review_events (datum_key, reviewed_at_unix_seconds, prompt_guess, recall_feedback) "
        "VALUES ('fnv1a64:0000000000000001', 1700000000, 2, 3);"
        "INSERT INTO card_first_seen VALUES ('card:7', 1700000000)");
  }
};

TEST_F(KeysAheadTest, KeysReadAheadOfAnUnchangedDatabaseAreTakenWhole) {
  KeysAhead ahead(db_path());
  auto store = expect_ok(open_review_store(db_path()));
  const auto taken = ahead.take(store);
  ASSERT_TRUE(taken);
  EXPECT_EQ(*taken, expect_ok(list_referenced_keys(store)));
  EXPECT_EQ(*taken, (DatumKeySet{"fnv1a64:0000000000000001", "card:7"}));
}

// A write after the reading began, by the opening's connection or another one, makes the keys older than
// what the opening sees: they are refused, or (when the reading came after the other connection's commit)
// they hold the write.
TEST_F(KeysAheadTest, KeysReadBeforeAWriteAreNotTakenAsCurrent) {
  const std::string insert = "INSERT INTO card_first_seen VALUES ('card:8', 1700000000)";
  const struct {
    const char* writer;
    std::function<void(ReviewStore&)> write;
  } cases[] = {
      {"the opening's own connection", [&](ReviewStore& store) { expect_ok(store.db().execute(insert)); }},
      {"another connection", [&](ReviewStore&) { RawDb(db_path()).exec(insert); }},
  };
  for (const auto& [writer, write] : cases) {
    SCOPED_TRACE(writer);
    RawDb(db_path()).exec("DELETE FROM card_first_seen WHERE datum_key = 'card:8'");
    KeysAhead ahead(db_path());
    auto store = expect_ok(open_review_store(db_path()));
    // Long enough for the reading of a near-empty database to be over; a slower one reads the commit too.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    write(store);
    if (const auto taken = ahead.take(store)) {
      EXPECT_TRUE(taken->contains("card:8"));
    }
  }
}

// Under a rollback journal a reading holds off every write for as long as it reads, the opening's first ones
// too: nothing is read ahead, even of a file no connection changes.
TEST_F(KeysAheadTest, NothingIsReadAheadOfAFileUnderARollbackJournal) {
  RawDb(db_path()).exec("PRAGMA journal_mode = DELETE");
  KeysAhead ahead(db_path());
  auto unchanging = expect_ok(open_review_store_for_reading(db_path()));
  EXPECT_FALSE(ahead.take(unchanging));
}

// The snapshot made beside the quick check is handed on only with the reversed keys the opening reads once
// its database is current; made with them it equals one made then, marks included.
TEST_F(KeysAheadTest, ItemsMadeAheadAreTakenOnlyWithTheSameReversedKeys) {
  const std::vector<Datum> cards = {Datum{7, "Q7", "A7"}, Datum{8, "Q8", "A8"}, Datum{9, "Q7", "A9"}};
  {
    auto store = expect_ok(open_review_store(db_path()));
    expect_ok(set_card_reversal(store, "card:7", true));
  }
  const DatumKeySet reversed = {"card:7"};
  {
    ItemsAhead ahead(db_path(), cards);
    const auto taken = ahead.take(reversed);
    ASSERT_TRUE(taken);
    const DeckItems made(cards, reversed);
    EXPECT_EQ(taken->items(), made.items());
    EXPECT_EQ(taken->card_marks(), made.card_marks());
    EXPECT_EQ(taken->repeated_texts()->repeated(ItemSide::Prompt),
              made.repeated_texts()->repeated(ItemSide::Prompt));
    EXPECT_EQ(taken->items().size(), 4u);
  }
  {
    ItemsAhead ahead(db_path(), cards);
    EXPECT_FALSE(ahead.take({"card:7", "card:8"}));
  }
  RawDb(db_path()).exec("PRAGMA journal_mode = DELETE");
  ItemsAhead under_rollback_journal(db_path(), cards);
  EXPECT_FALSE(under_rollback_journal.take(reversed));
}

}  // namespace
}  // namespace brelin::test
