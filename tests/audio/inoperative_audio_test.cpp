/*
 * Checks the scan that finds audio files a deck can no longer play, and the removal that deletes
 * them and drops their lines from the audio manifest. A file is reported because its card is gone
 * or because an Opus file for the same card side hides it. The scan's result is the input of the
 * removal, which works from that list without scanning again. Tests use real files in a temporary
 * folder, and FailingFileSystem makes a chosen call fail, counted per kind of call.
 */
#include "audio/inoperative_audio.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "test_support/expect_ok.h"
#include "test_support/failing_file_system.h"
#include "test_support/temp_dir.h"

namespace brelin {
namespace {

using test::FailingFileSystem;
using test::FsCall;
using test::read_file_bytes;
using test::TempDir;
using test::write_file_bytes;

// The scan matches files to cards by id, so the texts are the same for all cards.
std::vector<Datum> cards_with_ids(std::initializer_list<std::uint64_t> ids) {
  std::vector<Datum> cards;
  for (std::uint64_t id : ids) cards.push_back(Datum{id, "p", "r", false});
  return cards;
}

class InoperativeAudioTest : public ::testing::Test {
 protected:
  InoperativeAudioTest() { std::filesystem::create_directories(folder()); }
  std::filesystem::path folder() const { return dir_ / "French"; }
  std::filesystem::path deck() const { return dir_ / "French.brelin-deck"; }
  // The content is no real audio, which is enough because files are judged by their names. Adding
  // a name again restores a file that an earlier removal deleted.
  void add(std::initializer_list<const char*> names) {
    for (const char* name : names) write_file_bytes(folder() / name, "audio");
  }
  // A failed scan marks the test as failed and yields an empty list, so the caller's comparison
  // still runs. The folder and the paths are checked here, which lets the tests compare names and
  // reasons alone.
  std::vector<std::pair<std::string, InoperativeReason>> scanned(std::span<const Datum> cards) {
    auto scan = scan_deck_audio_folder(deck(), cards);
    EXPECT_OK(scan);
    std::vector<std::pair<std::string, InoperativeReason>> found;
    if (!scan) return found;
    EXPECT_EQ(scan->audio_folder, folder());
    for (const auto& file : scan->files) {
      EXPECT_EQ(file.path, folder() / file.file_name);
      found.emplace_back(file.file_name, file.reason);
    }
    return found;
  }

