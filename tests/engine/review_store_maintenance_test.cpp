// Snapshots, the scrub of dormant rows, compaction, and the key listings and renames.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>

#include "engine/review_store_card_states.h"
#include "engine/review_store_maintenance.h"
#include "engine/review_store_ops_fixtures.h"
#include "engine/review_store_passes.h"
#include "engine/review_store_reversals.h"

namespace brelin {
namespace {

using test::expect_ok;
using test::fixed_clock;
using test::kTestNow;
using test::text_of;

using Keys = std::vector<std::string>;

class MaintenanceTest : public ::testing::Test, protected test::StoreOnFile {
 protected:
  std::int64_t answer(std::string_view key) {
    return expect_ok(record_review(store_, key, PromptGuess::NotAnswered, RecallFeedback::Good, kTestNow)).id;
  }
  // Every key-bearing row, "table:key", sorted.
  Keys key_rows() {
    return raw_.column(
        "SELECT 'events:' || datum_key FROM review_events UNION ALL "
        "SELECT 'schedules:' || datum_key FROM card_schedules UNION ALL "
        "SELECT 'states:' || datum_key || ':' || state_type FROM card_states UNION ALL "
        "SELECT 'first_seen:' || datum_key FROM card_first_seen UNION ALL "
        "SELECT 'reversals:' || datum_key FROM card_reversals ORDER BY 1");
  }
  // One card with a row in every key-bearing table but the reversals.
  void give_full_history(const std::string& key) {
    answer(key);
    expect_ok(set_card_flagged(store_, key, true));
    expect_ok(record_first_seen_batch(store_, DatumKeySet{key}, kTestNow));
  }
};

// ---- Scrub ----

TEST_F(MaintenanceTest, ScrubWithEveryKeyActiveDeletesOnlyEndedStatesLoneBatchesAndEmptyPasses) {
  give_full_history("card:1");
  expect_ok(set_card_suspended(store_, "card:1", true));
  expect_ok(set_card_suspended(store_, "card:1", false, fixed_clock(kTestNow)));
  expect_ok(defer_card_until(store_, "card:1", 1000));             // ran out long ago
  expect_ok(defer_card_until(store_, "card:1:reverse", kTestNow * 2));  // still in force
  expect_ok(record_bulk_reversal(store_, Keys{"card:1"}, fixed_clock(kTestNow)));
  expect_ok(
      record_bulk_reversal(store_, Keys{"card:1"}, fixed_clock(kTestNow)));  // a batch without reversals
  expect_ok(insert_review_pass(store_, NewReviewPass{kTestNow, kTestNow, true, false, 0, 0, 0, {}}));
  const std::int64_t kept_pass = expect_ok(
      insert_review_pass(store_, NewReviewPass{kTestNow, kTestNow, true, false, 1, 1, 1, {{1, 1, false}}}));

  const auto counts = expect_ok(
      scrub_review_database(store_, DatumKeySet{"card:1", "card:1:reverse"}, DatumKeySet{"card:1"}));
  EXPECT_EQ(counts, (ScrubCounts{.review_passes = 1, .card_states = 2, .card_reversal_batches = 1}));
  EXPECT_EQ(total_scrubbed_rows(counts), 4u);
  EXPECT_EQ(key_rows(), (Keys{"events:card:1", "first_seen:card:1", "reversals:card:1", "schedules:card:1",
                              "states:card:1:flag", "states:card:1:reverse:deferred"}));
  EXPECT_EQ(raw_.column("SELECT id FROM review_passes"), Keys{std::to_string(kept_pass)});
  EXPECT_EQ(raw_.count("SELECT COUNT(*) FROM card_reversal_batches"), 1);
  EXPECT_EQ(raw_.count("SELECT COUNT(*) FROM sqlite_temp_master"), 0);
}

TEST_F(MaintenanceTest, ScrubDeletesAPassHoldingOneRemovedAnswerWithAllItsItems) {
  const std::int64_t removed = answer("card:gone");
  const std::int64_t kept_1 = answer("card:1");
  const std::int64_t kept_2 = answer("card:2");
  expect_ok(insert_review_pass(store_,
                               NewReviewPass{kTestNow,
                                             kTestNow,
                                             true,
                                             false,
                                             3,
                                             3,
                                             3,
                                             {{kept_1, 1, false}, {removed, 2, false}, {kept_2, 3, false}}}));
  const DatumKeySet active = {"card:1", "card:2"};
  const auto counts = expect_ok(scrub_review_database(store_, active, active));
  EXPECT_EQ(
      counts,
      (ScrubCounts{.review_passes = 1, .review_pass_items = 3, .review_events = 1, .card_schedules = 1}));
  EXPECT_EQ(raw_.count("SELECT COUNT(*) FROM review_pass_items"), 0);
  EXPECT_EQ(key_rows(), (Keys{"events:card:1", "events:card:2", "schedules:card:1", "schedules:card:2"}));
}

TEST_F(MaintenanceTest, ScrubOfARemovedReversalKeepsTheForwardCardOnly) {
  give_full_history("card:1");
  give_full_history("card:1:reverse");
  give_full_history("card:2");
  expect_ok(record_bulk_reversal(store_, Keys{"card:1", "card:2"}, fixed_clock(kTestNow)));
  expect_ok(set_card_reversal(store_, "card:3", true));
  // card:1 stays in the deck without its reverse card; card:2 and card:3 left the deck.
  const auto counts = expect_ok(scrub_review_database(store_, DatumKeySet{"card:1"}, DatumKeySet{"card:1"}));
  EXPECT_EQ(counts, (ScrubCounts{.review_events = 2,
                                 .card_schedules = 2,
                                 .card_states = 2,
                                 .card_first_seen = 2,
                                 .card_reversals = 2}));
  EXPECT_EQ(key_rows(), (Keys{"events:card:1", "first_seen:card:1", "reversals:card:1", "schedules:card:1",
                              "states:card:1:flag"}));
  EXPECT_EQ(raw_.count("SELECT COUNT(*) FROM card_reversal_batches"), 1) << "card:1 still names the batch";

  // Once its last reversal goes, the batch goes too.
  expect_ok(scrub_review_database(store_, DatumKeySet{"card:1"}, DatumKeySet{}));
  EXPECT_EQ(raw_.count("SELECT COUNT(*) FROM card_reversal_batches"), 0);
}

TEST_F(MaintenanceTest, ScrubCountsLegacyExclusionsWhenTheTableExists) {
  raw_.exec(
      "CREATE TABLE legacy_card_reversal_exclusions (datum_key TEXT PRIMARY KEY);"
      "INSERT INTO legacy_card_reversal_exclusions VALUES ('card:1'), ('card:2')");
  const auto counts = expect_ok(scrub_review_database(store_, DatumKeySet{"card:1"}, DatumKeySet{"card:1"}));
  EXPECT_EQ(counts.legacy_card_reversal_exclusions, 1u);
  EXPECT_EQ(raw_.column("SELECT datum_key FROM legacy_card_reversal_exclusions"), Keys{"card:1"});
}

TEST_F(MaintenanceTest, FailedScrubDeletesNothing) {
  give_full_history("card:gone");
  expect_ok(set_card_reversal(store_, "card:gone", true));
  const Keys before = key_rows();
  // A legacy table of an unexpected shape makes a late step fail, after the deletions of every other table
  // ran.
  raw_.exec("CREATE TABLE legacy_card_reversal_exclusions (other TEXT)");
  auto scrubbed = scrub_review_database(store_, DatumKeySet{}, DatumKeySet{});
  ASSERT_FALSE(scrubbed);
  EXPECT_TRUE(scrubbed.error().is<ReviewStoreError::Sqlite>());
  EXPECT_FALSE(store_.db().in_transaction());
  EXPECT_EQ(key_rows(), before);
  EXPECT_EQ(raw_.count("SELECT COUNT(*) FROM sqlite_temp_master"), 0);

  // A key the connection refuses fails the load of the active keys the same way.
  sqlite3_limit(store_.db().handle(), SQLITE_LIMIT_LENGTH, 100);
  raw_.exec("DROP TABLE legacy_card_reversal_exclusions");
  ASSERT_FALSE(scrub_review_database(store_, DatumKeySet{"card:1"}, DatumKeySet{std::string(200, 'x')}));
  EXPECT_EQ(key_rows(), before);
}

TEST_F(MaintenanceTest, ScrubAndReclaimCompactTheFile) {
  // The rows written through the raw connection reach the file itself only at a checkpoint.
  const auto checkpointed_file_size = [&] {
    raw_.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    return std::filesystem::file_size(db_path());
  };
  raw_.exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
      "INSERT INTO review_events (datum_key, reviewed_at_unix_seconds, prompt_guess, recall_feedback) "
      "SELECT 'card:' || i, i, 0, 3 FROM n");
  const auto size_before = checkpointed_file_size();
  EXPECT_EQ(expect_ok(scrub_review_database(store_, DatumKeySet{}, DatumKeySet{})).review_events, 20000u);
  const auto size_after_scrub = std::filesystem::file_size(db_path());
  EXPECT_LT(size_after_scrub, size_before / 4);

