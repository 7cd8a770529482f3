/*
 * Runs the deck backup functions on real files in a temporary folder and compares names, contents,
 * index.txt and exact error texts afterwards. A copy gets a number one above the largest in the
 * folder, is written, and is then recorded in the index as its name, a tab and the deck's path.
 * Renumbering reads that index, keeps the newest copy of each deck and numbers the survivors from
 * 1. FailingFileSystem makes one chosen call fail, which shows what is left on disk when a step
 * breaks off.
 */
#include "backups/deck_backups.h"

#include <gtest/gtest.h>

#include "backups/backup_keys.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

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
using test::write_file_in_new_folders;

// A program folder with decks beside a backups folder.
class DeckBackupsTest : public ::testing::Test {
 protected:
  fs::path deck(const std::string& name, std::string_view content) {
    auto path = dir_ / name;
    write_file_bytes(path, content);
    return path;
  }
  std::string key(const fs::path& deck) const { return canonical_path_text(deck); }
  std::string index() const { return read_file_bytes(backups_ / "index.txt"); }

  // Must be declared before backups_, whose initializer uses it; members are initialized in order
  // of declaration. The backups folder itself is not created here, so tests can see whether the
  // code makes it.
  TempDir dir_;
  fs::path backups_ = dir_ / "backups";
};

