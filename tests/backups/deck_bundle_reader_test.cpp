/*
 * Exercises opening and restoring deck bundles from end to end. An archive comes either from the
 * program's own writer or from a generated Python script, which can produce names and sizes the
 * writer would not. open_deck_bundle turns it into a plan checked against a target folder, and
 * restore_deck_bundle carries that plan out, through a staging folder and, where a deck is
 * replaced, a safety backup. The tests then compare error texts, folder listings and file bytes.
 * The plan must be made before the restore and describes the target folder as it was at that
 * moment, so tests that change the folder open the bundle again.
 */
#include <gtest/gtest.h>

#include "backups/backup_keys.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backups/deck_bundle.h"
#include "backups/threaded_deflate.h"
#include "engine/review_store.h"
#include "test_support/expect_ok.h"
#include "test_support/failing_file_system.h"
#include "test_support/temp_dir.h"

namespace brelin {
namespace {

namespace fs = std::filesystem;
using test::FailingFileSystem;
using test::folder_listing;
using test::FsCall;
using test::read_file_bytes;
using test::TempDir;
using test::write_file_bytes;

// Two cards: "---" parts the two sides and "===" ends a card, which is why plans made from this
// text count 2 cards. It is 37 bytes long.
constexpr const char* kDeckText = "hola\n---\nhello\n===\nadios\n---\nbye\n===\n";

// One entry of a hand-made archive. In names, "@@" becomes the invalid UTF-8 pair C3 28 after writing.
struct ZipItem {
  std::string name;
  // The defaults let a test row give a name alone when only the name matters.
  std::string data = "";
  // Unix file type and permissions in octal: 0100644 is a regular file, 040755 a folder, 0120777 a
  // symbolic link.
  unsigned mode = 0100644;
  // A stored entry keeps its data uncompressed, so a test can find the bytes in the finished
  // archive and change them.
  bool stored = false;
};

// Writes each byte as a hex escape, so quotes, backslashes, newlines and non-ASCII bytes cannot
// break the generated program: "a\n" becomes b'\x61\x0a'.
std::string python_bytes(std::string_view bytes) {
  std::string literal = "b'";
  char hex[8];
  // The unsigned type matters: a negative char would be widened with its sign, and C3 would print
  // as ffffffc3 instead of c3.
  for (unsigned char c : bytes) {
    std::snprintf(hex, sizeof hex, "\\x%02x", c);
    literal += hex;
  }
  return literal + "'";
}

// One archive to write. Items keep their order in the archive, and nothing here stops two of them
// from clashing.
struct ZipSpec {
  fs::path path;
  std::vector<ZipItem> items;
};

// Writes archives with Python's zipfile, which stores whatever names it is given; one interpreter for all.
// "@@" in a name becomes a byte sequence that is not UTF-8 and "^^" a NUL byte, which zipfile cuts off.
void make_zips(const std::vector<ZipSpec>& archives) {
  // The first archive's path names the script below, so the list must not be empty. A failed
  // ASSERT leaves only this helper; the calling test carries on.
  ASSERT_FALSE(archives.empty());
  std::string program = "import zipfile, warnings\nwarnings.simplefilter('ignore')\n";
  for (const auto& archive : archives) {
    const auto path = python_bytes(archive.path.string());
    program += "z = zipfile.ZipFile(" + path + ".decode(), 'w')\n";
    for (const auto& item : archive.items) {
      program += "i = zipfile.ZipInfo(" + python_bytes(item.name) + ".decode('utf-8'))\n";
      // The Unix mode lives in the upper 16 bits of the external attributes. It is written in
      // decimal, so 0100644 appears as 33188 << 16.
      program += "i.external_attr = " + std::to_string(item.mode) + " << 16\n";
      program +=
          std::string("i.compress_type = zipfile.") + (item.stored ? "ZIP_STORED" : "ZIP_DEFLATED") + "\n";
      program += "z.writestr(i, " + python_bytes(item.data) + ")\n";
    }
    // The archive is patched only after close() has written the central directory, so the name
    // changes there and in the local header alike. Both replacements put two bytes in the place of
    // two, which keeps the recorded offsets and lengths right.
    program += "z.close()\nraw = open(" + path + ".decode(), 'rb').read().replace(b'@@', b'\\xc3\\x28')";
    program += ".replace(b'^^', b'\\x00^')\n";
    program += "open(" + path + ".decode(), 'wb').write(raw)\n";
  }
  auto script = archives.front().path.string() + ".py";
  // The program goes into a file because the archives' data is spelled out in it at four
  // characters a byte, more than a command line may hold.
  write_file_bytes(script, program);
  std::string command = "python3 '" + script + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << program;
}

void make_zip(const fs::path& path, const std::vector<ZipItem>& items) { make_zips({ZipSpec{path, items}}); }

// Googletest builds a new fixture for each test, so each one starts with its own temporary folder.
class DeckBundleReaderTest : public ::testing::Test {
 protected:
  // A bundle of "source/old.brelin-deck" with two audio files and, when asked, its review database.
  fs::path source_bundle(bool with_history) {
    auto deck = dir_.write("source/old.brelin-deck", kDeckText);
    dir_.write("source/old/a.opus", "opus bytes");
    dir_.write("source/old/voices/b.wav", "wav bytes");
    auto bundle = dir_.path() / "old.zip";
    if (!with_history) {
      // EXPECT is used here because ASSERT returns without a value and cannot compile in a
      // function that returns a path.
      EXPECT_TRUE(write_deck_bundle(deck, bundle, std::nullopt));
      return bundle;
    }
    // The database lies beside the deck and shares its stem, "old".
    auto review_db = dir_.path() / "source/old.reviews.sqlite3";
    // Opening a path that does not exist yet creates the database. The store stays open while the
    // bundle is written, so the snapshot is taken from a database in use.
    auto store = open_review_store(review_db);
    EXPECT_TRUE(store);
    auto written = write_deck_bundle_with_review_snapshot(deck, review_db, *store, bundle);
    EXPECT_OK(written);
    return bundle;
  }

