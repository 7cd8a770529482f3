/*
 * Checks how deck backups are named, written, listed and pruned, using real files in a temporary
 * folder. The current time is passed in as seconds since 1970, so the tests fix names and ages
 * exactly. Manual backups take a fresh time-stamped name and add a line to one index, while an
 * automatic backup reuses one name per deck and keeps that deck's time in a second index. That
 * second index decides both whether a new automatic backup is due and which archives pruning may
 * delete. The tests therefore compare index files byte for byte as well as the returned results.
 */
#include "backups/full_deck_backups.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// In seconds, the unit of the `now` arguments; an automatic backup becomes due again once the last
// one is this old.
constexpr std::int64_t kDay = 86400;

TEST(BackupTimeStamp, UtcMinutesWithFloorDays) {
  struct Row {
    std::int64_t seconds;
    const char* stamp;
  };
  // Seconds are dropped, so 951782400 + 3599, which is 00:59:59, gives 00-59. Times before 1970
  // must round down: -1 belongs to the last minute of 1969, where plain integer division would
  // give day 0. The two INT64 limits show that the year may be negative or longer than four digits
  // and that the arithmetic must not overflow.
  for (const auto& row : std::vector<Row>{{0, "1970-01-01-00-00"},
                                          {-1, "1969-12-31-23-59"},
                                          {951782400 + 3599, "2000-02-29-00-59"},
                                          {4102444800, "2100-01-01-00-00"},
                                          {-62135596800, "0001-01-01-00-00"},
                                          {253402300799, "9999-12-31-23-59"},
                                          {INT64_MAX, "292277026596-12-04-15-30"},
                                          {INT64_MIN, "-292277022657-01-27-08-29"}}) {
    EXPECT_EQ(backup_time_stamp(row.seconds), row.stamp) << row.seconds;
  }
}

TEST(DefaultExportNames, SlugAndStamp) {
  EXPECT_EQ(default_export_file_name("/d/deck.brelin-deck", 0), "deck-1970-01-01-00-00.zip");
  EXPECT_EQ(default_export_with_history_file_name("/d/deck.brelin-deck", 0),
            "deck-with-study-history-1970-01-01-00-00.zip");
  // The colon becomes an underscore in the file name, and 60 seconds is the first time that moves
  // the stamp to minute 01.
  EXPECT_EQ(default_export_file_name("/d/a:b.brelin-deck", 60), "a_b-1970-01-01-00-01.zip");
}

TEST(AutomaticBackupIndexLine, FieldsAndRefusedTimes) {
  struct Row {
    std::string line;
    std::optional<AutomaticBackupIndexEntry> entry;
  };
  // A line holds name, time and deck key, while the entry's fields run name, key, time. Only the
  // first two tabs separate fields, so a key may itself contain a tab or be empty. The time takes
  // one optional sign and must fit in 64 bits: 9223372036854775807 parses, and one more refuses
  // the whole line instead of being clamped. Spaces, trailing letters and a sign without digits
  // are refused too.
  const std::vector<Row> rows = {
      {"a.zip\t12\t/d/x", AutomaticBackupIndexEntry{"a.zip", "/d/x", 12}},
      {"a.zip\t+12\t/d/x", AutomaticBackupIndexEntry{"a.zip", "/d/x", 12}},
      {"a.zip\t-9223372036854775808\tk\twith tab",
       AutomaticBackupIndexEntry{"a.zip", "k\twith tab", INT64_MIN}},
      {"a.zip\t9223372036854775807\t", AutomaticBackupIndexEntry{"a.zip", "", INT64_MAX}},
      {"a.zip\t9223372036854775808\tk", std::nullopt},
      {"a.zip\t12", std::nullopt},
      {"a.zip\t\tk", std::nullopt},
      {"a.zip\t-\tk", std::nullopt},
      {"a.zip\t+-1\tk", std::nullopt},
      {"a.zip\t 1\tk", std::nullopt},
      {"a.zip\t1x\tk", std::nullopt},
  };
  for (const auto& row : rows) EXPECT_EQ(parse_automatic_backup_index_line(row.line), row.entry) << row.line;
}

class FullDeckBackupsTest : public ::testing::Test {
 protected:
  std::string key() const { return canonical_path_text(deck_); }
  // The name carries a hash of the deck's key and no time stamp, so a later automatic backup of
  // the same deck lands on the same file, and equally named decks in different folders get
  // different hashes.
  std::string automatic_name() const {
    return "automatic-full-deck-" + hash_hex16(path_text_hash(key())) + "-deck.zip";
  }