TEST(NumberedBackupPath, NameFromNumberStemAndExtension) {
  struct Row {
    fs::path source;
    std::uint64_t number;
    std::string expected;
  };
  // Numbers are padded to six digits but not cut: 1234567 keeps all seven. A stem that is not
  // valid UTF-8, or a path ending in "..", falls back to "deck", while an invalid extension is
  // dropped.
  const Row rows[] = {
      {"/d/deck.brelin-deck", 42, "000042-deck.brelin-deck"},
      {"/d/notes", 7, "000007-notes"},
      {"/d/big.txt", 1234567, "1234567-big.txt"},
      {"/d/\xff.brelin-deck", 1, "000001-deck.brelin-deck"},
      {"/d/x.\xff", 1, "000001-x"},
      {"/d/..", 3, "000003-deck"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(numbered_backup_path(row.source, "/b", row.number), fs::path("/b") / row.expected)
        << row.source;
  }
}

TEST(ParseBackupNumber, SixDigitsThenTheFirstHyphen) {
  struct Row {
    std::string_view name;
    std::optional<std::uint64_t> number;
  };
  // Exactly six digits count, so a seven-digit name that numbered_backup_path can produce is not
  // read back as a number. The text after the hyphen is free: it may be empty or start with
  // another hyphen.
  const Row rows[] = {
      {"000042-deck.brelin-deck", 42},
      {"999999-x", 999999},
      {"000000-", 0},
      {"000001--x", 1},
      {"1234567-x", std::nullopt},
      {"12345-x", std::nullopt},
      {"x-000001", std::nullopt},
      {"00a001-x", std::nullopt},
      {"000001", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& row : rows) EXPECT_EQ(parse_backup_number(row.name), row.number) << row.name;
}

TEST(DeckBackupIndexLine, ReadAndWrite) {
  // The line is split at the first tab, so a later tab stays in the key. Reading is laxer than
  // writing here: deck_backup_index_line refuses a key with a tab.
  auto entry = parse_deck_backup_index_line("000003-a.brelin-deck\t/d/a\tb.brelin-deck");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->backup_name, "000003-a.brelin-deck");
  EXPECT_EQ(entry->deck_key, "/d/a\tb.brelin-deck");
  EXPECT_EQ(entry->number, 3u);
  for (std::string_view refused : {"000001-a.brelin-deck /d/a", "12345-x\t/d/x", "x-000001\t/d/x",
                                   "000001-../../outside\t/d/x", "000001-a/b\t/d/x"}) {
    EXPECT_FALSE(parse_deck_backup_index_line(refused)) << refused;
  }
  EXPECT_EQ(deck_backup_index_line("000001-a", "/d/a"), "000001-a\t/d/a\n");
  for (std::string_view key : {"/d/a\nb", "/d/a\rb", "/d/a\tb"}) {
    EXPECT_FALSE(deck_backup_index_line("000001-a", key));
    EXPECT_FALSE(deck_backup_index_line(key, "/d/a"));
  }
}

TEST_F(DeckBackupsTest, MissingDeckMakesNoCopyAndNoFolder) {
  for (auto policy : {DeckBackupPolicy::Full, DeckBackupPolicy::LastOnly}) {
    auto copy = back_up_deck_by_policy(dir_ / "missing.brelin-deck", backups_, policy);
    ASSERT_OK(copy);
    EXPECT_FALSE(*copy);
  }
  EXPECT_FALSE(fs::exists(backups_));
}

TEST_F(DeckBackupsTest, NonePolicyReadsAndWritesNothing) {
  auto source = deck("deck.brelin-deck", "cards");
  // No failure is set, so this file system only counts calls. Zero FileKind calls show that the
  // policy is looked at before the deck is.
  FailingFileSystem counting;
  auto copy = back_up_deck_by_policy(source, backups_, DeckBackupPolicy::None, counting);
  ASSERT_TRUE(copy);
  EXPECT_FALSE(*copy);
  EXPECT_EQ(counting.count(FsCall::FileKind), 0);
  EXPECT_FALSE(fs::exists(backups_));
}

TEST_F(DeckBackupsTest, FullKeepsEveryCopyWithItsIndexLine) {
  auto source = deck("deck.brelin-deck", "v1");
  auto first = back_up_deck_by_policy(source, backups_, DeckBackupPolicy::Full);
  write_file_bytes(source, "v2");
  auto second = back_up_deck_by_policy(source, backups_, DeckBackupPolicy::Full);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(**first, backups_ / "000001-deck.brelin-deck");
  EXPECT_EQ(**second, backups_ / "000002-deck.brelin-deck");
  EXPECT_EQ(read_file_bytes(**first), "v1");
  EXPECT_EQ(read_file_bytes(**second), "v2");
  EXPECT_EQ(index(),
            "000001-deck.brelin-deck\t" + key(source) + "\n000002-deck.brelin-deck\t" + key(source) + "\n");
}

TEST_F(DeckBackupsTest, NextNumberFollowsTheLargestNumberedEntryOfAnyKind) {
  // Folders count like files, so 9 is the largest number and the copy gets 10. The seven-digit
  // name and the one that doesn't begin with digits are ignored.
  fs::create_directories(backups_ / "000009-folder");
  write_file_bytes(backups_ / "000007-other.brelin-deck", "");
  write_file_bytes(backups_ / "1234567-seven-digits", "");
  write_file_bytes(backups_ / "x-000050", "");
  auto copy = create_deck_backup(deck("deck.brelin-deck", "x"), backups_);
  ASSERT_TRUE(copy);
  EXPECT_EQ(**copy, backups_ / "000010-deck.brelin-deck");
}

TEST_F(DeckBackupsTest, SevenDigitCopiesAreFoundThroughTheAttempts) {
  auto source = deck("deck.brelin-deck", "x");
  fs::create_directories(backups_);
  // 999999 makes the first candidate 1000000. The scan misses that file because it reads six
  // digits only; it is noticed when creating the copy fails, and the copy moves on to 1000001.
  write_file_bytes(backups_ / "999999-deck.brelin-deck", "");
  write_file_bytes(backups_ / "1000000-deck.brelin-deck", "");
  auto copy = create_deck_backup(source, backups_);
  ASSERT_OK(copy);
  EXPECT_EQ(**copy, backups_ / "1000001-deck.brelin-deck");

  // Together with 1000000 and 1000001 this fills a thousand candidates in a row, up to 1000999.
  // The search has to give up within them and report AlreadyExists.
  for (int number = 1000002; number < 1001000; ++number) {
    write_file_bytes(backups_ / (std::to_string(number) + "-deck.brelin-deck"), "");
  }
  auto exhausted = create_deck_backup(source, backups_);
  ASSERT_FALSE(exhausted);
  EXPECT_EQ(exhausted.error().text, "could not allocate a deck backup file name");
  EXPECT_EQ(exhausted.error().kind, IoErrorKind::AlreadyExists);
}

TEST_F(DeckBackupsTest, TakenNameMovesToTheNextNumber) {
  auto source = deck("deck.brelin-deck", "x");
  FailingFileSystem fs;
  // The first CreateNewFile call reports that the name exists, as if another program had taken it
  // after the folder was scanned. The copy must go to 000002, and the index must carry that final
  // name.
  fs.fail_at(FsCall::CreateNewFile, 1, io_error_from_errno(EEXIST));
  auto copy = create_deck_backup(source, backups_, fs);
  ASSERT_OK(copy);
  EXPECT_EQ(**copy, backups_ / "000002-deck.brelin-deck");
  EXPECT_EQ(index(), "000002-deck.brelin-deck\t" + key(source) + "\n");
}

TEST_F(DeckBackupsTest, FailedCopyStaysWithoutIndexLine) {
  auto source = deck("deck.brelin-deck", "x");
  FailingFileSystem fs;
  // The target is created before the first read, so the failure leaves a file behind. It stays but
  // gets no index line, because the line is added only after the copy is complete.
  fs.fail_at(FsCall::ReadSome, 1, io_error_from_errno(EIO));
  auto copy = create_deck_backup(source, backups_, fs);
  ASSERT_FALSE(copy);
  auto target = backups_ / "000001-deck.brelin-deck";
  EXPECT_EQ(copy.error().text, "could not copy file from " + source.string() + " to " + target.string() +
                                   ": Input/output error (os error 5)");
  EXPECT_EQ(names_in(backups_), std::vector<std::string>{"000001-deck.brelin-deck"});
}

TEST_F(DeckBackupsTest, FailedIndexAppendKeepsTheCompleteCopy) {
  auto source = deck("deck.brelin-deck", "x");
  FailingFileSystem fs;
  // The copy is already complete when the index is opened, so the call reports an error yet leaves
  // the whole file, unlisted.
  fs.fail_at(FsCall::OpenForAppending, 1, io_error_from_errno(EACCES));
  auto copy = create_deck_backup(source, backups_, fs);
  ASSERT_FALSE(copy);
  EXPECT_EQ(copy.error().text, "could not open deck backup index " + (backups_ / "index.txt").string() +
                                   ": Permission denied (os error 13)");
  EXPECT_EQ(read_file_bytes(backups_ / "000001-deck.brelin-deck"), "x");
}

TEST_F(DeckBackupsTest, NewIndexLineAlwaysStartsOnALineOfItsOwn) {
  struct Row {
    const char* name;
    std::string before;
  };
  const Row rows[] = {
      {"empty", ""},
      {"ends with LF", "000001-other\t/d/other\n"},
      {"last line without LF", "000001-other\t/d/other"},
      {"torn line", "000001-other\t/d/ot"},
  };
  // Each row needs a fresh folder, or the copy of one row would raise the number in the next. The
  // index line for 000001-other has no file beside it, so the new copy still gets 000001: numbers
  // come from the folder, not from the index.
  for (const auto& row : rows) {
    TempDir dir;
    auto source = dir / "deck.brelin-deck";
    write_file_bytes(source, "x");
    auto backups = dir / "backups";
    fs::create_directories(backups);
    write_file_bytes(backups / "index.txt", row.before);

    auto copy = create_deck_backup(source, backups);

    ASSERT_TRUE(copy) << row.name << ": " << copy.error().text;
    std::string expected = row.before;
    // A missing line end is added before the new line, but an empty index gets none. Without it
    // the new entry would become part of the old line's key.
    if (!expected.empty() && expected.back() != '\n') expected += '\n';
    expected += "000001-deck.brelin-deck\t" + canonical_path_text(source) + "\n";
    EXPECT_EQ(read_file_bytes(backups / "index.txt"), expected) << row.name;
  }
}

TEST_F(DeckBackupsTest, DeckNameWithLineBreakIsCopiedButNotIndexed) {
  auto source = deck("two\nlines.brelin-deck", "x");
  // The line break would split the index line in two, so the copy succeeds but gets no entry, and
  // no index file is made for it. Its file still counts for numbering, which gives the next deck
  // 000002.
  auto copy = create_deck_backup(source, backups_);
  ASSERT_OK(copy);
  EXPECT_EQ(read_file_bytes(**copy), "x");
  EXPECT_FALSE(fs::exists(backups_ / "index.txt"));
  auto other = create_deck_backup(deck("plain.brelin-deck", "y"), backups_);
  ASSERT_TRUE(other);
  EXPECT_EQ(index(), "000002-plain.brelin-deck\t" + key(dir_ / "plain.brelin-deck") + "\n");
}

TEST_F(DeckBackupsTest, LastOnlyKeepsOneCopyPerDeckInKeyOrder) {
  auto b = deck("b.brelin-deck", "b1");
  auto a = deck("a.brelin-deck", "a1");
  fs::create_directories(backups_);
  write_file_bytes(backups_ / "000004-stray.brelin-deck", "unlisted");
  ASSERT_TRUE(back_up_deck_by_policy(b, backups_, DeckBackupPolicy::LastOnly));
  ASSERT_TRUE(back_up_deck_by_policy(a, backups_, DeckBackupPolicy::LastOnly));
  write_file_bytes(b, "b2");
  auto last = back_up_deck_by_policy(b, backups_, DeckBackupPolicy::LastOnly);
  ASSERT_OK(last);

  // b was backed up first and last, yet a comes first: numbers follow the order of the keys, not
  // the age of the copies. The older copy of b is gone, and the content "b2" shows which one
  // stayed. The stray file has no index line, so it keeps its name and number.
  EXPECT_EQ(index(), "000001-a.brelin-deck\t" + key(a) + "\n000002-b.brelin-deck\t" + key(b) + "\n");
  EXPECT_EQ(names_in(backups_), (std::vector<std::string>{"000001-a.brelin-deck", "000002-b.brelin-deck",
                                                          "000004-stray.brelin-deck", "index.txt"}));
  EXPECT_EQ(read_file_bytes(backups_ / "000001-a.brelin-deck"), "a1");
  EXPECT_EQ(read_file_bytes(backups_ / "000002-b.brelin-deck"), "b2");
  EXPECT_EQ(read_file_bytes(backups_ / "000004-stray.brelin-deck"), "unlisted");
}

TEST_F(DeckBackupsTest, BackUpAndWrite) {
  auto source = deck("deck.brelin-deck", "old");
  ASSERT_TRUE(back_up_and_write_deck_file(source, backups_, DeckBackupPolicy::Full, "new"));
  EXPECT_EQ(read_file_bytes(source), "new");
  EXPECT_EQ(read_file_bytes(backups_ / "000001-deck.brelin-deck"), "old");

  FailingFileSystem fs;
  // Without a backup the deck must not be written, so it still holds "new" afterwards.
  fs.fail_at(FsCall::CreateFolders, 1, io_error_from_errno(EACCES));
  auto refused = back_up_and_write_deck_file(source, backups_, DeckBackupPolicy::Full, "newer", fs);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text,
            "could not create backup directory " + backups_.string() + ": Permission denied (os error 13)");
  EXPECT_EQ(read_file_bytes(source), "new");
}

