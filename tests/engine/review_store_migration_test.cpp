// Bringing databases written at schema versions 1 to 13 to version 14.
#include <gtest/gtest.h>

#include "engine/review_store.h"
#include "engine/review_store_fixtures.h"
#include "test_support/temp_dir.h"
#include "test_support/test_time.h"

namespace brelin {
namespace {

using test::expect_ok;
using test::RawDb;
using test::TempDir;
using test::text_of;

using test::kTestNow;

// Builds a database at an older schema version in a temporary folder, adds rows with raw SQL, and
// lets open_review_store upgrade the file. The outcome is then read from two sides: through the
// store's own loaders, and through a separate RawDb connection that sees definitions, indexes and
// columns. Rows must go in between build and the open, because the upgrade removes or rebuilds
// some of the older tables. Tests of a failing open compare the bytes of the file before and after
// instead.
class ReviewStoreMigrationTest : public ::testing::Test {
 protected:
  std::filesystem::path path_for(int version) const {
    return dir_ / ("v" + std::to_string(version) + ".sqlite3");
  }

  std::filesystem::path build(int version) {
    const auto path = path_for(version);
    test::build_older_review_database(path, version);
    return path;
  }

  std::string stored(const std::filesystem::path& path, const std::string& sql) {
    RawDb raw(path);
    const auto values = raw.column(sql);
    return values.empty() ? std::string("<none>") : values.front();
  }