  raw_.exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
      "INSERT INTO card_first_seen SELECT 'card:' || i, i FROM n; DELETE FROM card_first_seen");
  ASSERT_GT(checkpointed_file_size(), size_after_scrub * 2);
  expect_ok(reclaim_review_database_space(store_));
  EXPECT_EQ(std::filesystem::file_size(db_path()), size_after_scrub);
}

// ---- Snapshot ----

TEST_F(MaintenanceTest, SnapshotOpensAsAReviewDatabaseWithTheSameRows) {
  give_full_history("card:1");
  expect_ok(set_card_reversal(store_, "card:1", true));
  const auto target = dir_ / "snapshot.sqlite3";
  expect_ok(snapshot_review_database(store_, target));
  auto copy = expect_ok(open_review_store(target));
  EXPECT_EQ(expect_ok(load_review_history(copy, "card:1")), expect_ok(load_review_history(store_, "card:1")));
  test::RawDb raw_copy(target);
  EXPECT_EQ(
      raw_copy.column("SELECT datum_key || state_type FROM card_states UNION ALL "
                      "SELECT datum_key FROM card_reversals UNION ALL SELECT datum_key FROM card_first_seen"),
      (Keys{"card:1flag", "card:1", "card:1"}));
}

// A large page cache would hold the whole copy in memory until the end.
TEST_F(MaintenanceTest, SnapshotHoldsLittleOfTheCopyInMemoryAndKeepsTheCacheSize) {
  expect_ok(
      store_.db().execute("CREATE TABLE filler(x BLOB);"
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                          "INSERT INTO filler SELECT randomblob(2000) FROM n"));  // 8 MB
  set_page_cache_size(store_, PageCacheSize::Large);
  const sqlite3_int64 before = sqlite3_memory_used();
  sqlite3_memory_highwater(1);
  expect_ok(snapshot_review_database(store_, dir_ / "snapshot.sqlite3"));
  EXPECT_LT(sqlite3_memory_highwater(0) - before, sqlite3_int64{4} << 20);
  EXPECT_EQ(page_cache_size(store_), PageCacheSize::Large);
  set_page_cache_size(store_, PageCacheSize::Small);
  expect_ok(snapshot_review_database(store_, dir_ / "second.sqlite3"));
  EXPECT_EQ(page_cache_size(store_), PageCacheSize::Small);
}

