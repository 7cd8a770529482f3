// Copies and restores of a review database in write-ahead-log mode: a backup or bundle taken while a pass
// holds the database open carries the answers still in the log, and a restore never leaves the log of the
// replaced database beside the restored one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "backups/deck_bundle.h"
#include "backups/review_db_backups.h"
#include "engine/deck_paths.h"
#include "engine/review_store.h"
#include "test_support/expect_ok.h"
#include "test_support/temp_dir.h"
#include "test_support/test_time.h"

namespace brelin {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::write_file_bytes;
using test::write_file_in_new_folders;

using test::kTestNow;
constexpr const char* kDeckText = "hola\n---\nhello\n===\n";

fs::path side(const fs::path& db, const char* suffix) { return fs::path(db) += suffix; }

std::size_t answers_of(const fs::path& db, std::string_view key) {
  auto store = open_review_store(db);
  EXPECT_OK(store);
  if (!store) return 0;
  auto history = load_review_history(*store, key);
  EXPECT_OK(history);
  return history ? history->size() : 0;
}

void record(ReviewStore& store, std::string_view key, int answers) {
  for (int i = 0; i < answers; ++i) {
    ASSERT_OK(record_review(store, key, PromptGuess::ProbablyKnow, RecallFeedback::Good, kTestNow + i * 60));
  }
}

class ReviewDbWalTest : public ::testing::Test {
 protected:
  fs::path deck() const { return dir_ / "decks" / "words.brelin-deck"; }
  fs::path db() const { return review_db_path_for_deck(deck()); }
  void SetUp() override { write_file_in_new_folders(deck(), kDeckText); }
  TempDir dir_;
};

TEST_F(ReviewDbWalTest, BackupTakenWhileAPassHoldsTheDatabaseCarriesTheAnswersInTheLog) {
  auto pass = open_review_store(db());
  ASSERT_OK(pass);
  record(*pass, "card:1", 3);
  ASSERT_TRUE(fs::exists(side(db(), "-wal")));

  // The backup runs on a connection of its own, as a worker thread opens one, while the pass stays open.
  auto worker = open_review_store(db());
  ASSERT_OK(worker);
  auto copy = backup_review_database(db(), dir_ / "backups", *worker);
  ASSERT_OK(copy);
  EXPECT_FALSE(fs::exists(side(*copy, "-wal")));
  EXPECT_EQ(answers_of(*copy, "card:1"), 3u);

  auto bundle = write_deck_bundle_with_review_snapshot(deck(), db(), *pass, dir_ / "words.zip");
  ASSERT_OK(bundle);
  auto plan = open_deck_bundle(dir_ / "words.zip", dir_ / "restored");
  ASSERT_OK(plan);
  EXPECT_TRUE(plan->includes_review_database);
  EXPECT_EQ(plan->file_count, 2u);  // the deck and the snapshot, no log
  ASSERT_OK(restore_deck_bundle(dir_ / "words.zip", dir_ / "restored", dir_ / "backups", 0, *plan));
  EXPECT_EQ(answers_of(dir_ / "restored" / "words.reviews.sqlite3", "card:1"), 3u);
}

// The log of a database removed by hand, with a journal of an older crash: both would be read as the
// restored database's own.
TEST_F(ReviewDbWalTest, RestoreNeverLeavesAnOldLogBesideTheRestoredDatabase) {
  const fs::path source_deck = dir_ / "source" / "words.brelin-deck";
  write_file_in_new_folders(source_deck, kDeckText);
  {
    auto store = open_review_store(review_db_path_for_deck(source_deck));
    ASSERT_OK(store);
    record(*store, "card:1", 1);
    ASSERT_OK(write_deck_bundle_with_review_snapshot(source_deck, review_db_path_for_deck(source_deck),
                                                     *store, dir_ / "words.zip"));
  }
  ASSERT_TRUE(open_review_store(db()));
  // A process killed right after answering card:2 leaves the answer in the log.
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    auto store = open_review_store(db());
    if (store && record_review(*store, "card:2", PromptGuess::ProbablyKnow, RecallFeedback::Good, kTestNow)) {
      ::kill(::getpid(), SIGKILL);
    }
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_TRUE(fs::exists(side(db(), "-wal")));
  fs::remove(db());
  fs::remove(deck());
  write_file_bytes(side(db(), "-journal"), "a journal of some older crash");

  auto plan = open_deck_bundle(dir_ / "words.zip", deck().parent_path());
  ASSERT_OK(plan);
  ASSERT_OK(restore_deck_bundle(dir_ / "words.zip", deck().parent_path(), dir_ / "backups", 0, *plan));
  for (const auto& stale : sqlite_side_files(db())) EXPECT_FALSE(fs::exists(stale)) << stale;
  EXPECT_EQ(answers_of(db(), "card:1"), 1u);
  EXPECT_EQ(answers_of(db(), "card:2"), 0u);
}

}  // namespace
}  // namespace brelin
