// Opening a review database: creation, the integrity check, the judging of the stored version, the repairs
// every open runs, and the defences against crafted files.
#include <gtest/gtest.h>

#include "engine/review_store.h"
#include "engine/review_store_fixtures.h"
#include "test_support/temp_dir.h"

namespace brelin {
namespace {

using test::expect_ok;
using test::RawDb;
using test::TempDir;
using test::text_of;

// Prepares a file, often by a first open followed by raw SQL edits, then opens it again and checks
// either the repaired result or the refusal. The raw connection is usually a temporary or sits in
// its own block, so that it is closed before the store opens the file or its bytes are read. For
// refusals, one helper does the open, compares the bytes and hands back the error text. The
// rebuild tests further down derive from this fixture and add an outdated review_events table.
class ReviewStoreOpenTest : public ::testing::Test {
 protected:
  std::filesystem::path db_path() const { return dir_ / "deck.reviews.sqlite3"; }

  // Opens, expecting failure, and checks that the file's bytes did not change.
  std::string open_failure_leaving_file_unchanged(const std::filesystem::path& path) {
    const std::string before = test::read_file_bytes(path);
    auto store = open_review_store(path);
    // These are EXPECT checks because GoogleTest's ASSERT macros return without a value and cannot
    // be used in a function that returns a string. An unexpected success yields an empty string,
    // so the caller's check of the text fails as well.
    EXPECT_FALSE(store) << "the open should have failed";
    EXPECT_EQ(test::read_file_bytes(path), before) << "a failed open changed the file";
    return store ? std::string() : text_of(store.error());
  }

  TempDir dir_;
};

TEST_F(ReviewStoreOpenTest, MissingAndEmptyFilesOpenAsNewDatabasesAtVersion14) {
  test::write_file_bytes(dir_ / "empty.sqlite3", "");
  // The first path does not exist yet and the second is a file of zero bytes; both must end up
  // with the same full schema.
  for (const auto& path : {db_path(), dir_ / "empty.sqlite3"}) {
    SCOPED_TRACE(path.string());
    expect_ok(open_review_store(path));
    RawDb raw(path);
    EXPECT_EQ(test::table_names(raw), test::version_14_tables());
    EXPECT_EQ(test::index_names(raw), test::version_14_indexes());
    EXPECT_EQ(raw.column("SELECT version FROM brelin_schema_version"), std::vector<std::string>{"14"});
  }
}

TEST_F(ReviewStoreOpenTest, NewSchemaKeepsTheTextsTheRepairsLookFor) {
  expect_ok(open_review_store(db_path()));
  RawDb raw(db_path());
  // The text is matched literally, so rewording or respacing the constraint fails here even if its
  // meaning stays the same.
  EXPECT_NE(raw.definition("review_events").find("CHECK (prompt_guess BETWEEN 0 AND 4)"), std::string::npos);
  EXPECT_EQ(raw.definition("brelin_schema_version").find("CHECK"), std::string::npos);
  // The table checks hold in a new database.
  raw.exec("PRAGMA foreign_keys = ON");
  EXPECT_EQ(raw.count("SELECT COUNT(*) FROM pragma_foreign_key_list('review_pass_items')"), 2);
}

TEST_F(ReviewStoreOpenTest, ReopeningACurrentDatabaseChangesNothing) {
  {
    // The inner block closes the store before the bytes are taken, so the snapshot is that of a
    // database at rest.
    auto store = expect_ok(open_review_store(db_path()));
    expect_ok(record_review(store, "card:1", PromptGuess::ProbablyKnow, RecallFeedback::Good, 1700000000));
  }
  const std::string before = test::read_file_bytes(db_path());
  expect_ok(open_review_store(db_path()));
  expect_ok(open_review_store(db_path()));
  EXPECT_EQ(test::read_file_bytes(db_path()), before);
}

TEST_F(ReviewStoreOpenTest, DroppedIndexIsCreatedAgain) {
  expect_ok(open_review_store(db_path()));
  RawDb(db_path()).exec("DROP INDEX card_first_seen_time");
  // The stored version is already 14 and no upgrade step is due, so the index can only come back
  // if the open creates missing indexes regardless of version.
  expect_ok(open_review_store(db_path()));
  RawDb raw(db_path());
  EXPECT_EQ(test::index_names(raw), test::version_14_indexes());
}

TEST_F(ReviewStoreOpenTest, FileThatIsNotADatabaseFailsTheIntegrityCheck) {
  test::write_file_bytes(db_path(), std::string(4096, 'x'));
  const std::string text = open_failure_leaving_file_unchanged(db_path());
  EXPECT_EQ(text, "review database integrity check failed: file is not a database");
}

TEST_F(ReviewStoreOpenTest, DamagedPageFailsTheOpenWithoutTouchingTheFile) {
  expect_ok(open_review_store(db_path()));
  // Adds 2000 answers spread over 50 keys (i % 50), simply to make the file large enough to have
  // pages worth damaging.
  RawDb(db_path()).exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
      "INSERT INTO review_events (datum_key, reviewed_at_unix_seconds, prompt_guess, recall_feedback) "
      "SELECT 'card:' || (i % 50), 1700000000 + i, 1, 3 FROM n");
  // Scribble over a page in the middle of the file (not the header page).
  std::string bytes = test::read_file_bytes(db_path());
  // Guards the overwrite below, which covers bytes 16384 to 20479 and must lie well inside the
  // file.
  ASSERT_GT(bytes.size(), 8 * 4096u);
  for (std::size_t i = 4 * 4096; i < 5 * 4096; ++i) bytes[i] = static_cast<char>(0xA5);
  test::write_file_bytes(db_path(), bytes);