  // Errors of both steps come back through the same result, so a test tells a refused bundle from
  // a failed restore by the error's text. The 0 is the time of the restore, which makes the name
  // of a safety backup predictable: "-1970-01-01-00-00.zip".
  Result<RestoreOutcome, FileOpError> open_and_restore(const fs::path& bundle) {
    auto plan = open_deck_bundle(bundle, decks_);
    if (!plan) return fail(std::move(plan).error());
    return restore_deck_bundle(bundle, decks_, backups_, 0, *plan);
  }

  // Must stay the first member: the two paths below are built from it, and members are initialised
  // in the order of their declaration.
  TempDir dir_;
  // Only a path. Neither this folder nor the backup folder is created here, so a test can take its
  // absence as proof that nothing was written.
  fs::path decks_ = dir_.path() / "decks";
  fs::path backups_ = dir_.path() / "backups";
};

TEST_F(DeckBundleReaderTest, PlanCountsAndRestoresIntoAnEmptyFolder) {
  auto bundle = source_bundle(true);
  auto plan = open_deck_bundle(bundle, decks_);
  ASSERT_OK(plan);
  EXPECT_EQ(plan->deck_file_name, "old.brelin-deck");
  EXPECT_EQ(plan->target_deck_path, decks_ / "old.brelin-deck");
  EXPECT_EQ(plan->card_count, 2u);
  // The deck, the review database, a.opus and voices/b.wav. The voices folder is an entry too, so
  // the list below has 5 entries for 4 files.
  EXPECT_EQ(plan->file_count, 4u);
  EXPECT_EQ(plan->audio_file_count, 2u);
  EXPECT_TRUE(plan->includes_review_database);
  EXPECT_EQ(plan->deck_uuid, std::nullopt);
  EXPECT_TRUE(plan->existing_targets.empty());
  ASSERT_EQ(plan->entries.size(), 5u);
  // The order is deck, database, old/a.opus, old/voices, old/voices/b.wav, which puts the folder
  // at index 3.
  EXPECT_TRUE(plan->entries[3].is_directory);
  EXPECT_EQ(plan->entries[3].source_path, fs::path("old/voices"));
  // Opening only plans: the target folder must not appear before the restore.
  EXPECT_FALSE(fs::exists(decks_));

  auto outcome = restore_deck_bundle(bundle, decks_, backups_, 0, *plan);
  ASSERT_OK(outcome);
  // Nothing was replaced, so there is nothing to back up, and the backup folder is not created
  // either.
  EXPECT_FALSE(outcome->safety_backup_path);
  EXPECT_EQ(outcome->plan.file_count, 4u);
  // The listing is complete, so it also shows that no staging folder was left behind.
  EXPECT_EQ(folder_listing(decks_),
            (std::vector<std::string>{"old", "old.brelin-deck", "old.reviews.sqlite3", "old/a.opus",
                                      "old/voices", "old/voices/b.wav"}));
  EXPECT_EQ(read_file_bytes(decks_ / "old.brelin-deck"), kDeckText);
  EXPECT_EQ(read_file_bytes(decks_ / "old/voices/b.wav"), "wav bytes");
  EXPECT_TRUE(open_review_store(decks_ / "old.reviews.sqlite3"));
  EXPECT_FALSE(fs::exists(backups_));
}

TEST_F(DeckBundleReaderTest, RestoreOverAnExistingDeckBacksItUpFirst) {
  auto bundle = source_bundle(true);
  // The first restore puts the deck in place that the second one, further down, has to replace.
  ASSERT_TRUE(open_and_restore(bundle));
  write_file_bytes(decks_ / "old.brelin-deck", "changed\n---\nlocally\n===\n");
  write_file_bytes(decks_ / "old/extra.wav", "not in the bundle");

  auto plan = open_deck_bundle(bundle, decks_);
  ASSERT_TRUE(plan);
  // The sidecar files come first, then the deck, then the database, unlike the order of the
  // entries. The folder old/voices exists as well but is not listed, as only files would be
  // overwritten.
  EXPECT_EQ(plan->existing_targets,
            (std::vector<fs::path>{decks_ / "old/a.opus", decks_ / "old/voices/b.wav",
                                   decks_ / "old.brelin-deck", decks_ / "old.reviews.sqlite3"}));
  auto outcome = restore_deck_bundle(bundle, decks_, backups_, 0, *plan);
  ASSERT_OK(outcome);
  ASSERT_TRUE(outcome->safety_backup_path);
  EXPECT_EQ(*outcome->safety_backup_path, backups_ / "old-1970-01-01-00-00.zip");
  EXPECT_EQ(read_file_bytes(decks_ / "old.brelin-deck"), kDeckText);
  // A restore lays the bundle over the sidecar folder without emptying it, so a file the bundle
  // does not know stays.
  EXPECT_EQ(read_file_bytes(decks_ / "old/extra.wav"), "not in the bundle");

  // The backup holds the replaced deck with its study history and is recorded in both indexes.
  auto backup_plan = open_deck_bundle(*outcome->safety_backup_path, dir_.path() / "elsewhere");
  ASSERT_OK(backup_plan);
  EXPECT_TRUE(backup_plan->includes_review_database);
  // The four files of the bundle plus extra.wav, which shows that the backup was taken from the
  // folder and not copied from the bundle.
  EXPECT_EQ(backup_plan->file_count, 5u);
  const auto key = canonical_path_text(decks_ / "old.brelin-deck");
  // A line holds the backup's file name, a tab and the canonical path of the deck. The automatic
  // index has one more field between them, here 0, the same value as the time given to the
  // restore.
  EXPECT_EQ(read_file_bytes(backups_ / "deck-bundle-index.txt"), "old-1970-01-01-00-00.zip\t" + key + "\n");
  EXPECT_EQ(read_file_bytes(backups_ / "automatic-deck-bundle-index.txt"),
            "old-1970-01-01-00-00.zip\t0\t" + key + "\n");
}

// Opus audio is stored in the safety backup as it is and the review database deflated in pieces on several
// threads; a restore of the backup gives back every file whole.
TEST_F(DeckBundleReaderTest, TheSafetyBackupRestoresTheReplacedDeckWhole) {
  auto bundle = source_bundle(true);
  ASSERT_TRUE(open_and_restore(bundle));
  write_file_bytes(decks_ / "old.brelin-deck", "changed\n---\nlocally\n===\n");
  // 70,012 bytes, different from the bundle's "opus bytes", so the comparison at the end can only
  // succeed with data from the backup.
  write_file_bytes(decks_ / "old/a.opus", std::string(70000, 'O') + "changed opus");
  write_file_bytes(decks_ / "old/voices/b.wav", "changed wav");
  // Declared outside the block so that the rows outlive the store, which closes at the end of the
  // block, before the folder is read and restored over.
  std::vector<ReviewEvent> replaced_history;
  {
    auto store = open_review_store(decks_ / "old.reviews.sqlite3");
    ASSERT_OK(store);
    ASSERT_OK(record_review(*store, "card:7", PromptGuess::ProbablyKnow, RecallFeedback::Hard, 1000));
    // Enough answers for a database of several pieces.
    ASSERT_OK(store->db().execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
        "INSERT INTO review_events (datum_key, reviewed_at_unix_seconds, prompt_guess, recall_feedback) "
        "SELECT 'card:7', 2000 + i * 7, i % 4 + 1, i % 4 + 1 FROM n"));
    // The table now holds 40,001 answers for this card: the one at 1000 and those for i from 1 to
    // 40,000, at 2007 up to 282,000. The guess and the feedback both run through 1 to 4.
    replaced_history = *load_review_history(*store, "card:7");
  }
  // Taken after the local changes and before the second restore, this is the state the safety
  // backup has to give back.
  auto replaced = test::folder_contents(decks_);
  replaced.erase("old.reviews.sqlite3");  // a snapshot holds the same rows in other bytes