TEST_F(MaintenanceTest, SnapshotWritesToThePathsOwnBytes) {
  // Not valid UTF-8: a path handed over as replaced text would name another file.
  const std::filesystem::path target = dir_ / std::string("snap\xff\xfe.sqlite3");
  expect_ok(snapshot_review_database(store_, target));
  EXPECT_TRUE(std::filesystem::exists(target));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "snap\xef\xbf\xbd\xef\xbf\xbd.sqlite3"));
  expect_ok(open_review_store(target));
}

// The page copy holds what the store sees, answers still in its log included.
TEST_F(MaintenanceTest, CopyHoldsTheStoresRowsAlsoThoseStillInTheLog) {
  give_full_history("card:1");
  ASSERT_TRUE(std::filesystem::exists(db_path().string() + "-wal"));
  const auto target = dir_ / "copy.sqlite3";
  expect_ok(copy_review_database(store_, target));
  {
    auto copy = expect_ok(open_review_store(target));
    EXPECT_EQ(expect_ok(load_review_history(copy, "card:1")),
              expect_ok(load_review_history(store_, "card:1")));
    EXPECT_EQ(expect_ok(load_card_schedule(copy, "card:1")), expect_ok(load_card_schedule(store_, "card:1")));
  }
}

// ---- Log checkpoint ----