  TempDir dir_;
};

// Typical content of an older database: answers and a stale schedule for card:1, a schedule without answers
// for card:9, and a suspension and a reversal exclusion where the version has the tables for them.
void fill_older_database(const std::filesystem::path& path, int version) {
  RawDb raw(path);
  // The first test records the same keys, times and grades through record_review, so both lists
  // must change together. The guesses differ on purpose of the comparison: 3, 4 and 1 here against
  // one fixed guess there, and the schedules still have to be equal.
  raw.exec(
      "INSERT INTO review_events (datum_key, reviewed_at_unix_seconds, prompt_guess, recall_feedback) VALUES "
      "('card:1', 1700000000, 3, 3), ('card:1', 1700000600, 3, 3), ('card:1', 1700259800, 4, 3), "
      "('card:2', 1700000000, 1, 1);");
  // The schedule insert names no columns, so it must supply exactly as many values as the
  // version's table has: 11 before version 4, 12 from version 4 and 14 from version 12.
  const std::string extra_columns = version >= 12  ? ", 0, 'legacy_fsrs_like_v1', NULL"
                                    : version >= 4 ? ", 0"
                                                   : "";
  // card:2 has an answer but gets no schedule row, so its schedule after the upgrade can only come
  // from replaying that answer.
  for (const char* key : {"card:1", "card:9"}) {
    raw.exec(std::string("INSERT INTO card_schedules VALUES ('") + key +
             "', 'review', 1, 1.0, 5.0, 0, 3, 1, 0, NULL, NULL" + extra_columns + ");");
  }
  // The version ranges do not overlap: a suspension goes into card_suspensions for versions 2 to 7
  // and into card_states from 8 on. Version 1 has neither table and gets none.
  if (version >= 2 && version < 8) raw.exec("INSERT INTO card_suspensions VALUES ('card:5');");
  if (version >= 8) raw.exec("INSERT INTO card_states VALUES ('card:5', 'suspended', NULL);");
  if (version >= 7 && version < 10) raw.exec("INSERT INTO card_reversal_exclusions VALUES ('card:6');");
  if (version >= 10) raw.exec("INSERT INTO legacy_card_reversal_exclusions VALUES ('card:6');");
}

TEST_F(ReviewStoreMigrationTest, EveryOlderVersionOpensAtVersion14WithItsDataCarriedOver) {
  // The expected schedules come from a store that recorded the answers normally, so the test holds
  // no scheduler numbers of its own and follows a change in the scheduler.
  ReviewStore reference = expect_ok(open_in_memory_review_store());
  for (const auto& [key, grade, at] : {std::tuple{"card:1", RecallFeedback::Good, kTestNow},
                                       std::tuple{"card:1", RecallFeedback::Good, kTestNow + 600},
                                       std::tuple{"card:1", RecallFeedback::Good, kTestNow + 259800},
                                       std::tuple{"card:2", RecallFeedback::Again, kTestNow}}) {
    expect_ok(record_review(reference, key, PromptGuess::ProbablyKnow, grade, at));
  }
  const auto expected_card_1 = expect_ok(load_card_schedule(reference, "card:1"));
  const auto expected_card_2 = expect_ok(load_card_schedule(reference, "card:2"));

  for (int version = 1; version <= 13; ++version) {
    SCOPED_TRACE("from version " + std::to_string(version));
    const auto path = build(version);
    fill_older_database(path, version);
    {
      auto store = expect_ok(open_review_store(path));
      // Every schedule is replayed from its answers; a schedule without answers is gone.
      EXPECT_EQ(expect_ok(load_card_schedule(store, "card:1")), expected_card_1);
      EXPECT_EQ(expect_ok(load_card_schedule(store, "card:2")), expected_card_2);
      EXPECT_EQ(expect_ok(load_card_schedule(store, "card:9")), std::nullopt);
      EXPECT_EQ(expect_ok(load_review_history(store, "card:1")).size(), 3u);
      // fill_older_database can store card:6 only from version 7 on; older files must give an
      // empty set, not an error.
      EXPECT_EQ(expect_ok(load_legacy_reversal_exclusions(store)),
                version >= 7 ? std::unordered_set<std::string>{"card:6"} : std::unordered_set<std::string>{});
    }
    RawDb raw(path);
    // Comparing the whole column also proves that a single version row is left, not one for each
    // step taken.
    EXPECT_EQ(raw.column("SELECT version FROM brelin_schema_version"), std::vector<std::string>{"14"});
    for (const auto& table : test::version_14_tables()) EXPECT_FALSE(raw.definition(table).empty()) << table;
    // The index names must match exactly, so a leftover index fails here, while the loop above
    // would let an additional table pass.
    EXPECT_EQ(test::index_names(raw), test::version_14_indexes());
    EXPECT_TRUE(raw.definition("card_suspensions").empty());
    EXPECT_TRUE(raw.definition("card_reversal_exclusions").empty());
    EXPECT_EQ(raw.definition("brelin_schema_version").find("CHECK"), std::string::npos);
    EXPECT_NE(raw.definition("review_events").find("prompt_guess BETWEEN 0 AND 4"), std::string::npos);
    EXPECT_EQ(raw.column("SELECT datum_key FROM card_states WHERE state_type = 'suspended' AND "
                         "ended_at_unix_seconds IS NULL"),
              version >= 2 ? std::vector<std::string>{"card:5"} : std::vector<std::string>{});
    EXPECT_EQ(raw.count("SELECT COUNT(*) FROM pragma_table_info('card_reversals')"), 4);
  }
}

TEST_F(ReviewStoreMigrationTest, WithoutAnswersTableOldSchedulesKeepTheirValuesAndGainTheNewColumns) {
  // Steps 3 and 11 fill the columns they add; step 13 needs review_events and leaves the rows alone.
  const auto path = build(3);
  {
    RawDb raw(path);
    // The upgraded interval is derived from the days in these rows: card:2 holds 7, which becomes
    // 7 * 86400 = 604800 seconds, and the learning card:1 holds 0 and stays at 0.
    raw.exec(
        "DROP TABLE review_events;"
        "INSERT INTO card_schedules VALUES ('card:1', 'learning', 5, 1.5, 4.0, 0, 0, 2, 0, 4, 3),"
        "                                 ('card:2', 'review', 5, 9.0, 4.0, 3, 7, 3, 1, 4, 3);");
  }
  auto store = expect_ok(open_review_store(path));
  RawDb raw(path);
  // In SQL, joining text with NULL gives NULL, so the missing step of a review card is turned into
  // 'none' to keep the rest of the row visible.
  EXPECT_EQ(
      raw.column("SELECT datum_key || ':' || memory_state || ':' || interval_seconds || ':' || "
                 "scheduler_algorithm || ':' || IFNULL(learning_step_index, 'none') FROM card_schedules "
                 "ORDER BY datum_key"),
      (std::vector<std::string>{"card:1:learning:0:legacy_fsrs_like_v1:0",
                                "card:2:review:604800:legacy_fsrs_like_v1:none"}));
  const auto schedule = expect_ok(load_card_schedule(store, "card:2"));
  ASSERT_TRUE(schedule);
  EXPECT_EQ(schedule->scheduler_algorithm, SchedulerAlgorithm::LegacyFsrsLikeV1);
  EXPECT_EQ(schedule->interval_seconds, 7 * 86400);
}

TEST_F(ReviewStoreMigrationTest, BadStoredGradesFailTheOpenAndLeaveTheFileAsItWas) {
  struct Case {
    int version;
    std::string bad_row;
    std::string expected_text;
  };
  // Each row must be one that the table of its version still accepts, or the raw insert would fail
  // before the open is tried. At version 10, grade 7 is reported as a bad rating but 300 as a
  // general database error, for which just the start of the text is given.
  const Case cases[] = {
      {10, "('card:1', 1700000000, 0, 7)",
       "invalid stored recall feedback: rating value must be between 1 and 4, got 7"},
      {10, "('card:1', 1700000000, 0, 300)", "review database error: "},
      {13, "('card:1', 1700000000, 9, 3)",
       "invalid stored prompt guess: rating value must be between 0 and 4, got 9"},
      {13, "('card:1', 1700000000, 0, 0)",
       "invalid stored recall feedback: rating value must be between 1 and 4, got 0"},
      {5, "('card:1', 1700000000, 0, 5)",
       "invalid stored recall feedback: rating value must be between 1 and 4, got 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.version) + " " + c.bad_row);
    // Some cases share a version, so the file is named after the position in the array. The
    // subtraction works because c is a reference into cases, not a copy.
    const auto path = dir_ / ("bad" + std::to_string(&c - cases) + ".sqlite3");
    test::build_older_review_database(path, c.version);
    // The temporary connection closes at the end of this statement, before the bytes are read for
    // the comparison.
    RawDb(path).exec(
        "INSERT INTO review_events (datum_key, reviewed_at_unix_seconds, prompt_guess, recall_feedback) "
        "VALUES " +
        c.bad_row);
    const std::string before = test::read_file_bytes(path);
    auto store = open_review_store(path);
    ASSERT_FALSE(store);
    EXPECT_EQ(text_of(store.error()).substr(0, c.expected_text.size()), c.expected_text);
    EXPECT_EQ(test::read_file_bytes(path), before);
  }
}

TEST_F(ReviewStoreMigrationTest, StepStoppedHalfWayRunsAgainCleanlyOnTheNextOpen) {
  // Step 8 copies card_states into a checked table; a bad state type stops it after its first statement.
  const auto path = build(8);
  RawDb(path).exec("INSERT INTO card_states VALUES ('card:1', 'hidden', NULL), ('card:2', 'flag', NULL);");
  const std::string before = test::read_file_bytes(path);
  // The second attempt must fail with the same message; a table left behind by the first would
  // make it fail differently or change the file.
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    auto store = open_review_store(path);
    ASSERT_FALSE(store);
    EXPECT_NE(text_of(store.error()).find("CHECK constraint failed"), std::string::npos)
        << text_of(store.error());
    EXPECT_EQ(test::read_file_bytes(path), before);
  }
  // Removing the one offending row is enough: the next open runs the remaining steps up to 14 and
  // keeps the valid 'flag' row.
  RawDb(path).exec("DELETE FROM card_states WHERE state_type = 'hidden';");
  expect_ok(open_review_store(path));
  EXPECT_EQ(stored(path, "SELECT version FROM brelin_schema_version"), "14");
  EXPECT_EQ(stored(path, "SELECT datum_key FROM card_states"), "card:2");
}

TEST_F(ReviewStoreMigrationTest, ExclusionsAtVersion9KeepTheLegacyTableWhenBothExist) {
  const auto path = build(9);
  // Version 9 does not have the legacy table yet, so it is made by hand to bring about the clash
  // of old and new name.
  RawDb(path).exec(
      "INSERT INTO card_reversal_exclusions VALUES ('card:1');"
      "CREATE TABLE legacy_card_reversal_exclusions (datum_key TEXT PRIMARY KEY);"
      "INSERT INTO legacy_card_reversal_exclusions VALUES ('card:2');");
  auto store = expect_ok(open_review_store(path));
  EXPECT_FALSE(expect_ok(review_table_exists(store, "card_reversal_exclusions")));
  // The two tables are not merged: card:1 disappears with the old table and the rows already in
  // the legacy table win.
  EXPECT_EQ(expect_ok(load_legacy_reversal_exclusions(store)), std::unordered_set<std::string>{"card:2"});

  expect_ok(drop_legacy_reversal_exclusions(store));
  EXPECT_FALSE(expect_ok(review_table_exists(store, "legacy_card_reversal_exclusions")));
  // Absent table: an empty set, and dropping again does nothing.
  EXPECT_TRUE(expect_ok(load_legacy_reversal_exclusions(store)).empty());
  expect_ok(drop_legacy_reversal_exclusions(store));
}

TEST_F(ReviewStoreMigrationTest, Step5AddsOnlyTheReversalColumnsThatAreMissing) {
  const auto path = build(5);
  RawDb(path).exec(
      "DROP TABLE card_reversals;"
      "CREATE TABLE card_reversals (datum_key TEXT PRIMARY KEY, created_by TEXT NOT NULL DEFAULT 'bulk');"
      "INSERT INTO card_reversals (datum_key) VALUES ('card:1');");
  auto store = expect_ok(open_review_store(path));
  RawDb raw(path);
  // Ordered by cid, the columns show that the two present ones stayed in place and the two missing
  // ones were appended.
  EXPECT_EQ(
      raw.column("SELECT name FROM pragma_table_info('card_reversals') ORDER BY cid"),
      (std::vector<std::string>{"datum_key", "created_by", "bulk_batch_id", "created_at_unix_seconds"}));
  EXPECT_EQ(raw.column("SELECT created_by FROM card_reversals"), std::vector<std::string>{"bulk"});
  EXPECT_TRUE(expect_ok(card_reversals_has_column(store, "bulk_batch_id")));
  // The lookup tells upper from lower case, although SQLite itself does not when it resolves
  // column names.
  EXPECT_FALSE(expect_ok(card_reversals_has_column(store, "Bulk_batch_id")));
}

TEST_F(ReviewStoreMigrationTest, Version13WithPassesKeepsEveryPassItemThroughTheAnswersRebuild) {
  const auto path = build(13);
  RawDb(path).exec(
      "INSERT INTO review_events VALUES (1, 'card:1', 1700000000, 2, 3), (2, 'card:2', 1700000060, 0, 1);"
      "INSERT INTO review_passes VALUES (1, 1700000000, 1700000100, 1, 0, 2, 2, 2);"
      "INSERT INTO review_pass_items VALUES (1, 1, 1, 0), (1, 2, 2, 0);");
  expect_ok(open_review_store(path));
  RawDb raw(path);
  // Pass items are deleted along with the answers they refer to, and SQLite's DROP TABLE deletes
  // the rows first when foreign keys are enforced. A rebuild of review_events with enforcement on
  // would therefore empty this table.
  EXPECT_EQ(raw.count("SELECT COUNT(*) FROM review_pass_items"), 2);
  EXPECT_EQ(raw.count("SELECT COUNT(*) FROM review_passes"), 1);
  // No schedule was inserted above, so these two rows come from replaying the answers of card:1
  // and card:2.
  EXPECT_EQ(raw.count("SELECT COUNT(*) FROM card_schedules"), 2);
}

}  // namespace
}  // namespace brelin