  auto store = open_review_store(db_path());
  ASSERT_FALSE(store);
  // Damage may be found by the integrity check or surface earlier as a plain SQLite error,
  // depending on what the page held, so either kind is accepted.
  EXPECT_TRUE(store.error().is<ReviewStoreError::IntegrityCheckFailed>() ||
              store.error().is<ReviewStoreError::Sqlite>())
      << text_of(store.error());
  EXPECT_EQ(test::read_file_bytes(db_path()), bytes);
}

TEST_F(ReviewStoreOpenTest, UnsupportedStoredVersionsAreRefusedBeforeAnyChange) {
  struct Case {
    std::string inserted_versions;
    std::string expected_text;
  };
  // Two version rows are refused even though 13 and 14 are each supported alone, and the message
  // then lists both.
  const Case cases[] = {
      {"(15)", "unsupported review database schema version(s): [15]; this version supports 14"},
      {"(13), (14)", "unsupported review database schema version(s): [13, 14]; this version supports 14"},
      {"(0)", "unsupported review database schema version(s): [0]; this version supports 14"},
      {"(-1)", "unsupported review database schema version(s): [-1]; this version supports 14"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inserted_versions);
    const auto path = dir_ / ("v" + std::to_string(&c - cases) + ".sqlite3");
    {
      RawDb raw(path);
      // Both tables are in a state that the repairs would rewrite: the version table has a CHECK
      // and review_events lacks the one on prompt_guess. Unchanged bytes therefore prove that the
      // version is judged before the repairs run. The limit of 100 still lets 15, 0 and -1 be
      // inserted.
      raw.exec(
          "CREATE TABLE brelin_schema_version (version INTEGER PRIMARY KEY CHECK (version < 100));"
          "CREATE TABLE review_events (id INTEGER PRIMARY KEY, datum_key TEXT, "
          "reviewed_at_unix_seconds INTEGER, prompt_guess INTEGER, recall_feedback INTEGER);");
      raw.exec("INSERT INTO brelin_schema_version VALUES " + c.inserted_versions);
    }
    EXPECT_EQ(open_failure_leaving_file_unchanged(path), c.expected_text);
  }
}

TEST_F(ReviewStoreOpenTest, InMemoryStoresAreIndependentAndCurrent) {
  auto first = expect_ok(open_in_memory_review_store());
  auto second = expect_ok(open_in_memory_review_store());
  expect_ok(record_review(first, "card:1", PromptGuess::NotAnswered, RecallFeedback::Easy, 1700000000));
  EXPECT_EQ(expect_ok(load_review_history(first, "card:1")).size(), 1u);
  // The empty history shows that the two stores do not share one in-memory database.
  EXPECT_TRUE(expect_ok(load_review_history(second, "card:1")).empty());
  for (const auto& table : test::version_14_tables()) {
    EXPECT_TRUE(expect_ok(review_table_exists(second, table))) << table;
  }
}

TEST_F(ReviewStoreOpenTest, PathsAreFileNamesNeverUrisOrSpecialNames) {
  // Each of these must create exactly the file it names, in the folder it names.
  const std::string names[] = {
      "file:deck.reviews.sqlite3?mode=memory", ":memory:",
      std::string("caf\xE9-\xFF.reviews.sqlite3"),  // not UTF-8: the bytes go to SQLite unchanged
  };
  // Switches the process to the temporary folder so that the relative names resolve there. The
  // default initializer of previous runs before the constructor body, so it captures the old
  // folder before the switch. The destructor restores it on leaving the test, before the fixture's
  // TempDir member is destroyed.
  struct WorkingFolder {
    explicit WorkingFolder(const std::filesystem::path& folder) { std::filesystem::current_path(folder); }
    ~WorkingFolder() { std::filesystem::current_path(previous); }
    std::filesystem::path previous = std::filesystem::current_path();
  } working_folder(dir_.path());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    { auto store = expect_ok(open_review_store(std::filesystem::path(name))); }
    // A name read as a URI or as SQLite's in-memory name would open without complaint but leave no
    // such file.
    EXPECT_TRUE(std::filesystem::is_regular_file(dir_.path() / name));
  }
}