// The answers in the log reach the database file itself: a copy of the file alone holds them. Inside a
// transaction nothing is copied and nothing fails.
class CheckpointTest : public MaintenanceTest {
 protected:
  std::int64_t answers_in_file_alone() { return test::answers_in_file_alone(db_path(), dir_.path()); }
};

TEST_F(CheckpointTest, CheckpointCopiesTheLogIntoTheFileButNotInsideATransaction) {
  answer("card:1");
  answer("card:2");
  ASSERT_EQ(answers_in_file_alone(), 0) << "the answers wait in the log";
  {
    auto transaction = expect_ok(WriteTransaction::begin(store_.db()));
    expect_ok(checkpoint_review_log(store_));
  }
  EXPECT_EQ(answers_in_file_alone(), 0);
  // An answer's reads through statements kept prepared (a card's one row, the change markers) hold no read
  // open that would stop the copy.
  ASSERT_TRUE(expect_ok(load_card_schedule(store_, "card:1")));
  expect_ok(store_.db().table_change_markers("review_events", "card_schedules"));
  expect_ok(checkpoint_review_log(store_));
  EXPECT_EQ(answers_in_file_alone(), 2);
}

// Another connection reading (as a session start's copy does) or writing neither holds the copy up nor makes
// it fail; the next copy after it let go takes in the rest of the log.
TEST_F(CheckpointTest, CheckpointNeitherWaitsForNorFailsBesideAnotherConnection) {
  struct Case {
    const char* other_holds;
    bool from_before_the_last_answer;
  };
  for (const Case& c : {Case{"BEGIN; SELECT count(*) FROM review_events", true},
                        Case{"BEGIN IMMEDIATE; DELETE FROM review_events", false}}) {
    SCOPED_TRACE(c.other_holds);
    expect_ok(store_.db().execute("DELETE FROM review_events"));
    answer("card:1");
    {
      test::RawDb other(db_path());
      if (c.from_before_the_last_answer) other.exec(c.other_holds);
      answer("card:2");
      if (!c.from_before_the_last_answer) other.exec(c.other_holds);
      const auto started = std::chrono::steady_clock::now();
      expect_ok(checkpoint_review_log(store_));
      EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    }
    expect_ok(checkpoint_review_log(store_));
    EXPECT_EQ(answers_in_file_alone(), 2);
  }
}

// Bytes 18 and 19 of an SQLite file: 1 and 1 in rollback-journal mode, 2 and 2 in write-ahead-log mode.
std::string journal_mark(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string header(20, '\0');
  in.read(header.data(), 20);
  return header.substr(18, 2);
}

