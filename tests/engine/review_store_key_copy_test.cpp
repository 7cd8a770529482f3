// A large key move of a database file writes the database anew beside it and puts the copy in its place:
// the rows must be those the move in place gives, and any failed step must leave the database as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "engine/deck_paths.h"
#include "engine/review_store_card_states.h"
#include "engine/review_store_maintenance.h"
#include "engine/review_store_ops_fixtures.h"
#include "engine/review_store_passes.h"
#include "engine/review_store_reversals.h"
#include "test_support/failing_file_system.h"

namespace brelin {
namespace {

using test::expect_ok;
using test::FailingFileSystem;
using test::FsCall;
using test::kTestNow;
using test::RawDb;

using Rows = std::vector<std::string>;

const std::vector<DatumKeyRename> kRenames = {
    {"c1", "k1"}, {"c2", "k2"}, {"c3", "k3"}, {"c1:reverse", "k1:reverse"}};

// Every table's and index's stored definition, then every table's rows (quoted values, sorted, the rowid only
// where it is the table's own id), the ids handed out so far and the file's own settings.
Rows dump(const std::filesystem::path& path) {
  RawDb db(path);
  Rows all =
      db.column("SELECT type || ' ' || name || ': ' || ifnull(sql, '') FROM sqlite_master ORDER BY name");
  for (const std::string& table :
       db.column("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
    std::string row = "'" + table + "'";
    for (const std::string& column : db.column("SELECT name FROM pragma_table_info('" + table + "')"))
      row += " || '|' || quote(" + column + ")";
    Rows rows = db.column("SELECT " + row + " FROM " + table);
    std::sort(rows.begin(), rows.end());
    all.insert(all.end(), rows.begin(), rows.end());
  }
  for (const char* setting : {"page_size", "auto_vacuum", "user_version", "application_id", "encoding"})
    all.push_back(setting + std::string("=") + db.column(std::string("PRAGMA ") + setting).at(0));
  return all;
}

ino_t inode_of(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// The files in `folder` besides the database itself.
Rows other_files(const std::filesystem::path& folder, const std::filesystem::path& database) {
  Rows names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path() != database) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class KeyCopyTest : public ::testing::Test {
 protected:
  std::filesystem::path db_path() const { return dir_ / "deck.reviews.sqlite3"; }

  // A history touching every table, with answers of moving and staying keys interleaved and a gap in the ids.
  void write_history() {
    ReviewStore store = expect_ok(open_review_store(db_path()));
    for (int round = 0; round < 3; ++round) {
      for (const char* key : {"c1", "c2", "stays", "c3", "c1:reverse"}) {
        expect_ok(
            record_review(store, key, PromptGuess::NotAnswered, RecallFeedback::Good, kTestNow + round));
      }
    }
    expect_ok(set_card_flagged(store, "c2", true));
    expect_ok(set_card_suspended(store, "stays", true));
    expect_ok(record_first_seen_batch(store, DatumKeySet{"c1", "c3", "stays"}, kTestNow));
    expect_ok(set_card_reversal(store, "c1", true));
    expect_ok(record_bulk_reversal(store, std::vector<std::string>{"c3"}, test::fixed_clock(kTestNow)));
    expect_ok(insert_review_pass(
        store, NewReviewPass{kTestNow, kTestNow, true, false, 2, 2, 2, {{1, 1, false}, {2, 2, false}}}));
    expect_ok(store.db().execute("DELETE FROM review_events WHERE id = 4; PRAGMA user_version = 7"));
  }

  test::TempDir dir_;
  FailingFileSystem fs_;
};

TEST_F(KeyCopyTest, ACopyHoldsTheRowsAMoveInPlaceGivesAndTakesTheDatabasesPlace) {
  write_history();
  const std::filesystem::path in_place_path = dir_ / "in_place" / "deck.reviews.sqlite3";
  std::filesystem::create_directories(in_place_path.parent_path());
  std::filesystem::copy_file(db_path(), in_place_path);
  const ino_t in_place_inode = inode_of(in_place_path);
  {
    // Another connection keeps the file open, so the rows move where they lie.
    ReviewStore store = expect_ok(open_review_store(in_place_path));
    RawDb other(in_place_path);
    EXPECT_EQ(other.count("SELECT COUNT(*) FROM review_events"), 14);
    EXPECT_EQ(expect_ok(rename_referenced_datum_keys(store, kRenames, {.fs = &fs_})).moved_events, 11u);
  }
  EXPECT_EQ(inode_of(in_place_path), in_place_inode);
  const ino_t before = inode_of(db_path());
  ReviewStore store = expect_ok(open_review_store(db_path()));
  const DatumKeyRenames renames = expect_ok(rename_referenced_datum_keys(store, kRenames, {.fs = &fs_}));

  EXPECT_EQ(renames.moved_events, 11u);
  EXPECT_EQ(renames.applied, kRenames);
  EXPECT_NE(inode_of(db_path()), before);
  EXPECT_EQ(dump(db_path()), dump(in_place_path));
  EXPECT_EQ(other_files(dir_.path(), db_path()), (Rows{"in_place"}));
  // The store goes on with the copy, in the write-ahead log.
  expect_ok(record_review(store, "k1", PromptGuess::NotAnswered, RecallFeedback::Easy, kTestNow + 9));
  EXPECT_EQ(expect_ok(load_review_history(store, "k1")).size(), 4u);
  EXPECT_FALSE(store.write_ahead_log_unavailable());
  EXPECT_EQ(RawDb(db_path()).column("PRAGMA journal_mode"), Rows{"wal"});
}

// The held keys the caller listed stand in for the judging query, with the same outcome.
TEST_F(KeyCopyTest, HeldKeysJudgeTheCandidatesAsTheTablesWould) {
  write_history();
  ReviewStore store = expect_ok(open_review_store(db_path()));
  const DatumKeySet held = expect_ok(list_referenced_keys(store));
  std::vector<DatumKeyRename> candidates = kRenames;
  candidates.push_back({"stays", "c2"});    // the new key is held
  candidates.push_back({"missing", "k9"});  // the old key is not
  candidates.push_back({"c3", "c3"});
  EXPECT_EQ(
      expect_ok(rename_referenced_datum_keys(store, candidates, {.held_keys = &held, .fs = &fs_})).applied,
      kRenames);
}

// Where another connection keeps the file open, the rows move where they lie, judged anew: that connection
// may have written since the caller listed the keys.
TEST_F(KeyCopyTest, AMoveBesideAnotherConnectionJudgesTheKeysItWrote) {
  write_history();
  ReviewStore store = expect_ok(open_review_store(db_path()));
  const DatumKeySet held = expect_ok(list_referenced_keys(store));
  RawDb other(db_path());
  other.exec("INSERT INTO card_first_seen VALUES ('k2', 1)");
  const DatumKeyRenames renames =
      expect_ok(rename_referenced_datum_keys(store, kRenames, {.held_keys = &held, .fs = &fs_}));
  EXPECT_EQ(renames.applied,
            (std::vector<DatumKeyRename>{{"c1", "k1"}, {"c3", "k3"}, {"c1:reverse", "k1:reverse"}}));
  EXPECT_EQ(other.count("SELECT COUNT(*) FROM review_events WHERE datum_key = 'c2'"), 3);
}

struct FailedStep {
  const char* name;
  std::function<void(FailingFileSystem&)> arrange;
  const char* error_begins;
};

// Each step of the copy failing in turn: the database keeps its rows, nothing is left beside it, and the
// store is open on it as before.
TEST_F(KeyCopyTest, AFailedStepLeavesTheDatabaseAsItWasAndTheStoreOpen) {
  const IoError no_space{IoErrorKind::Other, "No space left on device"};
  const std::vector<FailedStep> steps = {
      {"no name for the copy", [&](FailingFileSystem& fs) { fs.fail_at(FsCall::CreateNewFile, 1, no_space); },
       "review database error: could not create temporary file "},
      {"the copy cannot be written",
       [&](FailingFileSystem& fs) {
         // The name taken by a file that is no database once the probe is gone.
         fs.after_remove_file([taken = false](const std::filesystem::path& probe) mutable {
           if (!std::exchange(taken, true)) test::write_file_bytes(probe, "not a database");
         });
       },
       "review database error: file is not a database"},
      {"the copy cannot be synced", [&](FailingFileSystem& fs) { fs.fail_at(FsCall::Sync, 1, no_space); },
       "review database error: could not replace the review database "},
      {"the copy cannot take the database's place",
       [&](FailingFileSystem& fs) { fs.fail_at(FsCall::Rename, 1, no_space); },
       "review database error: could not replace the review database "},
  };
  write_history();
  const Rows before = dump(db_path());
  for (const FailedStep& step : steps) {
    SCOPED_TRACE(step.name);
    FailingFileSystem fs;
    step.arrange(fs);
    ReviewStore store = expect_ok(open_review_store(db_path()));
    auto renamed = rename_referenced_datum_keys(store, kRenames, {.fs = &fs});
    ASSERT_FALSE(renamed);
    EXPECT_TRUE(test::text_of(renamed.error()).starts_with(step.error_begins))
        << test::text_of(renamed.error());
    EXPECT_EQ(expect_ok(load_review_history(store, "c1")).size(), 3u);
    EXPECT_EQ(dump(db_path()), before);
    EXPECT_EQ(other_files(dir_.path(), db_path()),
              (Rows{"deck.reviews.sqlite3-shm", "deck.reviews.sqlite3-wal"}));
  }
}

}  // namespace
}  // namespace brelin