  auto outcome = open_and_restore(bundle);
  ASSERT_OK(outcome);
  ASSERT_TRUE(outcome->safety_backup_path);
  // A folder that does not exist yet, so that restoring the backup replaces nothing and needs no
  // backup of its own.
  const fs::path back = dir_.path() / "back";
  auto plan = open_deck_bundle(*outcome->safety_backup_path, back);
  ASSERT_OK(plan);
  ASSERT_OK(restore_deck_bundle(*outcome->safety_backup_path, back, backups_, 0, *plan));
  auto restored = test::folder_contents(back);
  // The erase does two things: it proves that the database came back, and it makes the two maps
  // comparable byte for byte.
  EXPECT_EQ(restored.erase("old.reviews.sqlite3"), 1u);
  EXPECT_EQ(restored, replaced);
  // Guards the test itself: a database no larger than one piece would not show that several pieces
  // are joined correctly.
  ASSERT_GT(fs::file_size(back / "old.reviews.sqlite3"), kDeflatePieceBytes);
  auto restored_store = open_review_store(back / "old.reviews.sqlite3");
  ASSERT_OK(restored_store);
  EXPECT_EQ(*load_review_history(*restored_store, "card:7"), replaced_history);
}

TEST_F(DeckBundleReaderTest, ExistingFilesWithoutADeckToBackUpAreNotOverwritten) {
  auto bundle = source_bundle(false);
  // An audio file at a target path, but no deck beside it. The safety backup is a bundle and needs
  // a deck, so this file could not be saved first.
  dir_.write("decks/old/a.opus", "mine");
  auto restored = open_and_restore(bundle);
  ASSERT_FALSE(restored);
  EXPECT_EQ(restored.error().kind, IoErrorKind::AlreadyExists);
  EXPECT_EQ(restored.error().text,
            "restore would overwrite existing files, but no target deck file exists to back up");
  // The refusal leaves neither a deck nor a staging folder behind.
  EXPECT_EQ(folder_listing(decks_), (std::vector<std::string>{"old", "old/a.opus"}));
  EXPECT_EQ(read_file_bytes(decks_ / "old/a.opus"), "mine");

  // An empty sidecar folder holds nothing that could be lost.
  fs::remove(decks_ / "old/a.opus");
  ASSERT_TRUE(open_and_restore(bundle));
}

TEST_F(DeckBundleReaderTest, BundleWithoutHistoryKeepsTheTargetsReviewDatabase) {
  auto bundle = source_bundle(false);
  dir_.write("decks/old.brelin-deck", "x\n---\ny\n===\n");
  auto existing_db = dir_.path() / "decks/old.reviews.sqlite3";
  // The store is a temporary that closes at the end of this statement, so the file is complete and
  // at rest when its bytes are read next.
  ASSERT_TRUE(open_review_store(existing_db));
  const auto before = read_file_bytes(existing_db);
  auto outcome = open_and_restore(bundle);
  ASSERT_OK(outcome);
  EXPECT_FALSE(outcome->plan.includes_review_database);
  // The deck and two audio files; the bundle carries no database.
  EXPECT_EQ(outcome->plan.file_count, 3u);
  // The same bytes show that the target's history was neither replaced nor written to, although
  // the deck beside it was.
  EXPECT_EQ(read_file_bytes(existing_db), before);
  EXPECT_TRUE(outcome->safety_backup_path);
}

TEST_F(DeckBundleReaderTest, BundlesThatBreakTheRulesAreRefusedWithTheirReason) {
  struct Row {
    // Also serves as the archive's file name, so labels must differ from one another.
    std::string label;
    std::vector<ZipItem> items;
    std::string text;
  };
  // Put in front of the faulty entry, so that a row is refused for that entry and not for a
  // missing deck.
  const ZipItem deck{"deck.brelin-deck", kDeckText};
  // A lone name in braces is an empty regular file; a second string is its data, as in the last
  // row. After patching, "@@" is C3 28: C3 cannot begin that pair and is shown as the replacement
  // character, while 28 stays as "(". In "deck/../../a.wav" the depth goes 1, 0, -1, and the step
  // below 0 is what makes it climb out.
  const std::vector<Row> rows = {
      {"backslash", {deck, {"deck\\a.wav"}}, "archive entry uses a backslash path separator: deck\\a.wav"},
      {"climbs out", {deck, {"deck/../../a.wav"}}, "archive entry has an unsafe path: deck/../../a.wav"},
      {"absolute", {deck, {"/etc/a.wav"}}, "archive entry has an unsafe path: /etc/a.wav"},
      {"drive", {deck, {"C:/a.wav"}}, "archive entry has an unsafe path: C:/a.wav"},
      {"dot", {deck, {"deck/./a.wav"}}, "archive entry has an unsafe path: deck/./a.wav"},
      // Climbing out is decided on the whole name, before any single component is looked at.
      {"climbs past a bad name",
       {deck, {"deck/a:b/../../../a.wav"}},
       "archive entry has an unsafe path: deck/a:b/../../../a.wav"},
      {"colon",
       {deck, {"deck/a:b.wav"}},
       "archive entry contains an unsupported path component: deck/a:b.wav"},
      {"question",
       {deck, {"deck/a?.wav"}},
       "archive entry contains an unsupported path component: deck/a?.wav"},
      {"tab",
       {deck, {"deck/a\tb.wav"}},
       "archive entry contains an unsupported path component: deck/a\\x09b.wav"},
      {"c1 control",
       {deck, {"deck/a\xc2\x85.wav"}},
       "archive entry contains an unsupported path component: deck/a\\u0085.wav"},
      // Control bytes are shown escaped, so that a NUL cannot cut the message short.
      {"nul", {deck, {"deck/m^^.wav"}}, "archive entry has an unsafe path: deck/m\\x00^.wav"},
      {"not utf-8", {deck, {"deck/@@.wav"}}, "archive entry is not valid Unicode: deck/\xef\xbf\xbd(.wav"},
      {"file and folder", {deck, {"deck/b.wav"}, {"deck/b.wav/"}}, "duplicate archive entry: deck/b.wav"},
      {"doubled slash", {deck, {"deck/b.wav"}, {"deck//b.wav"}}, "duplicate archive entry: deck/b.wav"},
      {"two decks",
       {{"x.brelin-deck", kDeckText}, {"X.BRELIN-DECK", kDeckText}},
       "the bundle contains more than one root deck file"},
      {"no deck", {{"deck/a.wav"}}, "the bundle does not contain a root .brelin-deck file"},
      {"other extension", {{"deck.txt", kDeckText}}, "the bundle does not contain a root .brelin-deck file"},
      {"deck folder", {{"deck.brelin-deck/"}}, "the deck entry is a directory"},
      {"review folder", {deck, {"deck.reviews.sqlite3/"}}, "the review database entry is a directory"},
      {"root file", {deck, {"notes.txt"}}, "unexpected archive entry: notes.txt"},
      {"other folder", {deck, {"other/a.wav"}}, "unexpected archive entry: other/a.wav"},
      {"sidecar file", {deck, {"deck", "x"}}, "sidecar root must be a directory: deck"},
  };
  std::vector<ZipSpec> archives;
  // The archives are written in one go before the first check, because starting Python for each
  // row would be slow.
  for (const auto& row : rows) archives.push_back(ZipSpec{dir_.path() / (row.label + ".zip"), row.items});
  make_zips(archives);
  for (const auto& row : rows) {
    auto bundle = dir_.path() / (row.label + ".zip");
    auto plan = open_deck_bundle(bundle, decks_);
    ASSERT_FALSE(plan) << row.label;
    // Broken rules are reported as InvalidData, whereas an archive that the ZIP library cannot
    // read gives Other.
    EXPECT_EQ(plan.error().kind, IoErrorKind::InvalidData) << row.label;
    EXPECT_EQ(plan.error().text, row.text) << row.label;
  }
  // None of the refused bundles may have created the target folder.
  EXPECT_FALSE(fs::exists(decks_));
}

// Other archivers store the sidecar folder itself; it is accepted and counted as nothing.
TEST_F(DeckBundleReaderTest, SidecarFolderEntryIsAcceptedAndNotCounted) {
  auto bundle = dir_.path() / "folder.zip";
  // The trailing slash marks the folder entry; it has no data and a folder's mode.
  make_zip(bundle, {{"deck.brelin-deck", kDeckText}, {"deck/", "", 040755, true}});
  auto plan = open_deck_bundle(bundle, decks_);
  ASSERT_OK(plan);
  EXPECT_EQ(plan->file_count, 1u);
  EXPECT_EQ(plan->audio_file_count, 0u);
  ASSERT_TRUE(restore_deck_bundle(bundle, decks_, backups_, 0, *plan));
  // Though not counted, the folder is still created, empty.
  EXPECT_EQ(folder_listing(decks_), (std::vector<std::string>{"deck", "deck.brelin-deck"}));
}

TEST_F(DeckBundleReaderTest, ArchivesTheLibraryCannotReadAreRefused) {
  auto not_zip = dir_.write("not.zip", "plain text, not an archive");
  auto truncated = dir_.path() / "truncated.zip";
  auto whole = read_file_bytes(source_bundle(false));
  // A ZIP file ends with a record of at least 22 bytes that points to the central directory.
  // Cutting 30 bytes removes that record, without which a reader cannot find the entries.
  write_file_bytes(truncated, whole.substr(0, whole.size() - 30));
  for (const auto& bundle : {not_zip, truncated}) {
    auto plan = open_deck_bundle(bundle, decks_);
    ASSERT_FALSE(plan);
    EXPECT_EQ(plan.error().kind, IoErrorKind::Other);
    EXPECT_TRUE(plan.error().text.starts_with("could not read deck bundle " + bundle.string() + ": "))
        << plan.error().text;
  }
  auto missing = open_deck_bundle(dir_.path() / "missing.zip", decks_);
  ASSERT_FALSE(missing);
  // A missing file differs from a damaged one in both its kind and its text: "could not open"
  // instead of "could not read".
  EXPECT_EQ(missing.error().kind, IoErrorKind::NotFound);
  EXPECT_TRUE(missing.error().text.starts_with("could not open deck bundle "));

  // The archive itself is sound here. Opening also parses the deck's text, so a deck without card
  // separators already fails at that step.
  make_zip(dir_.path() / "bad-deck.zip", {{"deck.brelin-deck", "no separator here\n"}});
  auto bad_deck = open_deck_bundle(dir_.path() / "bad-deck.zip", decks_);
  ASSERT_FALSE(bad_deck);
  EXPECT_TRUE(bad_deck.error().text.starts_with("could not read the deck file: ")) << bad_deck.error().text;
}

TEST_F(DeckBundleReaderTest, DamagedSidecarDataStopsTheRestoreBeforeAnythingChanges) {
  dir_.write("decks/deck.brelin-deck", "x\n---\ny\n===\n");
  auto bundle = dir_.path() / "crc.zip";
  // Stored, not deflated, so that the marker text can be found in the file.
  make_zip(bundle, {{"deck.brelin-deck", kDeckText}, {"deck/a.wav", "CRCDATA1", 0100644, true}});
  auto raw = read_file_bytes(bundle);
  // The replacement has the same length, so sizes and offsets still agree and only the recorded
  // checksum is wrong. The plan therefore succeeds, and the damage shows when the entry is
  // extracted.
  raw.replace(raw.find("CRCDATA1"), 8, "CRCDATA2");
  write_file_bytes(bundle, raw);

  auto restored = open_and_restore(bundle);
  ASSERT_FALSE(restored);
  EXPECT_TRUE(restored.error().text.starts_with("could not write restore staging file "))
      << restored.error().text;
  EXPECT_EQ(folder_listing(decks_), std::vector<std::string>{"deck.brelin-deck"});
  EXPECT_EQ(read_file_bytes(decks_ / "deck.brelin-deck"), "x\n---\ny\n===\n");
  // A deck was there to back up, so the missing folder proves that extraction comes before the
  // safety backup.
  EXPECT_FALSE(fs::exists(backups_));
}

TEST_F(DeckBundleReaderTest, DataBeyondTheDeclaredSizeIsRefused) {
  auto bundle = dir_.path() / "oversized.zip";
  make_zip(bundle, {{"deck.brelin-deck", kDeckText}, {"deck/a.wav", std::string(100000, 'A')}});
  // Declare 10 bytes for the audio entry in its local header and in the central directory.
  auto raw = read_file_bytes(bundle);
  // Sizes are four bytes, lowest first, so 0A 00 00 00 is 10. The explicit length 4 is needed
  // because the literal contains NUL bytes, at which a plain C string would end.
  auto patch_size = [&raw](std::size_t header, std::size_t offset) {
    raw.replace(header + offset, 4, "\x0a\0\0\0", 4);
  };
  // The inner search finds the deck's local header; searching again from 4 bytes further on gives
  // the audio entry's. The next line does the same with the signature of the central directory.
  auto local = raw.find("PK\x03\x04", raw.find("PK\x03\x04") + 4);
  auto central = raw.find("PK\x01\x02", raw.find("PK\x01\x02") + 4);
  ASSERT_NE(local, std::string::npos);
  ASSERT_NE(central, std::string::npos);
  // The uncompressed size lies at byte 22 of a local header and at byte 24 of a central one. Both
  // are changed so that they agree with each other and only the data contradicts them.
  patch_size(local, 22);
  patch_size(central, 24);
  write_file_bytes(bundle, raw);

  auto restored = open_and_restore(bundle);
  ASSERT_FALSE(restored);
  EXPECT_TRUE(restored.error().text.starts_with("could not write restore staging file "))
      << restored.error().text;
  EXPECT_TRUE(restored.error().text.ends_with(": entry data is larger than its declared size"))
      << restored.error().text;
  // The deck entry is intact and comes first, yet it must not be installed when a later entry
  // fails.
  EXPECT_FALSE(fs::exists(decks_ / "deck"));
  EXPECT_FALSE(fs::exists(decks_ / "deck.brelin-deck"));
}

TEST_F(DeckBundleReaderTest, StagingFolderThatCannotBeRemovedIsReportedOnlyAfterAFailure) {
  auto good = source_bundle(false);
  auto damaged = dir_.path() / "damaged.zip";
  make_zip(damaged, {{"deck.brelin-deck", kDeckText}, {"deck/a.wav", "CRCDATA1", 0100644, true}});
  auto raw = read_file_bytes(damaged);
  raw.replace(raw.find("CRCDATA1"), 8, "CRCDATA2");
  write_file_bytes(damaged, raw);
  const IoError busy{IoErrorKind::Other, "Device or resource busy (os error 16)"};

  // The same removal failure meets a restore that fails and one that succeeds; only the first may
  // report it.
  for (const auto& bundle : {damaged, good}) {
    auto plan = open_deck_bundle(bundle, decks_);
    ASSERT_TRUE(plan);
    // A new object for each pass, so that its count of calls starts again and the first removal is
    // the one that fails.
    FailingFileSystem failing;
    failing.fail_at(FsCall::RemoveTree, 1, busy);
    auto restored = restore_deck_bundle(bundle, decks_, backups_, 0, *plan, failing);
    if (bundle == good) {
      // The files are already in place by then, so a leftover staging folder does not turn the
      // success into an error.
      EXPECT_OK(restored);
      continue;
    }
    ASSERT_FALSE(restored);
    // The staging folder lies inside the target folder, and its name contains the process id.
    const std::string staging =
        (decks_ / (".brelin-restore-" + std::to_string(::getpid()) + "-0.tmp")).string();
    EXPECT_TRUE(restored.error().text.starts_with("could not write restore staging file "))
        << restored.error().text;
    // The original failure still leads the message; the failed cleanup is appended with the
    // folder's path so that the user can delete it.
    EXPECT_TRUE(
        restored.error().text.ends_with("; additionally, Brelin could not remove the temporary restore "
                                        "directory " +
                                        staging + ": " + busy.text))
        << restored.error().text;
    // The injected failure left the folder on disk; it is removed here so that the next pass
    // starts without it.
    fs::remove_all(staging);
  }
}

TEST_F(DeckBundleReaderTest, StagedFilesThatCannotBeMadeDurableStopTheRestoreBeforeItsJournal) {
  dir_.write("decks/old.brelin-deck", "x\n---\ny\n===\n");
  auto bundle = source_bundle(false);
  auto plan = open_deck_bundle(bundle, decks_);
  ASSERT_OK(plan);
  FailingFileSystem failing;
  // The first request to flush the file system fails, after the files were staged.
  failing.fail_at(FsCall::SyncFileSystem, 1, IoError{IoErrorKind::Other, "Input/output error"});
  auto restored = restore_deck_bundle(bundle, decks_, backups_, 0, *plan, failing);
  ASSERT_FALSE(restored);
  const fs::path staging = decks_ / (".brelin-restore-" + std::to_string(::getpid()) + "-0.tmp");
  EXPECT_EQ(restored.error().text,
            "could not flush restore staging directory " + staging.string() + ": Input/output error");
  // The staging folder is removed again and the old deck is still the only item.
  EXPECT_EQ(folder_listing(decks_), std::vector<std::string>{"old.brelin-deck"});
  EXPECT_EQ(read_file_bytes(decks_ / "old.brelin-deck"), "x\n---\ny\n===\n");
}

TEST_F(DeckBundleReaderTest, LinkEntriesArriveAsPlainFiles) {
  auto bundle = dir_.path() / "link.zip";
  // Archives describe a link by its mode and keep the link's target as the entry's data.
  make_zip(bundle, {{"deck.brelin-deck", kDeckText}, {"deck/a.wav", "/etc/passwd", 0120777}});
  ASSERT_TRUE(open_and_restore(bundle));
  EXPECT_FALSE(fs::is_symlink(decks_ / "deck/a.wav"));
  // The mode is not honoured: the file contains the 11 characters of the target's name, and no
  // link is made that could lead out of the folder.
  EXPECT_EQ(read_file_bytes(decks_ / "deck/a.wav"), "/etc/passwd");
}

TEST_F(DeckBundleReaderTest, UnusableReviewDatabaseStopsTheRestoreBeforeTheSafetyBackup) {
  dir_.write("decks/deck.brelin-deck", "x\n---\ny\n===\n");
  auto bundle = dir_.path() / "bad-db.zip";
  // 4096 bytes that do not begin with an SQLite header. The entry is a valid ZIP entry, so the
  // error comes from opening the staged database and not from extraction.
  make_zip(bundle, {{"deck.brelin-deck", kDeckText}, {"deck.reviews.sqlite3", std::string(4096, 'q')}});
  auto restored = open_and_restore(bundle);
  ASSERT_FALSE(restored);
  EXPECT_EQ(restored.error().kind, IoErrorKind::InvalidData);
  EXPECT_TRUE(restored.error().text.starts_with("could not open restored review database "))
      << restored.error().text;
  EXPECT_EQ(folder_listing(decks_), std::vector<std::string>{"deck.brelin-deck"});
  // A deck exists that would be backed up, so the bundle's database must have been tried before
  // that step.
  EXPECT_FALSE(fs::exists(backups_));
}

// The replaced deck's damaged database is checked beside the extraction; the restore still ends at the
// safety backup with the store's own words and installs nothing.
TEST_F(DeckBundleReaderTest, DamagedReplacedReviewDatabaseStopsTheRestoreAtTheSafetyBackup) {
  dir_.write("decks/deck.brelin-deck", "x\n---\ny\n===\n");
  // This time the damage is in the target folder, and the bundle has no database at all.
  dir_.write("decks/deck.reviews.sqlite3", std::string(4096, 'q'));
  auto bundle = dir_.path() / "good.zip";
  make_zip(bundle, {{"deck.brelin-deck", kDeckText}});
  auto restored = open_and_restore(bundle);
  ASSERT_FALSE(restored);
  // The kind tells the two cases apart: Other for the user's own database, InvalidData for one
  // that came in the bundle.
  EXPECT_EQ(restored.error().kind, IoErrorKind::Other);
  EXPECT_TRUE(restored.error().text.starts_with("could not open review database for bundle backup "))
      << restored.error().text;
  EXPECT_EQ(folder_listing(decks_), (std::vector<std::string>{"deck.brelin-deck", "deck.reviews.sqlite3"}));
  EXPECT_EQ(read_file_bytes(decks_ / "deck.brelin-deck"), "x\n---\ny\n===\n");
}

// Every path and its content (folders as "/"), to see that a refused restore left a folder alone.
std::map<std::string, std::string> folder_snapshot(const fs::path& folder) {
  // A sorted map makes the order in which the folder is walked irrelevant, and recording folders
  // lets the comparison notice an empty one that came or went.
  std::map<std::string, std::string> snapshot;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    const std::string relative = fs::relative(item.path(), folder).string();
    snapshot[relative] = item.is_directory() ? "/" : read_file_bytes(item.path());
  }
  return snapshot;
}