  // Opens the review store at `review_db_` for this one call, which also puts the database file on
  // disk; that is why such a backup counts two files.
  Result<AutomaticBackupOutcome, FileOpError> automatic_backup(std::int64_t now) {
    auto store = open_review_store(review_db_);
    EXPECT_TRUE(store);
    return write_automatic_full_deck_backup(deck_, review_db_, *store, backups_, now);
  }

  // Must stay the first member: the initialisers below use it, and members are initialised in the
  // order they are declared.
  TempDir dir_;
  fs::path deck_ = dir_.write("decks/deck.brelin-deck", "a\n---\nb\n===\n");
  fs::path review_db_ = dir_.path() / "decks/deck.reviews.sqlite3";
  fs::path backups_ = dir_.path() / "backups";
};

TEST_F(FullDeckBackupsTest, ManualBackupsInOneMinuteGetNumberedNames) {
  // 59 and 0 fall in the same minute, so both calls want the same stamp. The first gets the plain
  // name and numbering starts at 2 for the next. The folder does not exist before the first call.
  auto first = write_manual_full_deck_backup(deck_, backups_, 59);
  auto second = write_manual_full_deck_backup(deck_, backups_, 0);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->bundle_path, backups_ / "deck-1970-01-01-00-00.zip");
  EXPECT_EQ(second->bundle_path, backups_ / "deck-1970-01-01-00-00-2.zip");
  // No review store was opened in this test, so the deck is the one file in the bundle.
  EXPECT_EQ(first->file_count, 1u);
  EXPECT_EQ(read_file_bytes(backups_ / "deck-bundle-index.txt"),
            "deck-1970-01-01-00-00.zip\t" + key() + "\ndeck-1970-01-01-00-00-2.zip\t" + key() + "\n");
}

TEST_F(FullDeckBackupsTest, UniqueNameFallsBackToTheLastNumberWhenAllAreTaken) {
  fs::create_directories(backups_);
  write_file_bytes(backups_ / "deck-1970-01-01-00-00.zip", "");
  for (int n = 2; n <= 9999; ++n)
    write_file_bytes(backups_ / ("deck-1970-01-01-00-00-" + std::to_string(n) + ".zip"), "");
  // The plain name and numbers 2 to 9999 are all taken, which leaves 10000 as the last candidate.
  EXPECT_EQ(unique_backup_file_name(deck_, backups_, 0), backups_ / "deck-1970-01-01-00-00-10000.zip");
  // Freeing one number in the middle shows that the search goes upward from the lowest number and
  // reuses a gap, rather than continuing after the highest.
  fs::remove(backups_ / "deck-1970-01-01-00-00-5000.zip");
  EXPECT_EQ(unique_backup_file_name(deck_, backups_, 0), backups_ / "deck-1970-01-01-00-00-5000.zip");
}

// An export suggested in a minute that already has a backup of the deck gets the backup's next number.
TEST_F(FullDeckBackupsTest, UnusedExportNamesAreNumberedLikeBackups) {
  EXPECT_EQ(unused_export_file_name(deck_, backups_, 0, false), "deck-1970-01-01-00-00.zip");
  ASSERT_TRUE(write_manual_full_deck_backup(deck_, backups_, 0));
  ASSERT_TRUE(write_manual_full_deck_backup(deck_, backups_, 0));
  // The two backups hold the plain name and number 2, so the export is offered 3.
  EXPECT_EQ(unused_export_file_name(deck_, backups_, 0, false), "deck-1970-01-01-00-00-3.zip");
  // Names with study history are numbered on their own: the two plain backups do not count against
  // them until a file with this very name exists.
  EXPECT_EQ(unused_export_file_name(deck_, backups_, 0, true),
            "deck-with-study-history-1970-01-01-00-00.zip");
  write_file_bytes(backups_ / "deck-with-study-history-1970-01-01-00-00.zip", "");
  EXPECT_EQ(unused_export_file_name(deck_, backups_, 0, true),
            "deck-with-study-history-1970-01-01-00-00-2.zip");
}