TEST_F(ReviewStoreOpenTest, PathWithNulByteIsRefused) {
  // The explicit length of 8 keeps the NUL byte and the text after it; without it the string would
  // end at "bad".
  auto store = open_review_store(std::filesystem::path(std::string("bad\0name", 8)));
  ASSERT_FALSE(store);
  EXPECT_TRUE(store.error().is<ReviewStoreError::Sqlite>()) << text_of(store.error());
}

TEST_F(ReviewStoreOpenTest, CraftedTriggersAndSchemaFunctionsDoNotRunOnOurWrites) {
  expect_ok(open_review_store(db_path()));
  // The trigger leaves a trace in tripwire, so a firing is seen directly even if the schedule were
  // written after the trigger had run.
  RawDb(db_path()).exec(
      "CREATE TABLE tripwire (hits INTEGER);"
      "CREATE TRIGGER wipe AFTER INSERT ON review_events BEGIN "
      "  DELETE FROM card_schedules; INSERT INTO tripwire VALUES (1); END;");
  auto store = expect_ok(open_review_store(db_path()));
  expect_ok(record_review(store, "card:1", PromptGuess::ProbablyKnow, RecallFeedback::Good, 1700000000));
  RawDb raw(db_path());
  EXPECT_EQ(raw.count("SELECT COUNT(*) FROM tripwire"), 0);
  EXPECT_EQ(raw.count("SELECT COUNT(*) FROM card_schedules"), 1);

  // The setting belongs to a connection, so it has to be asked of the store's own handle; raw
  // would report its own value.
  auto trusted = expect_ok(store.db().prepare("PRAGMA trusted_schema"));
  ASSERT_TRUE(expect_ok(trusted.step()));
  EXPECT_EQ(expect_ok(trusted.column_int64(0)), 0);
}

// ---- repairs of every open ----

TEST_F(ReviewStoreOpenTest, VersionTableWithCheckIsRebuiltWithoutItKeepingTheVersion) {
  {
    RawDb raw(db_path());
    // Version 14 is already recorded, so no upgrade step applies and the rebuild must come from
    // the repairs of the open.
    raw.exec(
        "CREATE TABLE brelin_schema_version (version INTEGER PRIMARY KEY CHECK (version >= 1));"
        "INSERT INTO brelin_schema_version VALUES (14);");
  }
  expect_ok(open_review_store(db_path()));
  RawDb raw(db_path());
  EXPECT_EQ(raw.definition("brelin_schema_version").find("CHECK"), std::string::npos);
  EXPECT_EQ(raw.column("SELECT version FROM brelin_schema_version"), std::vector<std::string>{"14"});
}

TEST_F(ReviewStoreOpenTest, LeftoverSuspensionsOfACurrentDatabaseMoveIntoCardStates) {
  expect_ok(open_review_store(db_path()));
  {
    RawDb raw(db_path());
    raw.exec(
        "CREATE TABLE card_suspensions (datum_key TEXT PRIMARY KEY);"
        "INSERT INTO card_suspensions VALUES ('card:1'), ('card:2');"
        "INSERT INTO card_states VALUES ('card:2', 'suspended', 1700000000);");  // ended, comes back
  }
  expect_ok(open_review_store(db_path()));
  RawDb raw(db_path());
  EXPECT_TRUE(raw.definition("card_suspensions").empty());
  // For card:2 the leftover suspension beats the ended state: its end time is cleared, not kept,
  // and no second row appears.
  EXPECT_EQ(
      raw.column("SELECT datum_key || ':' || state_type || ':' || IFNULL(ended_at_unix_seconds, 'open') "
                 "FROM card_states ORDER BY datum_key"),
      (std::vector<std::string>{"card:1:suspended:open", "card:2:suspended:open"}));
}