// A target the restore cannot write (a folder where a file goes, a file where a folder goes) is found
// before the first file is replaced.
TEST_F(DeckBundleReaderTest, TargetsInTheWayRefuseTheRestoreBeforeAnythingChanges) {
  auto bundle = dir_.path() / "collision.zip";
  make_zip(bundle, {{"deck.brelin-deck", kDeckText},
                    {"deck/12.prompt.opus", "opus"},
                    {"deck/voices/", "", 040755, true},
                    {"deck/voices/b.wav", "wav"}});
  const struct {
    const char* label;
    std::string in_the_way;
    bool folder;
    std::string text;
  } rows[] = {
      {"folder for a file", "deck/12.prompt.opus", true, "restore target is a folder, not a file: "},
      {"file for a folder", "deck/voices", false, "restore target is a file, not a folder: "},
  };
  for (const auto& row : rows) {
    // Clears what the previous row put in the way; a folder and a file could otherwise meet at
    // related paths.
    fs::remove_all(decks_);
    dir_.write("decks/deck.brelin-deck", "x\n---\ny\n===\n");
    // Not part of the bundle, so its unchanged presence shows that the sidecar folder was not
    // touched.
    dir_.write("decks/deck/1.response.wav", "old wav");
    if (row.folder) {
      // Writing a file below the path turns the path itself into a folder:
      // deck/12.prompt.opus/inner.txt.
      dir_.write("decks/" + row.in_the_way + "/inner.txt", "kept");
    } else {
      dir_.write("decks/" + row.in_the_way, "a file");
    }
    const auto before = folder_snapshot(decks_);
    auto restored = open_and_restore(bundle);
    ASSERT_FALSE(restored) << row.label;
    EXPECT_EQ(restored.error().text, row.text + (decks_ / row.in_the_way).string()) << row.label;
    EXPECT_EQ(folder_snapshot(decks_), before) << row.label;
    // The check also comes before the safety backup, although a deck to back up is present.
    EXPECT_FALSE(fs::exists(backups_)) << row.label;
  }
}