TEST_F(DeckBackupsTest, RenumberWithoutIndexChangesNothing) {
  fs::create_directories(backups_);
  // No index line tells which deck this copy belongs to, so it keeps its number 5. A missing
  // folder counts as success too.
  write_file_bytes(backups_ / "000005-deck.brelin-deck", "x");
  auto counts = renumber_deck_backups(backups_);
  ASSERT_TRUE(counts);
  EXPECT_EQ(counts->removed, 0u);
  EXPECT_EQ(counts->kept, 0u);
  EXPECT_EQ(names_in(backups_), std::vector<std::string>{"000005-deck.brelin-deck"});
  EXPECT_TRUE(renumber_deck_backups(dir_ / "no-such-folder"));
}

TEST_F(DeckBackupsTest, RenumberDropsUnusableLinesAndKeepsTheNewestCopy) {
  fs::create_directories(backups_);
  write_file_bytes(dir_ / "outside", "must survive");
  for (auto name : {"000003-x.brelin-deck", "000007-x.brelin-deck", "000002-y.brelin-deck",
                    "000009-y.brelin-deck", "12345-x", "x-000001"}) {
    write_file_bytes(backups_ / name, name);
  }
  // For x the copies 3 and 7 exist and 7 wins; for y it is 9 over 2, with the repeated line
  // counting once. The CR must be stripped from the line for 7, or its key would look like another
  // deck and 3 would stay as well. Lines whose name can't be parsed or whose file is missing are
  // dropped.
  write_file_bytes(backups_ / "index.txt",
                   "000003-x.brelin-deck\t/d/x.brelin-deck\n"
                   "000007-x.brelin-deck\t/d/x.brelin-deck\r\n"
                   "000005-x.brelin-deck\t/d/x.brelin-deck\n"  // copy deleted by hand
                   "000002-y.brelin-deck\t/d/y.brelin-deck\n"
                   "000009-y.brelin-deck\t/d/y.brelin-deck\n"
                   "000009-y.brelin-deck\t/d/y.brelin-deck\n"
                   "no tab here\n"
                   "12345-x\t/d/x.brelin-deck\n"
                   "x-000001\t/d/x.brelin-deck\n"
                   "000001-../outside\t/d/z.brelin-deck\n"
                   "000008-z\t/d/tab\there.brelin-deck");

  auto counts = renumber_deck_backups(backups_);

  ASSERT_OK(counts);
  EXPECT_EQ(counts->removed, 2u);
  EXPECT_EQ(counts->kept, 2u);
  EXPECT_EQ(index(), "000001-x.brelin-deck\t/d/x.brelin-deck\n000002-y.brelin-deck\t/d/y.brelin-deck\n");
  // 12345-x and x-000001 were listed, but by lines that don't parse, so their files are left
  // alone.
  EXPECT_EQ(names_in(backups_), (std::vector<std::string>{"000001-x.brelin-deck", "000002-y.brelin-deck",
                                                          "12345-x", "index.txt", "x-000001"}));
  EXPECT_EQ(read_file_bytes(backups_ / "000001-x.brelin-deck"), "000007-x.brelin-deck");
  EXPECT_EQ(read_file_bytes(backups_ / "000002-y.brelin-deck"), "000009-y.brelin-deck");
  EXPECT_EQ(read_file_bytes(dir_ / "outside"), "must survive");
}

