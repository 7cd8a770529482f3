// The review database's journal: the write-ahead log with a sync at every commit, the rollback journal where
// the log cannot be used, a file complete on its own once closed, and answers that outlive a killed process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "engine/deck_paths.h"
#include "engine/review_store.h"
#include "engine/review_store_fixtures.h"
#include "test_support/temp_dir.h"
#include "test_support/test_time.h"

namespace brelin {
namespace {

namespace fs = std::filesystem;
using test::expect_ok;
using test::RawDb;
using test::TempDir;

using test::kTestNow;

bool any_side_file(const fs::path& db) {
  for (const auto& side : sqlite_side_files(db)) {
    if (fs::exists(side)) return true;
  }
  return false;
}

// The pragma's answer as text, whatever its type.
std::string pragma_text(ReviewStore& store, const char* sql) {
  auto statement = expect_ok(store.db().prepare(std::string("SELECT CAST(v AS TEXT) FROM (") + sql + ")"));
  EXPECT_TRUE(expect_ok(statement.step()));
  return expect_ok(statement.column_text(0));
}

class ReviewStoreWalTest : public ::testing::Test {
 protected:
  fs::path db_path() const { return dir_ / "deck.reviews.sqlite3"; }
  TempDir dir_;
};

TEST_F(ReviewStoreWalTest, FileStoresKeepTheirAnswersInTheLogUntilTheLastCloseFoldsItIn) {
  {
    auto store = expect_ok(open_review_store(db_path()));
    EXPECT_FALSE(store.write_ahead_log_unavailable());
    EXPECT_EQ(pragma_text(store, "SELECT journal_mode AS v FROM pragma_journal_mode"), "wal");
    EXPECT_EQ(pragma_text(store, "SELECT synchronous AS v FROM pragma_synchronous"), "2");  // FULL
    expect_ok(record_review(store, "card:1", PromptGuess::ProbablyKnow, RecallFeedback::Good, kTestNow));
    EXPECT_TRUE(fs::exists(fs::path(db_path()) += "-wal"));
    // A second connection, as a sync thread opens one, sees the answer and closes without ending the log.
    {
      auto other = expect_ok(open_review_store(db_path()));
      EXPECT_EQ(expect_ok(load_review_history(other, "card:1")).size(), 1u);
    }
    EXPECT_TRUE(fs::exists(fs::path(db_path()) += "-wal"));
  }
  EXPECT_FALSE(any_side_file(db_path()));
  // The file alone holds the answer: read with a connection that never saw the log.
  RawDb raw(db_path());
  EXPECT_EQ(raw.count("SELECT COUNT(*) FROM review_events WHERE datum_key = 'card:1'"), 1);
}

TEST_F(ReviewStoreWalTest, InMemoryStoresAreNotCountedAsFallingBack) {
  auto store = expect_ok(open_in_memory_review_store());
  EXPECT_FALSE(store.write_ahead_log_unavailable());
}

// SQLite's dot-file locking has no shared memory for the log's index, as a network file system may not.
TEST_F(ReviewStoreWalTest, FolderWithoutSharedMemoryFallsBackToTheRollbackJournalAndSaysSo) {
  {
    auto store = expect_ok(open_review_store(db_path(), "unix-dotfile"));
    EXPECT_TRUE(store.write_ahead_log_unavailable());
    EXPECT_EQ(pragma_text(store, "SELECT journal_mode AS v FROM pragma_journal_mode"), "delete");
    EXPECT_EQ(pragma_text(store, "SELECT synchronous AS v FROM pragma_synchronous"), "2");
    expect_ok(record_review(store, "card:1", PromptGuess::ProbablyKnow, RecallFeedback::Good, kTestNow));
  }
  EXPECT_FALSE(any_side_file(db_path()));
  auto reopened = expect_ok(open_review_store(db_path(), "unix-dotfile"));
  EXPECT_EQ(expect_ok(load_review_history(reopened, "card:1")).size(), 1u);
}

TEST_F(ReviewStoreWalTest, AnswerRecordedJustBeforeAKillIsThereAfterReopening) {
  expect_ok(open_review_store(db_path()));
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // Nothing of the test framework runs here: record, then die without closing anything.
    auto store = open_review_store(db_path());
    if (store && record_review(*store, "card:7", PromptGuess::ProbablyKnow, RecallFeedback::Easy, kTestNow)) {
      ::kill(::getpid(), SIGKILL);
    }
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child could not record the answer";
  // The killed process left its log behind, holding the answer.
  ASSERT_TRUE(fs::exists(fs::path(db_path()) += "-wal"));

  {
    auto store = expect_ok(open_review_store(db_path()));
    const auto history = expect_ok(load_review_history(store, "card:7"));
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].recall_feedback, RecallFeedback::Easy);
    EXPECT_TRUE(expect_ok(load_card_schedule(store, "card:7")).has_value());
  }
  EXPECT_FALSE(any_side_file(db_path()));
}

TEST(SqliteStatementCacheTest, CachedStatementsComeBackResetAndAreNeverLentTwice) {
  auto db = expect_ok(SqliteDb::open_in_memory());
  expect_ok(db.execute("CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (1), (2)"));
  const std::string_view sql = "SELECT x FROM t WHERE x >= ?1 ORDER BY x";
  {
    auto first = expect_ok(db.prepare_cached(sql));
    expect_ok(first.bind(1, 1));
    ASSERT_TRUE(expect_ok(first.step()));
    // Lent out and mid-way through its rows: a second user gets a statement of its own.
    auto second = expect_ok(db.prepare_cached(sql));
    expect_ok(second.bind(1, 2));
    ASSERT_TRUE(expect_ok(second.step()));
    EXPECT_EQ(expect_ok(second.column_int64(0)), 2);
    EXPECT_EQ(expect_ok(first.column_int64(0)), 1);
  }
  // Back from the cache reset, its binding cleared (NULL matches nothing).
  auto again = expect_ok(db.prepare_cached(sql));
  EXPECT_FALSE(expect_ok(again.step()));
}

}  // namespace
}  // namespace brelin