// A copy in steps on a connection of its own while the store's own connection commits between the steps, as
// a pass's answers do beside a session start's copy.
TEST_F(MaintenanceTest, CopyInStepsIsTheDatabaseAsItBeganThoughAnotherConnectionCommitsBetweenSteps) {
  give_full_history("card:1");
  raw_.exec(
      "CREATE TABLE filler(x BLOB);"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
      "INSERT INTO filler SELECT randomblob(3000) FROM n");
  const std::int64_t pages = raw_.count("PRAGMA page_count");
  ReviewStore reader = expect_ok(open_review_store_for_reading(db_path()));
  const auto target = dir_ / "copy.sqlite3";
  // Every step after a commit would start a copy outside one read over; the answers stop after as many steps
  // as a whole copy takes, so such a copy ends.
  const std::int64_t most_steps = pages / 20;
  int steps = 0;
  expect_ok(copy_review_database_in_steps(reader, target, 20, [&] {
    if (++steps > most_steps) return;
    answer("card:2");
    // The database grows past the pages being copied, and its log is folded into the file meanwhile.
    raw_.exec("INSERT INTO filler SELECT randomblob(3000) FROM filler LIMIT 10; PRAGMA wal_checkpoint");
  }));
  EXPECT_GE(steps, 2);
  EXPECT_LE(steps, most_steps);
  EXPECT_EQ(journal_mark(target), "\x01\x01");
  test::RawDb copy(target);
  EXPECT_EQ(copy.column("PRAGMA integrity_check"), Keys{"ok"});
  EXPECT_EQ(copy.count("PRAGMA page_count"), pages);
  EXPECT_EQ(copy.column("SELECT datum_key FROM review_events"), Keys{"card:1"});
  EXPECT_EQ(copy.count("SELECT COUNT(*) FROM filler"), 200);
  for (const char* beside : {"-wal", "-shm", "-journal"}) {
    EXPECT_FALSE(std::filesystem::exists(target.string() + beside)) << beside;
  }
  EXPECT_EQ(raw_.count("SELECT COUNT(*) FROM review_events WHERE datum_key = 'card:2'"), steps);
  // The read ended with the copy, so the reader sees the answers now.
  EXPECT_EQ(expect_ok(load_review_history(reader, "card:2")).size(), static_cast<std::size_t>(steps));
}

// Writes past `bytes` fail while it lives, as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) : signal_(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &own_);
    rlimit limited = own_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &own_);
    std::signal(SIGXFSZ, signal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit own_{};
  void (*signal_)(int);
};

// A copy that fails after its first step still ends its read: the reader sees later answers and copies again.
TEST_F(MaintenanceTest, CopyInStepsThatFailsEndsItsRead) {
  raw_.exec(
      "CREATE TABLE filler(x BLOB);"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
      "INSERT INTO filler SELECT randomblob(3000) FROM n");
  ReviewStore reader = expect_ok(open_review_store_for_reading(db_path()));
  std::optional<FileSizeLimit> limit;
  const auto failed = copy_review_database_in_steps(reader, dir_ / "failed.sqlite3", 20, [&] {
    if (!limit) limit.emplace(64 * 1024);
  });
  limit.reset();
  ASSERT_FALSE(failed);
  EXPECT_EQ(text_of(failed.error()), "review database error: disk I/O error");
  answer("card:2");
  const auto target = dir_ / "copy.sqlite3";
  expect_ok(copy_review_database_in_steps(reader, target, 20, {}));
  EXPECT_EQ(test::RawDb(target).column("SELECT datum_key FROM review_events"), Keys{"card:2"});
}

TEST_F(MaintenanceTest, SnapshotAndCopyRefusePathsSqliteCannotTakeAndExistingFiles) {
  using Take = Result<void, ReviewStoreError> (*)(ReviewStore&, const std::filesystem::path&);
  const Take copy_in_steps = [](ReviewStore& store, const std::filesystem::path& destination) {
    return copy_review_database_in_steps(store, destination, 1, {});
  };
  for (const auto& [name, take] : {std::pair<std::string, Take>{"snapshot", snapshot_review_database},
                                   std::pair<std::string, Take>{"copy", copy_review_database},
                                   std::pair<std::string, Take>{"copy in steps", copy_in_steps}}) {
    SCOPED_TRACE(name);
    const std::filesystem::path taken = dir_ / (name + "-taken.sqlite3");
    expect_ok(take(store_, taken));
    const std::filesystem::path refused[] = {"", std::string("snap\0shot", 9), taken,
                                             dir_ / "missing-folder" / "snap.sqlite3"};
    for (const auto& path : refused) {
      SCOPED_TRACE(path.native());
      auto result = take(store_, path);
      ASSERT_FALSE(result);
      EXPECT_TRUE(result.error().is<ReviewStoreError::Sqlite>()) << text_of(result.error());
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "snap"));
}