// The writer refuses what the reader would refuse (the reader's side is in hostile_bundle_test): a bundle
// the program writes can always be restored.
TEST(BundleEntryLimit, TheWriterStopsWhereTheReaderStops) {
  // The limit itself is allowed and one more is refused. The last check of this test requires the
  // limit to be at least 4 * 50,000 + 2 + 1000 = 201,002, so lowering it below that fails here.
  EXPECT_TRUE(check_bundle_entry_count(kMaxBundleEntries));
  auto refused = check_bundle_entry_count(kMaxBundleEntries + 1);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, IoErrorKind::InvalidData);
  EXPECT_EQ(refused.error().text, "the deck has too many files for one bundle: more than " +
                                      std::to_string(kMaxBundleEntries) + " entries");
  // Both sides of every card of a 50,000-card deck with audio, in both formats, with the deck and folders.
  EXPECT_TRUE(check_bundle_entry_count(4 * 50'000 + 2 + 1000));
}

TEST_F(DeckBundleReaderTest, DeckEntryAboveTheLimitIsNotRead) {
  auto bundle = source_bundle(false);
  auto archive = open_bundle_archive(bundle);
  ASSERT_TRUE(archive);
  // The writer puts the deck first, so index 0 is the deck entry. Without a third argument its 37
  // bytes are read whole.
  auto whole = read_bundle_entry(*archive, 0);
  ASSERT_TRUE(whole);
  EXPECT_EQ(*whole, kDeckText);
  // 37 bytes exceed a limit of 8, and the result is an error rather than the first 8 bytes.
  auto limited = read_bundle_entry(*archive, 0, 8);
  ASSERT_FALSE(limited);
  EXPECT_EQ(limited.error().kind, IoErrorKind::Other);
  EXPECT_EQ(limited.error().text, "entry is larger than 8 bytes");
}

TEST_F(DeckBundleReaderTest, RetargetRenamesDeckDatabaseAndSidecar) {
  auto plan = open_deck_bundle(source_bundle(true), decks_);
  ASSERT_TRUE(plan);
  // Only this file exists under the new name, so the list of existing targets must be worked out
  // afresh for the new folder.
  dir_.write("target/new/a.opus", "present");
  auto retargeted = retarget_bundle_entries(*plan, dir_.path() / "target/new.brelin-deck");
  ASSERT_OK(retargeted);
  std::vector<fs::path> targets;
  for (const auto& entry : retargeted->entries) targets.push_back(entry.target_path);
  // Target paths are relative to the folder of the new deck, and all of them take the new stem.
  EXPECT_EQ(targets, (std::vector<fs::path>{"new.brelin-deck", "new.reviews.sqlite3", "new/a.opus",
                                            "new/voices", "new/voices/b.wav"}));
  // The source path keeps the old name, because that is where the data is found in the archive.
  EXPECT_EQ(retargeted->entries[2].source_path, fs::path("old/a.opus"));
  EXPECT_EQ(retargeted->deck_file_name, "new.brelin-deck");
  EXPECT_EQ(retargeted->target_deck_path, dir_.path() / "target/new.brelin-deck");
  EXPECT_EQ(retargeted->existing_targets, std::vector<fs::path>{dir_.path() / "target/new/a.opus"});
  EXPECT_EQ(retargeted->card_count, 2u);

  struct Row {
    fs::path target;
    std::string text;
  };
  // The first target ends in "..", which is no file name; the second is not valid UTF-8; the third
  // has the wrong extension. The folder /x is not needed, as the name alone decides.
  for (const auto& row : std::vector<Row>{
           {"/x/..", "restore target deck path has no usable file name"},
           {"/x/\xff.brelin-deck", "restore target deck path has no usable file name"},
           {"/x/new.txt", "restore target must be a root .brelin-deck file: new.txt"},
       }) {
    auto refused = retarget_bundle_entries(*plan, row.target);
    ASSERT_FALSE(refused) << row.target;
    EXPECT_EQ(refused.error().kind, IoErrorKind::InvalidData);
    EXPECT_EQ(refused.error().text, row.text);
  }
}

TEST_F(DeckBundleReaderTest, RetargetedPlanRestoresUnderTheNewName) {
  auto bundle = source_bundle(false);
  auto plan = open_deck_bundle(bundle, decks_);
  ASSERT_TRUE(plan);
  auto retargeted = retarget_bundle_entries(*plan, decks_ / "new.brelin-deck");
  ASSERT_TRUE(retargeted);
  ASSERT_TRUE(restore_deck_bundle(bundle, decks_, backups_, 0, *retargeted));
  // Nothing may appear under "old": the plan decides the names, not the bundle.
  EXPECT_EQ(folder_listing(decks_), (std::vector<std::string>{"new", "new.brelin-deck", "new/a.opus",
                                                              "new/voices", "new/voices/b.wav"}));
}

}  // namespace
}  // namespace brelin