TEST_F(DeckBackupsTest, RenumberRefusesToReplaceAnUnlistedFile) {
  fs::create_directories(backups_);
  write_file_bytes(backups_ / "000001-x.brelin-deck", "not ours");
  // This copy would have to become 000001-x.brelin-deck, a name that an unlisted file already
  // holds. The refusal must leave the index and both files as they were.
  write_file_bytes(backups_ / "000004-x.brelin-deck", "listed");
  const std::string index_text = "000004-x.brelin-deck\t/d/x.brelin-deck\n";
  write_file_bytes(backups_ / "index.txt", index_text);

  auto counts = renumber_deck_backups(backups_);

  ASSERT_FALSE(counts);
  EXPECT_EQ(counts.error().kind, IoErrorKind::AlreadyExists);
  EXPECT_EQ(counts.error().text, "cannot renumber backups because " +
                                     (backups_ / "000001-x.brelin-deck").string() +
                                     " already exists and is not listed in index.txt");
  EXPECT_EQ(index(), index_text);
  EXPECT_EQ(read_file_bytes(backups_ / "000001-x.brelin-deck"), "not ours");
  EXPECT_EQ(read_file_bytes(backups_ / "000004-x.brelin-deck"), "listed");
}

TEST_F(DeckBackupsTest, NumberReusedAfterAHandDeletedCopyNeverLosesTheNewCopy) {
  // 000002 of deck x was deleted by hand; its number went to a copy of deck y, so two lines name it.
  fs::create_directories(backups_);
  write_file_bytes(backups_ / "000001-x.brelin-deck", "x old");
  write_file_bytes(backups_ / "000002-x.brelin-deck", "y newest");
  write_file_bytes(backups_ / "000003-x.brelin-deck", "x newest");
  write_file_bytes(backups_ / "index.txt",
                   "000001-x.brelin-deck\t/d/x.brelin-deck\n"
                   "000002-x.brelin-deck\t/d/x.brelin-deck\n"
                   "000003-x.brelin-deck\t/d/x.brelin-deck\n"
                   "000002-x.brelin-deck\t/e/x.brelin-deck\n");

  // Deck /d/x keeps 000003, so its copies 1 and 2 are obsolete, but 2 is also the newest copy of
  // /e/x and must not be deleted. The survivors then become 000001 and 000002 in key order.
  auto counts = renumber_deck_backups(backups_);

  ASSERT_OK(counts);
  EXPECT_EQ(index(), "000001-x.brelin-deck\t/d/x.brelin-deck\n000002-x.brelin-deck\t/e/x.brelin-deck\n");
  EXPECT_EQ(read_file_bytes(backups_ / "000001-x.brelin-deck"), "x newest");
  EXPECT_EQ(read_file_bytes(backups_ / "000002-x.brelin-deck"), "y newest");
}