// A current database whose review_events still has an older definition, with a stored pass of three answers.
class ReviewEventsRebuildTest : public ReviewStoreOpenTest {
 protected:
  void SetUp() override {
    expect_ok(open_review_store(db_path()));
    RawDb raw(db_path());
    // The ids 5, 9 and 12 have gaps, so a rebuild that numbered the rows afresh would be noticed.
    // This older table checks recall_feedback but not prompt_guess, which is what marks it as
    // outdated.
    raw.exec(
        "DROP INDEX review_events_datum_time; DROP TABLE review_events;"
        "CREATE TABLE review_events (id INTEGER PRIMARY KEY AUTOINCREMENT, datum_key TEXT NOT NULL, "
        "reviewed_at_unix_seconds INTEGER NOT NULL, prompt_guess INTEGER NOT NULL, "
        "recall_feedback INTEGER NOT NULL CHECK (recall_feedback BETWEEN 1 AND 4));"
        "INSERT INTO review_events VALUES (5, 'card:1', 100, 0, 3), (9, 'card:2', 200, 4, 1), (12, 'card:1', "
        "300, 2, 4);"
        "INSERT INTO review_passes VALUES (1, 100, 400, 1, 0, 3, 3, 2);"
        "INSERT INTO review_pass_items VALUES (1, 5, 1, 0), (1, 9, 2, 0), (1, 12, 3, 1);");
  }
};

TEST_F(ReviewEventsRebuildTest, RebuildKeepsEveryRowIdAndPassItem) {
  expect_ok(open_review_store(db_path()));
  RawDb raw(db_path());
  EXPECT_NE(raw.definition("review_events").find("prompt_guess BETWEEN 0 AND 4"), std::string::npos);
  EXPECT_EQ(
      raw.column("SELECT id || ':' || datum_key || ':' || reviewed_at_unix_seconds || ':' || prompt_guess || "
                 "':' || recall_feedback FROM review_events ORDER BY id"),
      (std::vector<std::string>{"5:card:1:100:0:3", "9:card:2:200:4:1", "12:card:1:300:2:4"}));
  EXPECT_EQ(raw.column("SELECT review_event_id FROM review_pass_items ORDER BY position"),
            (std::vector<std::string>{"5", "9", "12"}));
  EXPECT_EQ(raw.count("SELECT COUNT(*) FROM review_passes"), 1);
  // SetUp dropped the index on review_events with its table, so the rebuild has to be followed by
  // creating it again.
  EXPECT_EQ(test::index_names(raw), test::version_14_indexes());

  // Foreign keys are enforced again afterwards: deleting an answer takes its pass item with it.
  auto store = expect_ok(open_review_store(db_path()));
  // The delete must go through the store, since foreign key enforcement is set per connection; of
  // the three pass items, two remain.
  ASSERT_TRUE(store.db().execute("DELETE FROM review_events WHERE id = 9"));
  EXPECT_EQ(raw.count("SELECT COUNT(*) FROM review_pass_items"), 2);
}

TEST_F(ReviewEventsRebuildTest, AnswerBreakingTheNewChecksFailsTheOpenAndChangesNothing) {
  // Guess 7 is outside 0 to 4 but the outdated table takes it, so the row first meets the check
  // when it is copied into the new table.
  RawDb(db_path()).exec("INSERT INTO review_events VALUES (20, 'card:3', 500, 7, 2);");
  const std::string text = open_failure_leaving_file_unchanged(db_path());
  EXPECT_NE(text.find("CHECK constraint failed"), std::string::npos) << text;
}

TEST_F(ReviewEventsRebuildTest, DanglingPassItemIsReportedInsteadOfHidden) {
  // Enforcement is switched off so that the item can be stored at all: the answers are 5, 9 and
  // 12, and 77 refers to none of them.
  RawDb(db_path()).exec("PRAGMA foreign_keys = OFF; INSERT INTO review_pass_items VALUES (1, 77, 4, 0);");
  const std::string text = open_failure_leaving_file_unchanged(db_path());
  EXPECT_EQ(
      text,
      "review database consistency check failed: review_pass_items row 4 refers to missing review_events");
}

}  // namespace
}  // namespace brelin