  TempDir dir_;
};

using Found = std::vector<std::pair<std::string, InoperativeReason>>;

TEST_F(InoperativeAudioTest, FindsRemovedCardsAndHiddenWavFilesOnly) {
  // Only card 12 exists. Its prompt.WAV is hidden by prompt.opus, while its response.wav has no
  // Opus file beside it and stays unreported. "+13" is read as a card number, but
  // "12.Prompt.opus", "0.prompt.opus" and the mp3 and bak names are not reported at all.
  add({"12.prompt.opus", "12.prompt.WAV", "12.response.wav", "9.prompt.opus", "10.prompt.opus",
       "12.Prompt.opus", "12.prompt.mp3", "0.prompt.opus", "12.prompt.opus.bak", "notes.txt",
       "audio-manifest.tsv", "+13.response.wav"});
  // A folder and a symbolic link carry names that would count as files of removed cards, and
  // neither is reported.
  std::filesystem::create_directories(folder() / "11.prompt.opus");
  std::filesystem::create_symlink(folder() / "9.prompt.opus", folder() / "99.prompt.opus");
  // The order is that of the characters and not of the numbers: "+13" comes first and "10" stands
  // before "9".
  EXPECT_EQ(scanned(cards_with_ids({12})), (Found{{"+13.response.wav", InoperativeReason::RemovedCard},
                                                  {"10.prompt.opus", InoperativeReason::RemovedCard},
                                                  {"12.prompt.WAV", InoperativeReason::ShadowedFormat},
                                                  {"9.prompt.opus", InoperativeReason::RemovedCard}}));
}

TEST_F(InoperativeAudioTest, OnlyTheNamesThePlayerUsesHideAnotherFormat) {
  // The player never finds 12.prompt.OPUS or 012.prompt.opus, so the WAV file is the one that plays.
  add({"12.prompt.OPUS", "12.prompt.wav", "013.response.opus", "13.response.wav"});
  // "013.response.opus" is taken as a file of card 13, so it is not reported as a removed card's
  // file, yet it does not hide "13.response.wav" either.
  EXPECT_EQ(scanned(cards_with_ids({12, 13})), Found{});
}

TEST_F(InoperativeAudioTest, CardsWithoutIdsKeepNoFile) {
  add({"1.prompt.opus", "2.response.wav"});
  // A card without an id claims no file, so even low numbers count as removed cards.
  const std::vector<Datum> cards{Datum{std::nullopt, "p", "r", false}};
  EXPECT_EQ(scanned(cards), (Found{{"1.prompt.opus", InoperativeReason::RemovedCard},
                                   {"2.response.wav", InoperativeReason::RemovedCard}}));
}

TEST_F(InoperativeAudioTest, NoFolderAndNoStem) {
  std::filesystem::remove_all(folder());
  // A missing folder is a successful scan with no files, which scanned confirms through EXPECT_OK.
  EXPECT_EQ(scanned(cards_with_ids({1})), Found{});
  // The standard stem() of ".." is ".." itself, so this path needs its own refusal; otherwise a
  // parent folder would be scanned as the deck's audio.
  auto no_stem = scan_deck_audio_folder(dir_.path() / "..", cards_with_ids({1}));
  ASSERT_FALSE(no_stem);
  EXPECT_EQ(inoperative_audio_error_text(no_stem.error()), "deck path has no stem");
}

TEST_F(InoperativeAudioTest, AFolderThatCannotBeListedFailsWithItsError) {
  FailingFileSystem fs;
  // The folder exists, and its first listing is made to fail. Unlike a missing folder this must
  // reach the caller as an error and not as an empty result.
  fs.fail_at(FsCall::ListFolder, 1,
             IoError{IoErrorKind::PermissionDenied, "Permission denied (os error 13)"});
  auto scan = scan_deck_audio_folder(deck(), cards_with_ids({1}), fs);
  ASSERT_FALSE(scan);
  EXPECT_EQ(inoperative_audio_error_text(scan.error()), "Permission denied (os error 13)");
}

TEST_F(InoperativeAudioTest, RemovesInNameOrderAndDropsTheirManifestLines) {
  add({"10.prompt.opus", "9.prompt.opus", "5.prompt.opus", "5.prompt.wav"});
  // The name is the text before the first tab, or the whole line when there is none. The lines mix
  // both line endings, the last has no end, and "5.PROMPT.WAV" differs from the deleted file by
  // case only.
  write_file_bytes(folder() / "audio-manifest.tsv",
                   "9.prompt.opus\tvoice\thash\r\n5.prompt.opus\tv\th\r\n5.PROMPT.WAV\tx\r\n5.prompt.wav\n"
                   "10.prompt.opus");
  auto scan = scan_deck_audio_folder(deck(), cards_with_ids({5}));
  ASSERT_TRUE(scan);
  FailingFileSystem fs;
  auto removal = remove_inoperative_audio_files(*scan, fs);
  ASSERT_OK(removal);
  // Three files are deleted: 9 and 10 belong to removed cards and 5.prompt.wav is hidden by its
  // Opus file. Three manifest lines go with them.
  EXPECT_EQ(*removal, (InoperativeAudioRemoval{3, 2, 1, 3}));
  // A rewritten manifest ends its lines with a plain line feed, so the kept first line loses its
  // carriage return.
  EXPECT_EQ(read_file_bytes(folder() / "audio-manifest.tsv"), "5.prompt.opus\tv\th\n5.PROMPT.WAV\tx\n");
  EXPECT_EQ(fs.renames().size(), 1u);  // rewritten through a temporary file
  EXPECT_TRUE(std::filesystem::exists(folder() / "5.prompt.opus"));
  EXPECT_FALSE(std::filesystem::exists(folder() / "10.prompt.opus"));
}

TEST_F(InoperativeAudioTest, AManifestWithoutTheDeletedFilesKeepsItsBytes) {
  add({"3.prompt.wav"});
  // The second line holds a backslash followed by x33. Hex 33 is the character 3, so decoding it
  // would name the deleted file; lines are compared as they stand, and this one is kept.
  const std::string manifest = "7.prompt.opus\tv\r\n\\x33.prompt.wav\r\n";
  write_file_bytes(folder() / "audio-manifest.tsv", manifest);
  auto scan = scan_deck_audio_folder(deck(), cards_with_ids({7}));
  ASSERT_TRUE(scan);
  auto removal = remove_inoperative_audio_files(*scan);
  ASSERT_TRUE(removal);
  EXPECT_EQ(removal->manifest_entries_removed, 0u);
  // With no line to drop the manifest is not rewritten, so its carriage returns survive, and the
  // line for card 7 stays although that file does not exist.
  EXPECT_EQ(read_file_bytes(folder() / "audio-manifest.tsv"), manifest);
}

TEST_F(InoperativeAudioTest, AFailedDeletionStillDropsTheLinesOfTheFilesDeletedBefore) {
  add({"1.prompt.opus", "2.prompt.opus", "3.prompt.opus"});
  write_file_bytes(folder() / "audio-manifest.tsv", "1.prompt.opus\ta\n2.prompt.opus\tb\n3.prompt.opus\tc\n");
  // An empty deck makes all three files removable.
  auto scan = scan_deck_audio_folder(deck(), {});
  ASSERT_TRUE(scan);
  FailingFileSystem fs;
  // Files are deleted in name order, so the second deletion is that of 2.prompt.opus.
  fs.fail_at(FsCall::RemoveFile, 2,
             IoError{IoErrorKind::PermissionDenied, "Permission denied (os error 13)"});
  auto removal = remove_inoperative_audio_files(*scan, fs);
  ASSERT_FALSE(removal);
  EXPECT_EQ(
      inoperative_audio_error_text(removal.error()),
      "could not delete " + (folder() / "2.prompt.opus").string() + ": Permission denied (os error 13)");
  EXPECT_FALSE(std::filesystem::exists(folder() / "1.prompt.opus"));
  EXPECT_TRUE(std::filesystem::exists(folder() / "2.prompt.opus"));
  EXPECT_EQ(read_file_bytes(folder() / "audio-manifest.tsv"), "2.prompt.opus\tb\n3.prompt.opus\tc\n");
}

TEST_F(InoperativeAudioTest, ManifestFailures) {
  add({"1.prompt.opus"});
  // The byte FF cannot occur in UTF-8, so reading the manifest as text fails.
  write_file_bytes(folder() / "audio-manifest.tsv", "1.prompt.opus\t\xff\n");
  auto scan = scan_deck_audio_folder(deck(), {});
  ASSERT_TRUE(scan);
  auto unreadable = remove_inoperative_audio_files(*scan);
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(inoperative_audio_error_text(unreadable.error()), "stream did not contain valid UTF-8");

  // The file is written anew so that this call has something to delete whatever the failed call
  // before it left. The same scan result serves all three calls.
  add({"1.prompt.opus"});
  write_file_bytes(folder() / "audio-manifest.tsv", "1.prompt.opus\n");
  FailingFileSystem fs;
  fs.fail_at(FsCall::Rename, 1, IoError{IoErrorKind::StorageFull, "No space left on device (os error 28)"});
  auto unwritable = remove_inoperative_audio_files(*scan, fs);
  ASSERT_FALSE(unwritable);
  EXPECT_EQ(unwritable.error().kind, InoperativeAudioError::Kind::WriteManifest);
  EXPECT_EQ(read_file_bytes(folder() / "audio-manifest.tsv"), "1.prompt.opus\n");  // the old one stays whole

  add({"1.prompt.opus"});
  std::filesystem::remove(folder() / "audio-manifest.tsv");
  auto without = remove_inoperative_audio_files(*scan);
  ASSERT_TRUE(without);
  // A missing manifest is no failure: one file deleted, one from a removed card, none hidden and
  // no lines dropped.
  EXPECT_EQ(*without, (InoperativeAudioRemoval{1, 1, 0, 0}));
}

}  // namespace
}  // namespace brelin