// Either bundle index of the file's own folder makes it a kept backup; an index that cannot be read may
// list it too.
TEST_F(FullDeckBackupsTest, ListedBundleBackupsAreNamedByEitherIndexOfTheirFolder) {
  dir_.write("backups/deck-bundle-index.txt", "manual.zip\t/d/deck\n");
  dir_.write("backups/automatic-deck-bundle-index.txt", "safety.zip\t60\t/d/deck\n");
  // The byte 0xff cannot occur in UTF-8 text, which makes this index unreadable, so any file in
  // that folder has to count as listed.
  dir_.write("elsewhere/automatic-deck-bundle-index.txt", "\xff");
  struct Row {
    fs::path file;
    bool listed;
  };
  // None of these archives exists; the answer comes from the indexes alone. The whole file name
  // must match, so `manual` without its extension is not listed, and neither is `60`, which is the
  // time field of a line. The same name in a folder without an index is not listed either.
  const std::vector<Row> rows{{backups_ / "manual.zip", true},
                              {backups_ / "safety.zip", true},
                              {backups_ / "export.zip", false},
                              {backups_ / "manual", false},
                              {backups_ / "60", false},
                              {dir_.path() / "other" / "manual.zip", false},
                              {dir_.path() / "elsewhere" / "any.zip", true}};
  for (const auto& row : rows) EXPECT_EQ(is_listed_bundle_backup(row.file), row.listed) << row.file;
}

TEST_F(FullDeckBackupsTest, IndexWithoutFinalLineBreakGetsTheNewLineGluedOn) {
  dir_.write("backups/deck-bundle-index.txt", "old.zip\t/old");
  ASSERT_TRUE(write_manual_full_deck_backup(deck_, backups_, 0));
  EXPECT_EQ(read_file_bytes(backups_ / "deck-bundle-index.txt"),
            "old.zip\t/olddeck-1970-01-01-00-00.zip\t" + key() + "\n");

  dir_.write("backups/deck-bundle-index.txt", "\xff");
  auto refused = write_manual_full_deck_backup(deck_, backups_, 0);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().text.starts_with("could not read deck bundle backup index "))
      << refused.error().text;
  // The archive is written before the index is read, so a failure at the index still leaves the
  // finished backup on disk. It has number 2 because the earlier call took the plain name.
  EXPECT_TRUE(fs::exists(backups_ / "deck-1970-01-01-00-00-2.zip"));
}

TEST_F(FullDeckBackupsTest, AutomaticBackupRunsAtMostOncePerDay) {
  auto first = automatic_backup(1000);
  ASSERT_OK(first);
  ASSERT_TRUE(std::holds_alternative<AutomaticBackupWritten>(*first));
  const auto path = backups_ / automatic_name();
  EXPECT_EQ(std::get<AutomaticBackupWritten>(*first).result.bundle_path, path);
  EXPECT_EQ(std::get<AutomaticBackupWritten>(*first).result.file_count, 2u);  // deck and review database
  EXPECT_EQ(read_file_bytes(backups_ / "automatic-deck-bundle-index.txt"),
            automatic_name() + "\t1000\t" + key() + "\n");

  // The age is 86399 seconds, one short of a day, so the call is skipped and reports the existing
  // archive.
  auto again = automatic_backup(1000 + kDay - 1);
  ASSERT_TRUE(again);
  ASSERT_TRUE(std::holds_alternative<AutomaticBackupSkipped>(*again));
  EXPECT_EQ(std::get<AutomaticBackupSkipped>(*again).recent_backup, path);

  // An age of exactly 86400 seconds is enough: the limit itself counts as due.
  auto next_day = automatic_backup(1000 + kDay);
  ASSERT_TRUE(next_day);
  EXPECT_TRUE(std::holds_alternative<AutomaticBackupWritten>(*next_day));
  // The deck's line is replaced, not added to: 1000 + 86400 gives 87400, and the old time is gone.
  EXPECT_EQ(read_file_bytes(backups_ / "automatic-deck-bundle-index.txt"),
            automatic_name() + "\t87400\t" + key() + "\n");
  EXPECT_EQ(names_in(backups_),
            (std::vector<std::string>{"automatic-deck-bundle-index.txt", automatic_name()}));
}

TEST_F(FullDeckBackupsTest, BackupDeletedByHandIsWrittenAgainAtOnce) {
  ASSERT_TRUE(automatic_backup(1000));
  fs::remove(backups_ / automatic_name());
  // Only one second has passed and the index still lists time 1000, so a recent line alone must
  // not cause a skip; the archive has to exist too.
  auto again = automatic_backup(1001);
  ASSERT_TRUE(again);
  EXPECT_TRUE(std::holds_alternative<AutomaticBackupWritten>(*again));
  EXPECT_TRUE(fs::exists(backups_ / automatic_name()));
}

