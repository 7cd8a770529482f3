/*
 * Checks the bundles the writer produces and what it leaves behind when it fails. The fixture
 * prepares a small deck and a destination in a folder that does not exist yet; tests add sidecar
 * files, call write_deck_bundle or its snapshot variant, and read the result with Python's zipfile
 * as an independent judge. Several bundles also go back through the reader, since what is written
 * must be restorable. Failure tests inject errors into file calls and check that an earlier bundle
 * survives and no temporary file remains. Some small helpers for names and paths are tested at the
 * end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backups/deck_bundle.h"
#include "engine/review_store.h"
#include "test_support/expect_ok.h"
#include "test_support/failing_file_system.h"
#include "test_support/temp_dir.h"

namespace brelin {
namespace {

namespace fs = std::filesystem;
using test::FailingFileSystem;
using test::FsCall;
using test::read_file_bytes;
using test::TempDir;
using test::write_file_bytes;

// Runs a python3 program (a second ZIP reader) and returns what it printed.
std::string run_python(const std::string& program, const fs::path& archive) {
  // The program is passed between single quotes, so it must not contain one itself; the programs
  // here use double quotes.
  std::string command = "python3 -c '" + program + "' '" + archive.string() + "'";
  // The pointer closes the pipe with pclose, which waits for Python to end. The exit status is not
  // looked at, so a program that fails shows up as output that does not match.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  EXPECT_TRUE(pipe) << command;
  std::string output;
  char buffer[4096];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) output += buffer;
  return output;
}

// One line per entry as Python's zipfile sees it, in archive order: name, method, DOS date and time,
// Unix mode, host system, UTF-8 flag, central and local extra field lengths; then the archive comment.
constexpr const char* kDescribeEntries = R"PY(
import sys, zipfile, struct
z = zipfile.ZipFile(sys.argv[1])
raw = open(sys.argv[1], "rb").read()
for i in z.infolist():
    local_extra = struct.unpack("<H", raw[i.header_offset + 28:i.header_offset + 30])[0]
    print(i.filename, i.compress_type, "%04x/%04x" % ((i.date_time[0] - 1980) << 9 | i.date_time[1] << 5 | i.date_time[2], 0),
          oct(i.external_attr >> 16), i.create_system, (i.flag_bits >> 11) & 1, len(i.extra), local_extra, i.file_size)
print("comment", repr(z.comment), "zip64", any(i.file_size > 0xFFFFFFFF for i in z.infolist()))
)PY";

std::vector<std::string> entry_names(const fs::path& archive) {
  auto listing =
      run_python("import sys, zipfile\nfor n in zipfile.ZipFile(sys.argv[1]).namelist(): print(n)", archive);
  std::vector<std::string> names;
  size_t start = 0;
  // Cuts the listing at its newlines: "a\nb/\n" gives "a" and "b/". This relies on print ending
  // each line, the last one too, with a newline. Empty output gives an empty list.
  while (start < listing.size()) {
    auto end = listing.find('\n', start);
    names.push_back(listing.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

std::vector<std::string> leftover_temporary_files(const fs::path& folder) {
  std::vector<std::string> names;
  // Walks the whole temporary folder, so a leftover is found beside the destination as well as
  // beside the deck.
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    auto name = item.path().filename().string();
    if (name.ends_with(".tmp")) names.push_back(name);
  }
  return names;
}

class DeckBundleWriterTest : public ::testing::Test {
 protected:
  // Returns the full path of the new file. The default content is for tests in which only the name
  // matters.
  fs::path file(const fs::path& relative, std::string_view content = "data") {
    return dir_.write(relative, content);
  }
  // Must be declared before deck_, whose initialiser calls file() and so already writes into this
  // folder.
  TempDir dir_;
  // One card of 19 bytes, the size expected for the deck entry further down.
  fs::path deck_ = file("decks/spanish.brelin-deck", "hola\n---\nhello\n===\n");
  // The folder "out" is not created here, so a successful write shows that the writer creates it.
  fs::path destination_ = dir_.path() / "out" / "bundle.zip";
};

TEST_F(DeckBundleWriterTest, EntriesComeInDepthFirstByteOrderAfterDeckAndReviewDatabase) {
  file("decks/spanish/b.wav");
  file("decks/spanish/A.opus");
  file("decks/spanish/voices/x.wav");
  file("decks/spanish/audio-manifest.tsv");
  fs::create_directories(dir_.path() / "decks/spanish/empty");
  // The database entry takes its data from this file but its name from the second path below,
  // which does not exist on disk. The content is no real database, as the writer copies it without
  // opening it.
  auto snapshot = file("elsewhere/snapshot.bin", "sqlite bytes");
  auto written = write_deck_bundle(
      deck_, destination_, BundleReviewDatabase{snapshot, dir_.path() / "decks/spanish.reviews.sqlite3"});
  ASSERT_OK(written);
  EXPECT_EQ(written->bundle_path, destination_);
  // The deck, the database and four sidecar files. The two folders have entries but are not
  // counted, so the archive lists 8 names.
  EXPECT_EQ(written->file_count, 6u);
  // Names are compared by byte, so "A.opus" comes before "audio-manifest.tsv". A folder is
  // followed directly by its contents, and an empty one still gets an entry.
  EXPECT_EQ(entry_names(destination_),
            (std::vector<std::string>{"spanish.brelin-deck", "spanish.reviews.sqlite3", "spanish/A.opus",
                                      "spanish/audio-manifest.tsv", "spanish/b.wav", "spanish/empty/",
                                      "spanish/voices/", "spanish/voices/x.wav"}));
}

TEST_F(DeckBundleWriterTest, EntryFieldsAsASecondReaderSeesThem) {
  // C3 B1 is a letter outside ASCII, so this is the one entry whose UTF-8 flag is expected to be
  // 1. Its first byte also sorts it after "voices/".
  file("decks/spanish/\xc3\xb1.opus", "enye");
  file("decks/spanish/empty.wav", "");
  file("decks/spanish/LOUD.OPUS", "loud");
  // Only the extension counts, so "opus" as a stem does not keep this file from being deflated.
  file("decks/spanish/opus.txt", "text");
  fs::create_directories(dir_.path() / "decks/spanish/voices");
  // The date expected for each entry is 1980-01-01, the earliest a ZIP entry can hold: year 0 <<
  // 9, month 1 << 5 and day 1 give 0x21. Files carry the mode 0100644 and folders 040755, with 3
  // for Unix as the host system.
  ASSERT_TRUE(write_deck_bundle(deck_, destination_, std::nullopt));
  // Opus audio is stored (method 0): it is compressed already.
  EXPECT_EQ(run_python(kDescribeEntries, destination_),
            "spanish.brelin-deck 8 0021/0000 0o100644 3 0 0 0 19\n"
            "spanish/LOUD.OPUS 0 0021/0000 0o100644 3 0 0 0 4\n"
            "spanish/empty.wav 8 0021/0000 0o100644 3 0 0 0 0\n"
            "spanish/opus.txt 8 0021/0000 0o100644 3 0 0 0 4\n"
            "spanish/voices/ 0 0021/0000 0o40755 3 0 0 0 0\n"
            "spanish/\xc3\xb1.opus 0 0021/0000 0o100644 3 1 0 0 4\n"
            "comment b'' zip64 False\n");
}

// Files compressed already (by their extension, in any case) are stored; the rest deflated. Either way both
// the restore and a second reader give the bytes back whole.
TEST_F(DeckBundleWriterTest, CompressedFilesAreStoredAndReadBackWhole) {
  // Method 0 is stored and 8 deflated. The last extension decides, so "k.ogg.txt" is deflated. The
  // names are already in byte order, which lets the expected text be built in the order of the
  // archive.
  const std::vector<std::pair<std::string, int>> methods = {
      {"a.opus", 0}, {"b.OGG", 0}, {"c.oga", 0}, {"d.mp3", 0},  {"e.m4a", 0},       {"f.flac", 0},
      {"g.jpg", 0},  {"h.png", 0}, {"i.zip", 0}, {"j.wav", 8},  {"k.ogg.txt", 8},   {"manifest.tsv", 8}};
  std::string expected;
  for (const auto& [name, method] : methods) {
    // Each file repeats the first letter of its own name, so data that ended up under another
    // entry would be noticed.
    file("decks/spanish/" + name, std::string(5000, name[0]));
    expected += "spanish/" + name + " " + std::to_string(method) + " 5000\n";
  }
  ASSERT_OK(write_deck_bundle(deck_, destination_, std::nullopt));
  // The slice [1:] skips the deck entry. "spanish/" has 8 characters, so [8:9] is the first letter
  // of the file name, and a whole file counts 5000 of it.
  EXPECT_EQ(run_python("import sys, zipfile\n"
                       "for i in zipfile.ZipFile(sys.argv[1]).infolist()[1:]:\n"
                       "    data = zipfile.ZipFile(sys.argv[1]).read(i)\n"
                       "    print(i.filename, i.compress_type, data.count(i.filename[8:9].encode()))",
                       destination_),
            expected);

  const fs::path restored = dir_.path() / "restored";
  auto plan = open_deck_bundle(destination_, restored);
  ASSERT_OK(plan);
  ASSERT_OK(restore_deck_bundle(destination_, restored, dir_.path() / "backups", 0, *plan));
  for (const auto& [name, method] : methods)
    EXPECT_EQ(read_file_bytes(restored / "spanish" / name), std::string(5000, name[0])) << name;
}

TEST_F(DeckBundleWriterTest, SameFilesGiveByteIdenticalBundles) {
  file("decks/spanish/a.opus", std::string(100000, 'a'));
  auto second = dir_.path() / "out" / "second.zip";
  ASSERT_TRUE(write_deck_bundle(deck_, destination_, std::nullopt));
  // Moves the deck's modification time back between the two writes; equal bundles then show that
  // file times do not reach the archive.
  fs::last_write_time(deck_, fs::file_time_type::clock::now() - std::chrono::hours(30));
  ASSERT_TRUE(write_deck_bundle(deck_, second, std::nullopt));
  EXPECT_EQ(read_file_bytes(destination_), read_file_bytes(second));
}

TEST_F(DeckBundleWriterTest, WithoutSidecarFilesOnlyTheDeckIsStored) {
  ASSERT_EQ(write_deck_bundle(deck_, destination_, std::nullopt)->file_count, 1u);
  EXPECT_EQ(entry_names(destination_), std::vector<std::string>{"spanish.brelin-deck"});
  // An empty sidecar folder gives the same bundle as none at all, unlike an empty folder inside
  // it, which gets an entry. The second write also replaces the bundle of the first.
  fs::create_directories(dir_.path() / "decks/spanish");
  ASSERT_EQ(write_deck_bundle(deck_, destination_, std::nullopt)->file_count, 1u);
  EXPECT_EQ(entry_names(destination_), std::vector<std::string>{"spanish.brelin-deck"});
}

TEST_F(DeckBundleWriterTest, LinksAndTheBundleItselfAreLeftOut) {
  auto secret = file("secret.txt", "not for the bundle");
  file("decks/spanish/a.opus");
  fs::create_symlink(secret, dir_.path() / "decks/spanish/link.opus");
  // This link leads to a folder that contains the link itself; following it would never end.
  fs::create_directory_symlink(dir_.path(), dir_.path() / "decks/spanish/loop");
  // A pipe is not a file a deck holds; opening it would wait for a writer forever.
  ASSERT_EQ(::mkfifo((dir_.path() / "decks/spanish/pipe.wav").c_str(), 0600), 0);
  // The destination lies in the folder being packed and already holds an old bundle. Without the
  // exclusion, the old file would become an entry of the new one.
  auto inside = dir_.path() / "decks/spanish/bundle.zip";
  file("decks/spanish/bundle.zip", "old bundle");
  auto written = write_deck_bundle(deck_, inside, std::nullopt);
  ASSERT_OK(written);
  EXPECT_EQ(entry_names(inside), (std::vector<std::string>{"spanish.brelin-deck", "spanish/a.opus"}));
  EXPECT_EQ(written->file_count, 2u);
}

TEST_F(DeckBundleWriterTest, LinkedSidecarFolderIsFollowedButTheReviewDatabaseIsSkipped) {
  file("decks/spanish.reviews.sqlite3", "sqlite");
  // The sidecar folder is itself a link back to the folder of the deck. It is followed at the top,
  // so the deck appears again below "spanish/", while the same link met inside is left out like
  // other links, which ends the walk.
  fs::create_directory_symlink(dir_.path() / "decks", dir_.path() / "decks/spanish");
  ASSERT_TRUE(write_deck_bundle(deck_, destination_, std::nullopt));
  // No database was handed to the writer, and the one found through the link is not taken as a
  // sidecar file.
  EXPECT_EQ(entry_names(destination_),
            (std::vector<std::string>{"spanish.brelin-deck", "spanish/spanish.brelin-deck"}));
}

TEST_F(DeckBundleWriterTest, DeckNameThatIsNotUtf8UsesDefaultNames) {
  // The byte FF cannot occur in UTF-8, so the stem cannot become an entry name and "deck" takes
  // its place.
  auto deck = file("decks/\xff.brelin-deck", "a\n---\nb\n===\n");
  // The default stem also decides which sidecar folder is packed: "deck", beside the deck file.
  file("decks/deck/a.opus");
  ASSERT_TRUE(write_deck_bundle(deck, destination_, std::nullopt));
  EXPECT_EQ(entry_names(destination_), (std::vector<std::string>{"deck.brelin-deck", "deck/a.opus"}));
}

// Only a component that is exactly ".." climbs out; a stem that merely begins with two dots is a name.
TEST_F(DeckBundleWriterTest, StemBeginningWithTwoDotsKeepsItsSidecar) {
  auto deck = file("decks/..x.brelin-deck", "a\n---\nb\n===\n");
  file("decks/..x/a.opus");
  auto written = write_deck_bundle(deck, destination_, std::nullopt);
  ASSERT_OK(written);
  EXPECT_EQ(entry_names(destination_), (std::vector<std::string>{"..x.brelin-deck", "..x/a.opus"}));
  // The reader has to agree with the writer that "..x" is an ordinary name.
  auto plan = open_deck_bundle(destination_, dir_.path() / "elsewhere");
  ASSERT_OK(plan);
  EXPECT_EQ(plan->audio_file_count, 1u);
}

TEST_F(DeckBundleWriterTest, MissingDeckFailsAndCreatesNothing) {
  auto missing = dir_.path() / "decks/missing.brelin-deck";
  auto written = write_deck_bundle(missing, destination_, std::nullopt);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().kind, IoErrorKind::NotFound);
  EXPECT_EQ(written.error().text, "deck file not found: " + missing.string());
  // The deck is looked for before the destination's folder is created, so a failed call leaves no
  // empty folder.
  EXPECT_FALSE(fs::exists(destination_.parent_path()));
}

// A name that a restore refuses must not reach a bundle: the export would succeed and never restore.
TEST_F(DeckBundleWriterTest, SidecarNamesARestoreRefusesFailTheWrite) {
  struct Row {
    std::string name;
    std::string problem;
  };
  const std::vector<Row> rows = {
      {"a:b.wav", "archive entry contains an unsupported path component: spanish/a:b.wav"},
      {"what?.wav", "archive entry contains an unsupported path component: spanish/what?.wav"},
      {"tab\tname.wav", "archive entry contains an unsupported path component: spanish/tab\\x09name.wav"},
      {"back\\slash.wav", "archive entry uses a backslash path separator: spanish/back\\slash.wav"},
      {"bad\xff.wav", "archive entry is not valid Unicode: spanish/bad\xef\xbf\xbd.wav"},
  };
  // An earlier bundle at the destination, which has to survive each failed write.
  file("out/bundle.zip", "previous");
  for (const auto& row : rows) {
    auto bad = file("decks/spanish/" + row.name);
    auto written = write_deck_bundle(deck_, destination_, std::nullopt);
    ASSERT_FALSE(written) << row.name;
    EXPECT_EQ(written.error().kind, IoErrorKind::InvalidData);
    // The prefix is the file's full path with its name cut off, and the name is added again as it
    // should be shown. Only the FF byte changes there, to the replacement character; the tab stays
    // raw in the path and is escaped only in the entry's name.
    EXPECT_EQ(written.error().text,
              "could not add file to deck bundle " +
                  fs::path(bad).string().substr(0, bad.string().size() - row.name.size()) +
                  (row.name == "bad\xff.wav" ? "bad\xef\xbf\xbd.wav" : row.name) + ": " + row.problem)
        << row.name;
    EXPECT_EQ(read_file_bytes(destination_), "previous");
    EXPECT_TRUE(leftover_temporary_files(dir_.path()).empty());
    // Removed so that the next row fails because of its own file and not this one.
    fs::remove(bad);
  }
}

TEST_F(DeckBundleWriterTest, UnreadableSidecarFileLeavesDestinationAndNoTemporaryFile) {
  file("decks/spanish/a.opus");
  file("out/bundle.zip", "previous");
  FailingFileSystem failing;
  // The deck is opened first, so the second opening is that of a.opus.
  failing.fail_at(FsCall::OpenForReading, 2,
                  IoError{IoErrorKind::PermissionDenied, "Permission denied (os error 13)"});
  auto written = write_deck_bundle(deck_, destination_, std::nullopt, failing);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().kind, IoErrorKind::PermissionDenied);
  EXPECT_EQ(written.error().text, "could not open bundle file " +
                                      (dir_.path() / "decks/spanish/a.opus").string() +
                                      ": Permission denied (os error 13)");
  EXPECT_EQ(read_file_bytes(destination_), "previous");
  EXPECT_TRUE(leftover_temporary_files(dir_.path()).empty());
}

// Without the large-file option a file past 4 GiB cannot be stored; the write fails rather than produce an
// archive other readers misread. The file is sparse, so the test costs no disk space.
TEST_F(DeckBundleWriterTest, SidecarFilePastFourGibibytesFailsTheWrite) {
  auto big = file("decks/spanish/big.opus", "");
  // 0x100000000 is 4,294,967,296 bytes, one more than the largest size a plain ZIP field of 32
  // bits can hold.
  fs::resize_file(big, 0x100000000ull);
  file("out/bundle.zip", "previous");
  auto written = write_deck_bundle(deck_, destination_, std::nullopt);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().text,
            "could not write file into deck bundle spanish/big.opus: entry is larger than 4294967295 bytes");
  // The new archive is built under a temporary name, so a failure partway leaves the earlier
  // bundle as it was.
  EXPECT_EQ(read_file_bytes(destination_), "previous");
  EXPECT_TRUE(leftover_temporary_files(dir_.path()).empty());
}

TEST_F(DeckBundleWriterTest, FailuresOfTheArchiveFileNameTheirStep) {
  file("decks/spanish/a.opus", std::string(70000, 'z'));
  const IoError disk_full{IoErrorKind::StorageFull, "No space left on device (os error 28)"};
  struct Row {
    FsCall call;
    int occurrence;
    std::string text;
  };
  // Only the beginning of the temporary name is fixed, so the checks below compare the start and
  // the end of the message and leave out what lies between.
  const std::string temporary = (dir_.path() / "out" / ".bundle.zip.").string();
  // The first read falls in the deck and the third in the sidecar file. The failed write is
  // reported by the step that finishes the archive, not by the entry being added.
  const std::vector<Row> rows = {
      {FsCall::ReadSome, 1, "could not read bundle file " + deck_.string()},
      {FsCall::ReadSome, 3, "could not read bundle file " + (dir_.path() / "decks/spanish/a.opus").string()},
      {FsCall::WriteSome, 1, "could not finish temporary deck bundle " + temporary},
      {FsCall::Sync, 1, "could not flush temporary deck bundle " + temporary},
  };
  for (const auto& row : rows) {
    // Made anew for each row, because the occurrence is counted from the object's first call.
    FailingFileSystem failing;
    failing.fail_at(row.call, row.occurrence, disk_full);
    auto written = write_deck_bundle(deck_, destination_, std::nullopt, failing);
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.error().text.starts_with(row.text)) << written.error().text;
    EXPECT_TRUE(written.error().text.ends_with(": " + disk_full.text)) << written.error().text;
    // No bundle existed before, so even a failure as late as the final flush must not leave one at
    // the destination.
    EXPECT_FALSE(fs::exists(destination_));
    EXPECT_TRUE(leftover_temporary_files(dir_.path()).empty());
  }
}

TEST_F(DeckBundleWriterTest, SnapshotEntryIsNamedAfterTheDatabaseAndRemovedAfterwards) {
  auto review_db = dir_.path() / "decks/spanish.reviews.sqlite3";
  // The store stays open during the write, as it would while the program is running.
  auto store = open_review_store(review_db);
  ASSERT_TRUE(store);
  auto written = write_deck_bundle_with_review_snapshot(deck_, review_db, *store, destination_);
  ASSERT_OK(written);
  // The deck and the snapshot, whose entry has the database's name and not that of the temporary
  // copy.
  EXPECT_EQ(written->file_count, 2u);
  EXPECT_EQ(entry_names(destination_),
            (std::vector<std::string>{"spanish.brelin-deck", "spanish.reviews.sqlite3"}));
  EXPECT_TRUE(leftover_temporary_files(dir_.path()).empty());
  // Counts what is in the destination's folder: the bundle must be alone, so a leftover without
  // the ".tmp" ending would be caught too.
  EXPECT_EQ(std::distance(fs::directory_iterator(destination_.parent_path()), fs::directory_iterator()), 1);
}

TEST(DeckFileSlug, StemMadeSafeForFileNames) {
  struct Row {
    const char* deck;
    const char* slug;
  };
  // Outer spaces are dropped, and characters unfit for a file name become "_", so " a:b?c " gives
  // "a_b_c". A stem with nothing usable left, one that is not UTF-8 and an empty path all give
  // "deck".
  for (const auto& row : std::vector<Row>{{"/d/spanish.brelin-deck", "spanish"},
                                          {"/d/ a:b?c .brelin-deck", "a_b_c"},
                                          {"/d/\xff.brelin-deck", "deck"},
                                          {"/d/\t.brelin-deck", "deck"},
                                          {"/d/x\x7fy.brelin-deck", "x_y"},
                                          {"", "deck"}}) {
    EXPECT_EQ(deck_file_slug(row.deck, 0), row.slug) << row.deck;
  }
}

TEST(BundleSidecarAudioEntry, FirstComponentAndExtension) {
  // The folder name must match exactly, as the refused "Spanish" shows, but the extension may be
  // in either case.
  EXPECT_TRUE(is_bundle_sidecar_audio_entry("spanish/a.opus", "spanish"));
  EXPECT_TRUE(is_bundle_sidecar_audio_entry("spanish/voices/b.WAV", "spanish"));
  EXPECT_FALSE(is_bundle_sidecar_audio_entry("Spanish/a.opus", "spanish"));
  EXPECT_FALSE(is_bundle_sidecar_audio_entry("spanish/audio-manifest.tsv", "spanish"));
  EXPECT_FALSE(is_bundle_sidecar_audio_entry("other/a.wav", "spanish"));
  // A name that is only a dot and letters has no extension, so ".wav" is not an audio file.
  EXPECT_FALSE(is_bundle_sidecar_audio_entry("spanish/.wav", "spanish"));
}

TEST(PathsReferToSameFile, ComponentsOrCanonicalPaths) {
  TempDir dir;
  write_file_bytes(dir / "a", "x");
  fs::create_symlink(dir / "a", dir / "link");
  // The extra "." makes the two spellings differ, yet they lead to the same file.
  EXPECT_TRUE(paths_refer_to_same_file(dir / "a", dir.path() / "." / "a"));
  EXPECT_TRUE(paths_refer_to_same_file(dir / "link", dir / "a"));
  // Neither path exists, so there is nothing to resolve; they match because a doubled slash does
  // not add a component.
  EXPECT_TRUE(paths_refer_to_same_file("missing/x", "missing//x"));
  EXPECT_FALSE(paths_refer_to_same_file(dir / "missing", dir / "a"));
}

}  // namespace
}  // namespace brelin