struct RenumberFailureCase {
  const char* name;
  int failing_rename;  // renames: three stagings, three final names, then the index replace
  std::string expected_start;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct; without it failures would print the parameter as raw bytes.
void PrintTo(const RenumberFailureCase& row, std::ostream* out) { *out << row.name; }

class RenumberFailure : public DeckBackupsTest, public ::testing::WithParamInterface<RenumberFailureCase> {};

TEST_P(RenumberFailure, MovesStagedCopiesBackAndKeepsTheIndex) {
  fs::create_directories(backups_);
  // In key order a keeps 10, b keeps 9 and c keeps 2, so these three are to become 1, 2 and 3.
  // Copy 5 is the older one of a.
  const std::vector<std::string> names{"000002-c.brelin-deck", "000005-a.brelin-deck", "000009-b.brelin-deck",
                                       "000010-a.brelin-deck"};
  for (const auto& name : names) write_file_bytes(backups_ / name, name);
  const std::string index_text =
      "000002-c.brelin-deck\t/d/c.brelin-deck\n000005-a.brelin-deck\t/d/a.brelin-deck\n"
      "000009-b.brelin-deck\t/d/b.brelin-deck\n000010-a.brelin-deck\t/d/a.brelin-deck\n";
  write_file_bytes(backups_ / "index.txt", index_text);
  FailingFileSystem fs;
  // Only the rename with this number fails; the renames that move the copies back come later and
  // work.
  fs.fail_at(FsCall::Rename, GetParam().failing_rename, io_error_from_errno(EIO));

  auto counts = renumber_deck_backups(backups_, fs);

  ASSERT_FALSE(counts);
  EXPECT_EQ(counts.error().text.rfind(GetParam().expected_start, 0), 0u) << counts.error().text;
  EXPECT_EQ(index(), index_text);
  // the obsolete copy 000005-a stays deleted; every kept copy is back under its old name
  EXPECT_EQ(names_in(backups_), (std::vector<std::string>{"000002-c.brelin-deck", "000009-b.brelin-deck",
                                                          "000010-a.brelin-deck", "index.txt"}));
  for (const auto& name : {names[0], names[2], names[3]}) EXPECT_EQ(read_file_bytes(backups_ / name), name);
}

// Rename 2 breaks off with one copy staged, rename 5 with the first copy under its final name and
// two still staged, and rename 7 with all three renamed but the old index in place. The function
// at the end supplies the test name suffixes, which may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Steps, RenumberFailure,
    ::testing::Values(RenumberFailureCase{"Staging", 2, "could not stage backup while renumbering from "},
                      RenumberFailureCase{"FinalName", 5, "could not rename staged backup from "},
                      RenumberFailureCase{"IndexReplace", 7, "could not replace file "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeckBackupsTest, RenumberRefusesAnIndexThatIsNotUtf8) {
  fs::create_directories(backups_);
  // A single invalid byte makes renumbering refuse the whole index, whereas a malformed line is
  // just dropped.
  write_file_bytes(backups_ / "index.txt", "000001-x\t/d/\xff\n");
  auto counts = renumber_deck_backups(backups_);
  ASSERT_FALSE(counts);
  EXPECT_EQ(counts.error().text, "could not read deck backup index " + (backups_ / "index.txt").string() +
                                     ": the file is not valid UTF-8");
}

TEST_F(DeckBackupsTest, WipeEmptiesTheFolderWithoutFollowingLinks) {
  write_file_in_new_folders(backups_ / "sub" / "deeper" / "f", "x");
  write_file_bytes(backups_ / "000001-deck.brelin-deck", "x");
  write_file_in_new_folders(dir_ / "elsewhere" / "keep", "kept");
  fs::create_directory_symlink(dir_ / "elsewhere", backups_ / "link");

  auto removed = wipe_backup_directory(backups_);

  ASSERT_OK(removed);
  // Counts the entries directly in the folder: sub with all it holds is one, beside the copy and
  // the link. The link itself is removed and its target folder is left whole.
  EXPECT_EQ(*removed, 3u);
  EXPECT_TRUE(fs::is_directory(backups_));
  EXPECT_TRUE(names_in(backups_).empty());
  EXPECT_EQ(read_file_bytes(dir_ / "elsewhere" / "keep"), "kept");
}

TEST_F(DeckBackupsTest, WipeOfAMissingFolderOrAFile) {
  auto missing = wipe_backup_directory(backups_);
  ASSERT_TRUE(missing);
  EXPECT_EQ(*missing, 0u);
  write_file_bytes(backups_, "a file");
  auto refused = wipe_backup_directory(backups_);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, IoErrorKind::InvalidInput);
  EXPECT_EQ(refused.error().text, "backup path is not a directory: " + backups_.string());
  EXPECT_EQ(read_file_bytes(backups_), "a file");
}

TEST_F(DeckBackupsTest, WipeStopsAtTheFirstEntryThatCannotBeRemoved) {
  fs::create_directories(backups_);
  write_file_bytes(backups_ / "a", "");
  write_file_bytes(backups_ / "b", "");
  FailingFileSystem fs;
  // The order in which a folder is listed is not fixed, so the test can't say whether a or b
  // remains. It checks that one of them is left and that the error names a path in the folder.
  fs.fail_at(FsCall::RemoveFile, 2, io_error_from_errno(EACCES));
  auto removed = wipe_backup_directory(backups_, fs);
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().text.rfind("could not remove backup file " + backups_.string() + "/", 0), 0u);
  EXPECT_EQ(names_in(backups_).size(), 1u);
}

}  // namespace
}  // namespace brelin