TEST_F(FullDeckBackupsTest, WithoutReviewDatabaseFileTheBackupHoldsDeckAndAudio) {
  dir_.write("decks/deck/a.opus", "opus");
  // An in-memory store leaves no file at `review_db_`, so the count of 2 below is the deck and its
  // one audio file.
  auto store = open_in_memory_review_store();
  ASSERT_TRUE(store);
  auto written = write_automatic_full_deck_backup(deck_, review_db_, *store, backups_, 0);
  ASSERT_OK(written);
  EXPECT_EQ(std::get<AutomaticBackupWritten>(*written).result.file_count, 2u);
  auto plan = open_deck_bundle(backups_ / automatic_name(), dir_.path() / "elsewhere");
  ASSERT_TRUE(plan);
  EXPECT_FALSE(plan->includes_review_database);
  EXPECT_EQ(plan->audio_file_count, 1u);
}

TEST_F(FullDeckBackupsTest, IndexUpdateKeepsOtherDecksAndSortsByKey) {
  dir_.write("backups/automatic-deck-bundle-index.txt",
             "z.zip\t5\tzzz\nbroken line\nb.zip\t1\t/b\nb2.zip\t2\t/b\n");
  // The line without tabs is dropped, and of the two lines for `/b` the one with time 2 survives
  // over time 1. `new.zip` is never created: the update records the name without needing the file.
  ASSERT_TRUE(update_automatic_backup_index(deck_, backups_ / "new.zip", 7));
  // The deck's key depends on the temporary folder, so its place in the sorted index is not known
  // in advance; the map puts the expected lines in key order.
  std::map<std::string, std::string> expected_lines{
      {"/b", "b2.zip\t2\t/b\n"}, {key(), "new.zip\t7\t" + key() + "\n"}, {"zzz", "z.zip\t5\tzzz\n"}};
  std::string expected;
  for (const auto& [k, line] : expected_lines) expected += line;
  EXPECT_EQ(read_file_bytes(backups_ / "automatic-deck-bundle-index.txt"), expected);
}

// Without an index nothing tells which archives are current, so even a file with an automatic name
// stays.
TEST_F(FullDeckBackupsTest, PruneWithoutIndexTouchesNothing) {
  dir_.write("backups/automatic-full-deck-0000000000000000-x.zip", "");
  auto counts = prune_automatic_full_deck_backups(backups_);
  ASSERT_TRUE(counts);
  EXPECT_EQ(counts->removed, 0u);
  EXPECT_EQ(counts->kept, 0u);
  EXPECT_EQ(names_in(backups_), std::vector<std::string>{"automatic-full-deck-0000000000000000-x.zip"});
}

TEST_F(FullDeckBackupsTest, PruneKeepsTheNewestNamedBackupPerDeck) {
  const std::string stray = "automatic-full-deck-1111111111111111-stray.zip";
  for (const auto* name :
       {"automatic-full-deck-aaaaaaaaaaaaaaaa-old.zip", "automatic-full-deck-bbbbbbbbbbbbbbbb-new.zip",
        "deck-1970-01-01-00-00.zip", "000001-deck.brelin-deck", "automatic-full-deck-.zip",
        "review-db-0000000000000000-deck.reviews.sqlite3"}) {
    dir_.write(fs::path("backups") / name, "");
  }
  dir_.write(fs::path("backups") / stray, "");
  // For `/deck`, time 20 beats time 10. The line with time 40 is newer still but leads out of the
  // folder, so it must not win, or the good backup would be deleted. `gone.zip` has no file, so
  // its line is dropped.
  dir_.write("backups/automatic-deck-bundle-index.txt",
             "automatic-full-deck-aaaaaaaaaaaaaaaa-old.zip\t10\t/deck\n"
             "automatic-full-deck-bbbbbbbbbbbbbbbb-new.zip\t20\t/deck\n"
             "gone.zip\t30\t/other\n"
             "deck-1970-01-01-00-00.zip\t5\t/restored\n"
             "../escape.zip\t40\t/deck\n");
  auto counts = prune_automatic_full_deck_backups(backups_);
  ASSERT_OK(counts);
  // The superseded `old` archive, the stray one and `automatic-full-deck-.zip`, which no line
  // names. The numbered deck and the review database are unlisted as well, but lack the automatic
  // prefix and stay.
  EXPECT_EQ(counts->removed, 3u);
  // One for `/deck` and one for `/restored`, whose archive has a manual backup's name but is
  // listed here.
  EXPECT_EQ(counts->kept, 2u);
  EXPECT_EQ(
      names_in(backups_),
      (std::vector<std::string>{"000001-deck.brelin-deck", "automatic-deck-bundle-index.txt",
                                "automatic-full-deck-bbbbbbbbbbbbbbbb-new.zip", "deck-1970-01-01-00-00.zip",
                                "review-db-0000000000000000-deck.reviews.sqlite3"}));
  EXPECT_EQ(read_file_bytes(backups_ / "automatic-deck-bundle-index.txt"),
            "automatic-full-deck-bbbbbbbbbbbbbbbb-new.zip\t20\t/deck\n"
            "deck-1970-01-01-00-00.zip\t5\t/restored\n");
}

