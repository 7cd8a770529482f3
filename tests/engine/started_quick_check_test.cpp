// A quick check started ahead of the open: its verdict, the file it leaves alone, and an open that trusts
// it only for the file it checked.
#include <gtest/gtest.h>

#include <functional>

#include "engine/review_store.h"
#include "engine/review_store_fixtures.h"
#include "test_support/temp_dir.h"

namespace brelin {
namespace {

using test::expect_ok;
using test::RawDb;
using test::TempDir;
using test::text_of;

// A current database of a few pages with one page in the middle scribbled over.
void write_damaged_database(const std::filesystem::path& path) {
  // The unnamed store closes at the end of this statement, and the RawDb below at the end of its
  // own, so the log is folded in before the bytes are read.
  expect_ok(open_review_store(path));
  RawDb(path).exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
      "INSERT INTO review_events (datum_key, reviewed_at_unix_seconds, prompt_guess, recall_feedback) "
      "SELECT 'card:' || (i % 50), 1700000000 + i, 1, 3 FROM n");
  std::string bytes = test::read_file_bytes(path);
  // More than 8 pages puts the damaged one well inside the file. ASSERT_GT returns from this
  // helper only, and the calling test carries on.
  ASSERT_GT(bytes.size(), 8 * 4096u);
  // Overwrites bytes 16384 to 20479, the fifth page of 4096. The first page with SQLite's header
  // stays whole, so the file still looks like a database and the damage shows only when its pages
  // are checked.
  for (std::size_t i = 4 * 4096; i < 5 * 4096; ++i) bytes[i] = static_cast<char>(0xA5);
  test::write_file_bytes(path, bytes);
}

void write_current_database(const std::filesystem::path& path) {
  // The store closes on return, so the file holds the answer by itself.
  auto store = expect_ok(open_review_store(path));
  expect_ok(record_review(store, "card:1", PromptGuess::ProbablyKnow, RecallFeedback::Good, 1700000000));
}

void write_no_database(const std::filesystem::path& path) {
  // A full page in length but without SQLite's header, so the content and not the size gives it
  // away.
  test::write_file_bytes(path, std::string(4096, 'x'));
}

class StartedQuickCheckTest : public ::testing::Test {
 protected:
  std::filesystem::path db_path() const { return dir_ / "deck.reviews.sqlite3"; }
  TempDir dir_;
};

TEST_F(StartedQuickCheckTest, SaysWhetherTheFilePassedAndLeavesItAsItWas) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> arrange;
    bool passes;
  };
  const Case cases[] = {
      {"current database", write_current_database, true},
      {"damaged page", write_damaged_database, false},
      {"not a database", write_no_database, false},
      {"missing file", [](const std::filesystem::path&) {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case in an empty folder, so no database or side file of the case before can
    // affect the verdict.
    std::filesystem::remove_all(dir_.path());
    std::filesystem::create_directories(dir_.path());
    c.arrange(db_path());
    const bool existed = std::filesystem::exists(db_path());
    // Read before the check is constructed, so a change made at any point of its work would show.
    const std::string before = existed ? test::read_file_bytes(db_path()) : std::string();
    StartedQuickCheck check(db_path());
    EXPECT_EQ(check.passed(), c.passes);
    EXPECT_EQ(check.passed(), c.passes) << "asked again";
    // For the missing file this also proves that the check did not create an empty database, as a
    // plain SQLite open may do.
    ASSERT_EQ(std::filesystem::exists(db_path()), existed);
    if (existed) {
      EXPECT_EQ(test::read_file_bytes(db_path()), before);
    }
  }
}

TEST_F(StartedQuickCheckTest, AFailedCheckLeavesTheWordsToTheOpenAndTheFileUnchanged) {
  for (const auto& arrange : {write_damaged_database, write_no_database}) {
    std::filesystem::remove_all(dir_.path());
    std::filesystem::create_directories(dir_.path());
    arrange(db_path());
    const std::string before = test::read_file_bytes(db_path());
    // Opened without a check to get the reference error. The bytes were read before this, so the
    // last comparison covers both opens.
    auto unaided = open_review_store(db_path());
    ASSERT_FALSE(unaided);

    StartedQuickCheck check(db_path());
    auto store = open_review_store(db_path(), {}, &check);
    ASSERT_FALSE(store);
    // A failed check must not replace the open's own message with a different one.
    EXPECT_EQ(text_of(store.error()), text_of(unaided.error()));
    EXPECT_TRUE(store.error().is<ReviewStoreError::IntegrityCheckFailed>()) << text_of(store.error());
    EXPECT_EQ(test::read_file_bytes(db_path()), before);
  }
}

TEST_F(StartedQuickCheckTest, APassOfAnotherFileDoesNotSpareTheOpenItsOwnCheck) {
  const auto good = dir_ / "good.sqlite3";
  write_current_database(good);
  write_damaged_database(db_path());
  const std::string before = test::read_file_bytes(db_path());
  // The check is of the intact file, while the open below is of the damaged one. If the open took
  // the pass without comparing files, it would succeed here.
  StartedQuickCheck check(good);
  auto store = open_review_store(db_path(), {}, &check);
  ASSERT_FALSE(store);
  EXPECT_TRUE(store.error().is<ReviewStoreError::IntegrityCheckFailed>()) << text_of(store.error());
  EXPECT_EQ(test::read_file_bytes(db_path()), before);
}

TEST_F(StartedQuickCheckTest, AnOpenAfterAPassHasTheAnswersAndRecordsMore) {
  write_current_database(db_path());
  StartedQuickCheck check(db_path());
  // The check is passed by pointer and declared before the store, so it outlives both the open and
  // the store.
  auto store = expect_ok(open_review_store(db_path(), {}, &check));
  EXPECT_EQ(expect_ok(load_review_history(store, "card:1")).size(), 1u);
  expect_ok(record_review(store, "card:1", PromptGuess::ProbablyKnow, RecallFeedback::Good, 1700000100));
  // The count goes from 1 to 2, so the store opened on the strength of the check can write as well
  // as read.
  EXPECT_EQ(expect_ok(load_review_history(store, "card:1")).size(), 2u);
}

}  // namespace
}  // namespace brelin
