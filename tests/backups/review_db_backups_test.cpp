/*
 * Checks how a review database is copied into a backup folder and listed in that folder's text
 * index. A backup names its copy after the database's path, lets a snapshot function fill a new
 * file, renames that file into place and then rewrites the index, one line of copy name, tab and
 * database path for each listed database. Most tests pass a fake snapshot that writes fixed bytes,
 * so they can tell which copy survived a failure at each of these steps; the last one copies a
 * real open store.
 */
#include "backups/review_db_backups.h"

#include <gtest/gtest.h>

#include "backups/backup_keys.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/review_store.h"
#include "test_support/expect_ok.h"
#include "test_support/failing_file_system.h"
#include "test_support/folder_names.h"
#include "test_support/temp_dir.h"

namespace brelin {
namespace {

namespace fs = std::filesystem;
using test::FailingFileSystem;
using test::FsCall;
using test::names_in;
using test::read_file_bytes;
using test::TempDir;
using test::write_file_bytes;

// Stands in for the review store: "copies" the database by writing a fixed content.
ReviewDbSnapshot snapshot_writing(std::string content) {
  // Captures the content by value, since the returned function runs after the parameter is gone.
  return [content](const fs::path& destination) -> Result<void, std::string> {
    // Makes a second backup fail if it ever hands the snapshot the old copy's own path instead of
    // a fresh one.
    if (fs::exists(destination)) return Err{std::string("destination exists")};
    write_file_bytes(destination, content);
    return Ok{};
  };
}

class ReviewDbBackupsTest : public ::testing::Test {
 protected:
  // The bytes are not a real database; the fake snapshots ignore the source, so nothing opens
  // them.
  fs::path database(const fs::path& relative) { return dir_.write(relative, "sqlite"); }
  std::string key(const fs::path& db) const { return canonical_path_text(db); }
  std::string copy_name(const fs::path& db) const { return review_db_backup_path(db, backups_).filename(); }
  std::string index() const { return read_file_bytes(backups_ / "review-db-index.txt"); }

  TempDir dir_;
  // Must stay below dir_, which it is built from. The folder does not exist yet: a test that needs
  // it beforehand creates it, the others leave that to the backup.
  fs::path backups_ = dir_ / "backups";
};

TEST(ReviewDbBackupPath, NamedByHashAndStem) {
  const std::string missing = "/no/such/folder/deck.reviews.sqlite3";
  EXPECT_EQ(review_db_backup_path(missing, "/b"),
            fs::path("/b") / ("review-db-" + hash_hex16(path_text_hash(missing)) + "-deck.reviews.sqlite3"));
  // 27 skips "review-db-" (10), the hash (16) and the dash (1). A name that is not UTF-8, like
  // "..", falls back to a fixed one.
  EXPECT_EQ(review_db_backup_path("/no/\xff.sqlite3", "/b").filename().string().substr(27),
            "reviews.sqlite3");
  EXPECT_EQ(review_db_backup_path("/no/..", "/b").filename().string().substr(27), "reviews.sqlite3");
}

TEST_F(ReviewDbBackupsTest, SameFileNameInTwoFoldersGivesTwoCopies) {
  auto first = database("one/deck.reviews.sqlite3");
  auto second = database("two/deck.reviews.sqlite3");
  auto a = backup_review_database(first, backups_, snapshot_writing("first"));
  auto b = backup_review_database(second, backups_, snapshot_writing("second"));
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  EXPECT_EQ(read_file_bytes(*a), "first");
  EXPECT_EQ(read_file_bytes(*b), "second");
  EXPECT_EQ(index(),
            copy_name(first) + "\t" + key(first) + "\n" + copy_name(second) + "\t" + key(second) + "\n");
}

TEST_F(ReviewDbBackupsTest, SecondBackupReplacesTheFirst) {
  auto db = database("deck.reviews.sqlite3");
  ASSERT_TRUE(backup_review_database(db, backups_, snapshot_writing("old")));
  auto again = backup_review_database(db, backups_, snapshot_writing("new"));
  ASSERT_OK(again);
  EXPECT_EQ(read_file_bytes(*again), "new");
  // No temporary file remains. The copy sorts first because hex digits come before the "i" of
  // "index".
  EXPECT_EQ(names_in(backups_), (std::vector<std::string>{copy_name(db), "review-db-index.txt"}));
  EXPECT_EQ(index(), copy_name(db) + "\t" + key(db) + "\n");
}

// Two lines share the path "!a" and the later one wins; the "\r" must be stripped, or "!a\r" would
// count as a different path and both would stay. The result is in path order: "!" before "/"
// before "~".
TEST_F(ReviewDbBackupsTest, ForeignLinesAreKeptSortedAndBrokenOnesDropped) {
  auto db = database("deck.reviews.sqlite3");
  fs::create_directories(backups_);
  write_file_bytes(backups_ / "review-db-index.txt",
                   "z-copy\t~zz\n"
                   "line without tab\n"
                   "old-a\t!a\r\n"
                   "new-a\t!a\n");
  ASSERT_TRUE(backup_review_database(db, backups_, snapshot_writing("x")));
  EXPECT_EQ(index(), "new-a\t!a\n" + copy_name(db) + "\t" + key(db) + "\nz-copy\t~zz\n");
}

// A line break in the path would split its index line in two, so the path is left out while the
// copy is still made.
TEST_F(ReviewDbBackupsTest, PathWithLineBreakIsCopiedButNotIndexed) {
  auto db = database("two\nlines.reviews.sqlite3");
  auto copy = backup_review_database(db, backups_, snapshot_writing("x"));
  ASSERT_OK(copy);
  EXPECT_EQ(read_file_bytes(*copy), "x");
  EXPECT_EQ(index(), "");
}

TEST_F(ReviewDbBackupsTest, FailedSnapshotOrReplaceKeepsTheOldCopy) {
  auto db = database("deck.reviews.sqlite3");
  ASSERT_TRUE(backup_review_database(db, backups_, snapshot_writing("old")));
  const auto before = names_in(backups_);

  auto refused =
      backup_review_database(db, backups_, [](const fs::path& destination) -> Result<void, std::string> {
        // Leaves a partial file behind before failing; the later comparison with `before` proves
        // that the backup removes it.
        write_file_bytes(destination, "half");
        return Err{std::string("database is locked")};
      });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "database is locked");
  EXPECT_EQ(refused.error().kind, IoErrorKind::Other);