TEST_F(MaintenanceTest, SnapshotOfARelativeNameSqliteWouldReadSpeciallyLandsInTheCurrentFolder) {
  // Each test runs in a process of its own, so changing the folder affects no other test.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  const auto memory = snapshot_review_database(store_, ":memory:");
  const auto uri = snapshot_review_database(store_, "file:snap.sqlite3?mode=memory");
  std::filesystem::current_path(previous);
  expect_ok(Result<void, ReviewStoreError>(memory));
  expect_ok(Result<void, ReviewStoreError>(uri));
  EXPECT_TRUE(std::filesystem::exists(dir_ / ":memory:"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "file:snap.sqlite3?mode=memory"));
}

// ---- Key listings and renames ----

TEST_F(MaintenanceTest, ReferencedCardIdsAreTheCardKeysOfEveryTable) {
  answer("card:7");
  expect_ok(set_card_flagged(store_, "card:7:reverse", true));
  expect_ok(set_card_suspended(store_, "card:21:reverse", true));
  expect_ok(set_card_suspended(store_, "card:22:reverse:reverse", true));
  expect_ok(record_first_seen_batch(store_, DatumKeySet{"card:+3", "card:", "Card:9"}, kTestNow));
  expect_ok(set_card_reversal(store_, "card:03", true));
  expect_ok(set_card_reversal(store_, "fnv1a64:0123456789abcdef", true));
  raw_.exec(
      "CREATE TABLE legacy_card_reversal_exclusions (datum_key TEXT PRIMARY KEY);"
      "INSERT INTO legacy_card_reversal_exclusions VALUES ('card:18446744073709551615'), "
      "('card:18446744073709551616')");
  EXPECT_EQ(expect_ok(collect_referenced_card_ids(store_)),
            (std::vector<std::uint64_t>{3, 7, 21, 18446744073709551615ULL}));
}

TEST_F(MaintenanceTest, KeyIsReferencedByARowInAnyTable) {
  expect_ok(record_first_seen_batch(store_, DatumKeySet{"card:1"}, kTestNow));
  // Without the legacy table, the tables that exist are asked all the same.
  EXPECT_TRUE(expect_ok(is_datum_key_referenced(store_, "card:1")));
  EXPECT_FALSE(expect_ok(is_datum_key_referenced(store_, "card:2")));
  EXPECT_EQ(expect_ok(collect_referenced_card_ids(store_)), std::vector<std::uint64_t>{1});
  raw_.exec(
      "CREATE TABLE legacy_card_reversal_exclusions (datum_key TEXT PRIMARY KEY);"
      "INSERT INTO legacy_card_reversal_exclusions VALUES ('card:2')");
  EXPECT_TRUE(expect_ok(is_datum_key_referenced(store_, "card:1")));
  EXPECT_TRUE(expect_ok(is_datum_key_referenced(store_, "card:2")));
  EXPECT_FALSE(expect_ok(is_datum_key_referenced(store_, "card:1:reverse")));
  EXPECT_FALSE(expect_ok(is_datum_key_referenced(store_, "Card:1")));
}

TEST_F(MaintenanceTest, KeysWithAPrefixAreListedFromEveryTable) {
  answer("fnv1a64:a");
  expect_ok(set_card_flagged(store_, "fnv1a64:b:reverse", true));
  expect_ok(
      record_first_seen_batch(store_, DatumKeySet{"fnv1a64:c", "fnv1a63:x", "fnv1a64;", "card:1"}, kTestNow));
  raw_.exec(
      "CREATE TABLE legacy_card_reversal_exclusions (datum_key TEXT PRIMARY KEY);"
      "INSERT INTO legacy_card_reversal_exclusions VALUES ('fnv1a64:d'), ('FNV1A64:e')");
  EXPECT_EQ(expect_ok(list_referenced_keys_with_prefix(store_, "fnv1a64:")),
            (DatumKeySet{"fnv1a64:a", "fnv1a64:b:reverse", "fnv1a64:c", "fnv1a64:d"}));
  EXPECT_TRUE(expect_ok(list_referenced_keys_with_prefix(store_, "none:")).empty());
}

