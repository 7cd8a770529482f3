#include "backups/restore_journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "backups/deck_bundle.h"
#include "engine/deck_paths.h"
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
using test::write_file_in_new_folders;

using namespace std::string_literals;

const InstallJournal kJournal{"words.brelin-deck",
                              fs::path("/backups/words-1.zip"),
                              {{"words.brelin-deck", false},
                               {"words/voices", true},
                               {"words/voices/a.opus", false},
                               {"words/b.wav", false}}};

TEST(InstallJournalCoding, ReadsBackWhatItWrote) {
  EXPECT_EQ(decode_install_journal(encode_install_journal(kJournal)).value(), kJournal);
  const InstallJournal no_backup{"new.brelin-deck", std::nullopt, {{"new.brelin-deck", false}}};
  EXPECT_EQ(decode_install_journal(encode_install_journal(no_backup)).value(), no_backup);
}

TEST(InstallJournalCoding, RefusesDamagedBytes) {
  const std::string good = encode_install_journal(kJournal);
  for (const std::string& bytes :
       {""s, good.substr(0, good.size() - 1), "other-journal\0w.brelin-deck\0\0"s,
        "brelin-restore-journal-1\0\0\0"s, "brelin-restore-journal-1\0w.brelin-deck\0\0f../x\0"s,
        "brelin-restore-journal-1\0w.brelin-deck\0\0f/etc/x\0"s,
        "brelin-restore-journal-1\0w.brelin-deck\0\0xw/a.opus\0"s,
        "brelin-restore-journal-1\0w.brelin-deck\0\0f\0"s}) {
    auto decoded = decode_install_journal(bytes);
    ASSERT_FALSE(decoded) << bytes;
    EXPECT_EQ(decoded.error().text, "the restore journal is damaged");
  }
}

// A deck folder as an interrupted restore of bundle B over deck A leaves it.
class InterruptedRestoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_deck(decks(), "A");
    write_deck(dir_ / "old", "A");
    ASSERT_OK(write_deck_bundle(dir_ / "old" / "words.brelin-deck", backup(), std::nullopt));
    write_deck(staging(), "B");
  }

  static void write_deck(const fs::path& folder, const std::string& letter) {
    write_file_in_new_folders(folder / "words.brelin-deck", "card\n---\n" + letter + "\n===\n");
    write_file_in_new_folders(folder / "words/a.opus", letter + " audio");
    write_file_in_new_folders(folder / "words/b.wav", letter + " wave");
  }

  fs::path decks() const { return dir_ / "decks"; }
  fs::path staging() const { return decks() / ".brelin-restore-77-0.tmp"; }
  fs::path backup() const { return dir_ / "backups" / "words-1.zip"; }
  fs::path deck() const { return decks() / "words.brelin-deck"; }

  void write_journal(const std::string& deck_name = "words.brelin-deck") {
    const InstallJournal journal{
        deck_name,
        backup(),
        {{"words", true}, {"words/a.opus", false}, {"words/b.wav", false}, {"words.brelin-deck", false}}};
    ASSERT_OK(write_file_atomically(install_journal_path(staging()), encode_install_journal(journal)));
  }

  // The letter of each of the deck's files: deck, a.opus, b.wav.
  std::string letters() const {
    return std::string{read_file_bytes(deck())[9], read_file_bytes(decks() / "words/a.opus")[0],
                       read_file_bytes(decks() / "words/b.wav")[0]};
  }

  TempDir dir_;
};

TEST_F(InterruptedRestoreTest, TheMovesLeftAreDone) {
  // The first move was done before the kill.
  fs::rename(staging() / "words/a.opus", decks() / "words/a.opus");
  write_journal();
  auto finished = finish_interrupted_restore(deck(), 0);
  ASSERT_OK(finished);
  EXPECT_EQ(*finished, InterruptedRestore::Finished);
  EXPECT_EQ(letters(), "BBB");
  EXPECT_EQ(folder_listing(decks()),
            (std::vector<std::string>{"words", "words.brelin-deck", "words/a.opus", "words/b.wav"}));
}

TEST_F(InterruptedRestoreTest, ALostStagedFilePutsTheSafetyBackupBack) {
  fs::rename(staging() / "words/a.opus", decks() / "words/a.opus");
  fs::remove(staging() / "words/b.wav");
  fs::remove(decks() / "words/b.wav");
  write_journal();
  auto finished = finish_interrupted_restore(deck(), 0);
  ASSERT_OK(finished);
  EXPECT_EQ(*finished, InterruptedRestore::PutBack);
  EXPECT_EQ(letters(), "AAA");
  EXPECT_FALSE(fs::exists(install_journal_path(staging())));
  EXPECT_FALSE(fs::exists(staging()));
}

TEST_F(InterruptedRestoreTest, AnotherDecksJournalAndAFolderWithoutOneAreLeftAlone) {
  EXPECT_EQ(finish_interrupted_restore(deck(), 0).value(), InterruptedRestore::None);
  write_journal("other.brelin-deck");
  EXPECT_EQ(finish_interrupted_restore(deck(), 0).value(), InterruptedRestore::None);
  EXPECT_EQ(letters(), "AAA");
  EXPECT_TRUE(fs::exists(install_journal_path(staging())));
}

TEST_F(InterruptedRestoreTest, AFailedMoveKeepsTheJournalForTheNextOpening) {
  write_journal();
  FailingFileSystem failing;
  failing.fail_at(FsCall::Rename, 2, IoError{IoErrorKind::PermissionDenied, "denied"});
  auto finished = finish_interrupted_restore(deck(), 0, failing);
  ASSERT_FALSE(finished);
  EXPECT_EQ(finished.error().text, "could not install restored sidecar file from " +
                                       (staging() / "words/b.wav").string() + " to " +
                                       (decks() / "words/b.wav").string() + ": denied");
  EXPECT_TRUE(fs::exists(install_journal_path(staging())));
  EXPECT_EQ(finish_interrupted_restore(deck(), 0).value(), InterruptedRestore::Finished);
  EXPECT_EQ(letters(), "BBB");
}

}  // namespace
}  // namespace brelin