  FailingFileSystem fs;
  // The first rename is the one that puts the finished snapshot over the old copy.
  fs.fail_at(FsCall::Rename, 1, io_error_from_errno(EACCES));
  auto not_replaced = backup_review_database(db, backups_, snapshot_writing("new"), fs);
  ASSERT_FALSE(not_replaced);
  EXPECT_EQ(not_replaced.error().text, "Permission denied (os error 13)");

  EXPECT_EQ(names_in(backups_), before);
  EXPECT_EQ(read_file_bytes(backups_ / copy_name(db)), "old");
}

// The copy is replaced before the index is read, so the call reports an error although the new
// copy is in place. The index keeps its bytes, since rewriting it would lose the lines it could
// not read.
TEST_F(ReviewDbBackupsTest, UnreadableIndexLeavesTheNewCopyAndTheIndex) {
  auto db = database("deck.reviews.sqlite3");
  fs::create_directories(backups_);
  write_file_bytes(backups_ / "review-db-index.txt", "a\t\xff\n");
  auto copy = backup_review_database(db, backups_, snapshot_writing("new"));
  ASSERT_FALSE(copy);
  EXPECT_EQ(copy.error().text, "could not read review database backup index " +
                                   (backups_ / "review-db-index.txt").string() +
                                   ": the file is not valid UTF-8");
  EXPECT_EQ(read_file_bytes(backups_ / copy_name(db)), "new");
  EXPECT_EQ(index(), "a\t\xff\n");
}

TEST_F(ReviewDbBackupsTest, FolderThatCannotBeCreated) {
  // A plain file where the parent folder should be makes creating "sub" fail with ENOTDIR (20).
  write_file_bytes(backups_, "a file");
  auto copy = backup_review_database(database("d.reviews.sqlite3"), backups_ / "sub", snapshot_writing("x"));
  ASSERT_FALSE(copy);
  EXPECT_EQ(copy.error().text, "could not create backup directory " + (backups_ / "sub").string() +
                                   ": Not a directory (os error 20)");
}

TEST_F(ReviewDbBackupsTest, CopyOfAnOpenStoreOpensAsAReviewDatabase) {
  auto db = dir_ / "deck.reviews.sqlite3";
  auto store = open_review_store(db);
  ASSERT_TRUE(store) << review_store_error_text(store.error());
  auto copy = backup_review_database(db, backups_, *store);
  ASSERT_OK(copy);
  EXPECT_EQ(*copy, review_db_backup_path(db, backups_));
  EXPECT_TRUE(open_review_store(*copy));
  // Listed after the copy was opened once, so neither the backup nor that opening may leave an
  // extra file beside it.
  EXPECT_EQ(names_in(backups_), (std::vector<std::string>{copy_name(db), "review-db-index.txt"}));
}

}  // namespace
}  // namespace brelin