TEST_F(MaintenanceTest, RenameMovesEveryRowOfTheKeyButNotItsReverseKey) {
  const std::string old_key = "fnv1a64:0123456789abcdef";
  for (int i = 0; i < 4; ++i) answer(old_key);
  expect_ok(set_card_suspended(store_, old_key, true));
  expect_ok(record_first_seen_batch(store_, DatumKeySet{old_key}, kTestNow));
  expect_ok(set_card_reversal(store_, old_key, true));
  answer(old_key + ":reverse");

  EXPECT_EQ(expect_ok(rename_datum_key(store_, old_key, "card:5")), 4u);
  EXPECT_EQ(key_rows(),
            (Keys{"events:card:5", "events:card:5", "events:card:5", "events:card:5",
                  "events:" + old_key + ":reverse", "first_seen:card:5", "reversals:card:5",
                  "schedules:card:5", "schedules:" + old_key + ":reverse", "states:card:5:suspended"}));
}

TEST_F(MaintenanceTest, RenameToTheSameKeyWritesNothingAndATakenKeyChangesNothing) {
  answer("card:1");
  answer("card:2");
  const auto before = test::read_file_bytes(db_path());
  EXPECT_EQ(expect_ok(rename_datum_key(store_, "card:1", "card:1")), 0u);
  EXPECT_EQ(test::read_file_bytes(db_path()), before);

  auto taken = rename_datum_key(store_, "card:1", "card:2");  // card:2 already has a schedule
  ASSERT_FALSE(taken);
  EXPECT_TRUE(taken.error().is<ReviewStoreError::Sqlite>());
  EXPECT_FALSE(store_.db().in_transaction());
  EXPECT_EQ(key_rows(), (Keys{"events:card:1", "events:card:2", "schedules:card:1", "schedules:card:2"}));
}

TEST_F(MaintenanceTest, RenameCarriesLegacyExclusionsAlong) {
  raw_.exec(
      "CREATE TABLE legacy_card_reversal_exclusions (datum_key TEXT PRIMARY KEY);"
      "INSERT INTO legacy_card_reversal_exclusions VALUES ('old')");
  EXPECT_EQ(expect_ok(rename_datum_key(store_, "old", "card:1")), 0u);
  EXPECT_EQ(raw_.column("SELECT datum_key FROM legacy_card_reversal_exclusions"), Keys{"card:1"});
}

// The batch decides, with one query, exactly the pairs that asking key by key before any move would give.
TEST_F(MaintenanceTest, BatchedRenamesApplyThePairsThatAskingKeyByKeyWouldApply) {
  for (int i = 0; i < 3; ++i) answer("c1");
  answer("c2");
  answer("k2");  // the new key already has history: nothing moves
  expect_ok(set_card_reversal(store_, "c4", true));
  expect_ok(record_first_seen_batch(store_, DatumKeySet{"c5", "c7"}, kTestNow));
  answer("c1:reverse");
  raw_.exec(
      "CREATE TABLE legacy_card_reversal_exclusions (datum_key TEXT PRIMARY KEY);"
      "INSERT INTO legacy_card_reversal_exclusions VALUES ('c7')");
  const std::vector<DatumKeyRename> candidates = {{"c1", "k1"}, {"c2", "k2"}, {"c3", "k3"}, {"c4", "k4"},
                                                  {"c1", "k6"}, {"c5", "c5"}, {"c7", "k7"}};

  std::vector<DatumKeyRename> asked_one_by_one;
  for (const DatumKeyRename& candidate : candidates) {
    if (candidate.old_key != candidate.new_key &&
        expect_ok(is_datum_key_referenced(store_, candidate.old_key)) &&
        !expect_ok(is_datum_key_referenced(store_, candidate.new_key))) {
      asked_one_by_one.push_back(candidate);
    }
  }

  const DatumKeyRenames renames = expect_ok(rename_referenced_datum_keys(store_, candidates));
  EXPECT_EQ(renames.applied, asked_one_by_one);
  EXPECT_EQ(renames.applied,
            (std::vector<DatumKeyRename>{{"c1", "k1"}, {"c4", "k4"}, {"c1", "k6"}, {"c7", "k7"}}));
  EXPECT_EQ(renames.moved_events, 3u);
  EXPECT_EQ(key_rows(), (Keys{"events:c1:reverse", "events:c2", "events:k1", "events:k1", "events:k1",
                              "events:k2", "first_seen:c5", "first_seen:k7", "reversals:k4",
                              "schedules:c1:reverse", "schedules:c2", "schedules:k1", "schedules:k2"}));
  EXPECT_EQ(raw_.column("SELECT datum_key FROM legacy_card_reversal_exclusions"), Keys{"k7"});
  EXPECT_FALSE(store_.db().in_transaction());
  // Half the answers moved, so the key index was built anew; it is there as before.
  EXPECT_EQ(
      raw_.definition("review_events_datum_time"),
      "CREATE INDEX review_events_datum_time ON review_events (datum_key, reviewed_at_unix_seconds, id)");
}