TEST_F(FullDeckBackupsTest, PruneNeverDeletesAFileAKeptLineNames) {
  dir_.write("backups/automatic-full-deck-1111111111111111-a.zip", "");
  dir_.write("backups/automatic-full-deck-2222222222222222-b.zip", "");
  // The first archive loses to the second for `/x`, 1 against 2, yet is the current one for `/y`.
  // Deletion must therefore look at the kept lines of all decks, not only at the deck whose line
  // was dropped.
  dir_.write("backups/automatic-deck-bundle-index.txt",
             "automatic-full-deck-1111111111111111-a.zip\t1\t/x\n"
             "automatic-full-deck-2222222222222222-b.zip\t2\t/x\n"
             "automatic-full-deck-1111111111111111-a.zip\t3\t/y\n");
  auto counts = prune_automatic_full_deck_backups(backups_);
  ASSERT_OK(counts);
  EXPECT_EQ(counts->removed, 0u);
  EXPECT_EQ(counts->kept, 2u);
  EXPECT_TRUE(fs::exists(backups_ / "automatic-full-deck-1111111111111111-a.zip"));
}

TEST_F(FullDeckBackupsTest, DeckKeyWithALineBreakLeavesTheIndexesAsTheyWere) {
  // The line break sits in the folder name and so becomes part of the deck's key. Written to an
  // index, it would split one entry over two lines.
  auto deck = dir_.write("two\nlines/deck.brelin-deck", "a\n---\nb\n===\n");
  dir_.write("backups/deck-bundle-index.txt", "old.zip\t/old\n");
  auto written = write_manual_full_deck_backup(deck, backups_, 0);
  ASSERT_OK(written);
  EXPECT_TRUE(fs::exists(written->bundle_path));
  EXPECT_EQ(read_file_bytes(backups_ / "deck-bundle-index.txt"), "old.zip\t/old\n");
  ASSERT_TRUE(update_automatic_backup_index(deck, written->bundle_path, 5));
  // The update succeeds but writes no line for this deck; as there was no automatic index before,
  // the result is an empty file.
  EXPECT_EQ(read_file_bytes(backups_ / "automatic-deck-bundle-index.txt"), "");
}

TEST_F(FullDeckBackupsTest, PruneStopsAtAFileItCannotDeleteAndKeepsTheIndex) {
  dir_.write("backups/automatic-full-deck-1111111111111111-a.zip", "");
  dir_.write("backups/automatic-full-deck-2222222222222222-b.zip", "");
  // Lists the second archive only, so the first is the one file that pruning tries to remove, and
  // the one whose removal fails.
  const std::string index = "automatic-full-deck-2222222222222222-b.zip\t1\t/b\n";
  dir_.write("backups/automatic-deck-bundle-index.txt", index);
  FailingFileSystem failing;
  failing.fail_at(FsCall::RemoveFile, 1,
                  IoError{IoErrorKind::PermissionDenied, "Permission denied (os error 13)"});
  auto counts = prune_automatic_full_deck_backups(backups_, failing);
  ASSERT_FALSE(counts);
  EXPECT_EQ(counts.error().text, "could not remove obsolete automatic full-deck backup file " +
                                     (backups_ / "automatic-full-deck-1111111111111111-a.zip").string() +
                                     ": Permission denied (os error 13)");
  EXPECT_EQ(read_file_bytes(backups_ / "automatic-deck-bundle-index.txt"), index);
}

}  // namespace
}  // namespace brelin