// A large move looks keys up outside SQL; a key stored as bytes must stay, as it never equals a text key.
TEST_F(MaintenanceTest, ALargeMoveLeavesAKeyStoredAsBytes) {
  answer("c1");
  raw_.exec("INSERT INTO card_first_seen VALUES (CAST('c1' AS BLOB), 5)");
  const DatumKeyRenames renames =
      expect_ok(rename_referenced_datum_keys(store_, std::vector<DatumKeyRename>{{"c1", "k1"}}));
  EXPECT_EQ(renames.moved_events, 1u);
  EXPECT_EQ(key_rows(), (Keys{"events:k1", "first_seen:c1", "schedules:k1"}));
  EXPECT_EQ(raw_.count("SELECT COUNT(*) FROM card_first_seen WHERE typeof(datum_key) = 'blob'"), 1);
}

// Answers of moving and staying keys interleave, as in a real history, so each row's new key must be its own
// and never the one of the row read before it.
TEST_F(MaintenanceTest, ALargeMoveGivesEachAnswerTheNewKeyOfItsOwnOldKey) {
  const Keys old_keys = {"c1", "c2", "stays", "c3", "c1:reverse", "c4"};
  for (int round = 0; round < 3; ++round) {
    for (const std::string& key : old_keys) answer(key);
  }
  answer("c1");
  answer("c1");  // the same key twice in a row
  const std::vector<DatumKeyRename> renames = {
      {"c1", "k1"}, {"c2", "k2"}, {"c3", "k3"}, {"c1:reverse", "k1:reverse"}, {"c4", "k4"}};
  const auto new_key_of = [&](const std::string& key) {
    for (const DatumKeyRename& rename : renames) {
      if (rename.old_key == key) return rename.new_key;
    }
    return key;
  };
  const auto answer_rows = [&] {
    return raw_.column("SELECT id || '=' || datum_key FROM review_events ORDER BY id");
  };
  Keys expected;
  for (const std::string& row : answer_rows()) {
    const std::size_t split = row.find('=');
    expected.push_back(row.substr(0, split + 1) + new_key_of(row.substr(split + 1)));
  }

  const DatumKeyRenames moved = expect_ok(rename_referenced_datum_keys(store_, renames));
  EXPECT_EQ(moved.moved_events, 17u);
  EXPECT_EQ(answer_rows(), expected);
  EXPECT_EQ(raw_.column("SELECT datum_key FROM card_schedules ORDER BY datum_key"),
            (Keys{"k1", "k1:reverse", "k2", "k3", "k4", "stays"}));
}

TEST_F(MaintenanceTest, AFailedBatchOfRenamesMovesNothing) {
  answer("c1");
  // A legacy table of an unexpected shape fails the last move, after every other table moved.
  raw_.exec("CREATE TABLE legacy_card_reversal_exclusions (other TEXT)");
  auto renamed = rename_referenced_datum_keys(store_, std::vector<DatumKeyRename>{{"c1", "k1"}});
  ASSERT_FALSE(renamed);
  EXPECT_TRUE(renamed.error().is<ReviewStoreError::Sqlite>());
  EXPECT_FALSE(store_.db().in_transaction());
  EXPECT_EQ(key_rows(), (Keys{"events:c1", "schedules:c1"}));
  EXPECT_EQ(raw_.count("SELECT COUNT(*) FROM sqlite_temp_master"), 0);
}

}  // namespace
}  // namespace brelin
