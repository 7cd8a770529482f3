#include "backups/restore_journal.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <string>

#include "backups/deck_bundle.h"
#include "engine/deck_paths.h"
#include "settings/translations.h"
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
  const InstallJournal putting_back{"words.brelin-deck", fs::path("/backups/words-1.zip"), {}, true};
  EXPECT_EQ(decode_install_journal(encode_install_journal(putting_back)).value(), putting_back);
}

TEST(InstallJournalCoding, RefusesDamagedBytes) {
  const std::string good = encode_install_journal(kJournal);
  for (const std::string& bytes :
       {""s, good.substr(0, good.size() - 1), "other-journal\0w.brelin-deck\0\0"s,
        "brelin-restore-journal-1\0\0\0"s, "brelin-restore-journal-1\0w.brelin-deck\0\0f../x\0"s,
        "brelin-restore-journal-1\0w.brelin-deck\0\0f/etc/x\0"s,
        "brelin-restore-journal-1\0w.brelin-deck\0\0xw/a.opus\0"s,
        "brelin-restore-journal-1\0w.brelin-deck\0\0f\0"s,
        "brelin-restore-journal-1\0w.brelin-deck\0\0fw.brelin-deck\0dw\0fw.brelin-deck\0"s}) {
    auto decoded = decode_install_journal(bytes);
    ASSERT_FALSE(decoded) << bytes;
    EXPECT_EQ(decoded.error().text, "the restore journal is damaged");
  }
}

const std::vector<InstallStep> kDeckSteps = {
    {"words", true}, {"words/a.opus", false}, {"words/b.wav", false}, {"words.brelin-deck", false}};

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
  fs::path backups() const { return dir_ / "backups"; }
  fs::path backup() const { return backups() / "words-1.zip"; }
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
  auto finished = finish_interrupted_restore(deck(), backups(), 0);
  ASSERT_OK(finished);
  EXPECT_EQ(finished->outcome, InterruptedRestore::Finished);
  EXPECT_EQ(letters(), "BBB");
  EXPECT_EQ(folder_listing(decks()),
            (std::vector<std::string>{"words", "words.brelin-deck", "words/a.opus", "words/b.wav"}));
}

TEST_F(InterruptedRestoreTest, ALostStagedFilePutsTheSafetyBackupBack) {
  fs::rename(staging() / "words/a.opus", decks() / "words/a.opus");
  fs::remove(staging() / "words/b.wav");
  fs::remove(decks() / "words/b.wav");
  write_journal();
  auto finished = finish_interrupted_restore(deck(), backups(), 0);
  ASSERT_OK(finished);
  EXPECT_EQ(finished->outcome, InterruptedRestore::PutBack);
  EXPECT_EQ(letters(), "AAA");
  EXPECT_FALSE(fs::exists(install_journal_path(staging())));
  EXPECT_FALSE(fs::exists(staging()));
}

// The program folder may be renamed, moved or mounted elsewhere between the kill and the next opening: the
// journal is followed where it now lies, and a lost file's safety backup is found by its name there.
TEST_F(InterruptedRestoreTest, AJournalIsFollowedWhereverTheProgramFolderNowIs) {
  struct Case {
    std::string name;
    bool lose_a_file;
    InterruptedRestore outcome;
    std::string letters;
  };
  for (const auto& row : {Case{"every staged file there", false, InterruptedRestore::Finished, "BBB"},
                          Case{"a staged file lost", true, InterruptedRestore::PutBack, "AAA"}}) {
    SCOPED_TRACE(row.name);
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
    SetUp();
    fs::rename(staging() / "words/a.opus", decks() / "words/a.opus");
    if (row.lose_a_file) {
      fs::remove(staging() / "words/b.wav");
      fs::remove(decks() / "words/b.wav");
    }
    write_journal();
    const fs::path moved = dir_ / "moved";
    fs::create_directory(moved);
    fs::rename(decks(), moved / "decks");
    fs::rename(backups(), moved / "backups");
    auto finished = finish_interrupted_restore(moved / "decks/words.brelin-deck", moved / "backups", 0);
    ASSERT_OK(finished);
    EXPECT_EQ(finished->outcome, row.outcome);
    fs::rename(moved / "decks", decks());
    EXPECT_EQ(letters(), row.letters);
    EXPECT_FALSE(fs::exists(install_journal_path(staging())));
  }
}

TEST_F(InterruptedRestoreTest, AnotherDecksJournalAndAFolderWithoutOneAreLeftAlone) {
  EXPECT_EQ(finish_interrupted_restore(deck(), backups(), 0).value().outcome, InterruptedRestore::None);
  write_journal("other.brelin-deck");
  EXPECT_EQ(finish_interrupted_restore(deck(), backups(), 0).value().outcome, InterruptedRestore::None);
  EXPECT_EQ(letters(), "AAA");
  EXPECT_TRUE(fs::exists(install_journal_path(staging())));
}

// Two journals of one deck: the later restore's moves were made after the earlier one's, so only its journal
// is followed; the earlier one is set aside with its staged files.
TEST_F(InterruptedRestoreTest, OnlyTheNewestJournalOfADeckIsFollowed) {
  const fs::path later = decks() / ".brelin-restore-12-0.tmp";
  write_deck(later, "C");
  write_journal();
  const InstallJournal journal{"words.brelin-deck", backups() / "words-2.zip", kDeckSteps};
  ASSERT_OK(write_file_atomically(install_journal_path(later), encode_install_journal(journal)));
  fs::last_write_time(install_journal_path(staging()),
                      fs::last_write_time(install_journal_path(later)) - std::chrono::seconds(5));
  auto finished = finish_interrupted_restore(deck(), backups(), 0);
  ASSERT_OK(finished);
  EXPECT_EQ(finished->outcome, InterruptedRestore::Finished);
  EXPECT_EQ(letters(), "CCC");
  EXPECT_FALSE(fs::exists(install_journal_path(staging())));
  EXPECT_TRUE(fs::exists(decks() / ".brelin-restore-77-0.journal.set-aside"));
  EXPECT_EQ(finish_interrupted_restore(deck(), backups(), 0).value().outcome, InterruptedRestore::None);
}

TEST_F(InterruptedRestoreTest, AFailedMoveKeepsTheJournalForTheNextOpening) {
  write_journal();
  FailingFileSystem failing;
  failing.fail_at(FsCall::Rename, 2, IoError{IoErrorKind::PermissionDenied, "denied"});
  auto finished = finish_interrupted_restore(deck(), backups(), 0, failing);
  ASSERT_FALSE(finished);
  EXPECT_EQ(finished.error().text, "could not install restored sidecar file from " +
                                       (staging() / "words/b.wav").string() + " to " +
                                       (decks() / "words/b.wav").string() + ": denied");
  EXPECT_TRUE(fs::exists(install_journal_path(staging())));
  EXPECT_EQ(finish_interrupted_restore(deck(), backups(), 0).value().outcome, InterruptedRestore::Finished);
  EXPECT_EQ(letters(), "BBB");
}

// The journal is the restore's commit point: every file it names is on the disk before it is written, and
// every move it lists is on the disk before it is removed.
TEST_F(InterruptedRestoreTest, TheJournalIsWrittenAfterTheStagedFilesReachTheDiskAndRemovedAfterTheMoves) {
  const fs::path folder = fs::canonical(decks());
  write_deck(dir_ / "source", "B");
  const fs::path bundle = dir_ / "b.zip";
  ASSERT_OK(write_deck_bundle(dir_ / "source" / "words.brelin-deck", bundle, std::nullopt));
  fs::remove_all(staging());
  auto plan = open_deck_bundle(bundle, folder);
  ASSERT_OK(plan);
  FailingFileSystem recording;
  ASSERT_OK(restore_deck_bundle(bundle, folder, fs::canonical(dir_.path()) / "backups", 0, *plan, recording));
  EXPECT_EQ(letters(), "BBB");

  const auto events = recording.durability_events();
  const auto find = [&events](const std::string& prefix, const std::string& suffix) {
    return std::find_if(events.begin(), events.end(), [&](const std::string& event) {
      return event.starts_with(prefix) && event.ends_with(suffix);
    });
  };
  const auto written = find("rename ", ".journal");
  ASSERT_NE(written, events.end());
  const fs::path journal = written->substr(written->rfind(' ') + 1);
  const fs::path staged = fs::path(journal).replace_extension(".tmp");
  const auto removed = std::find(events.begin(), events.end(), "remove " + journal.string());
  ASSERT_NE(removed, events.end());
  // One sync of the staging folder's file system makes every staged file and name durable at once.
  EXPECT_LT(std::find(events.begin(), events.end(), "sync_file_system " + staged.string()), written);
  for (const std::string file : {"words.brelin-deck", "words/a.opus", "words/b.wav"})
    EXPECT_EQ(std::find(events.begin(), written, "sync " + (staged / file).string()), written) << file;
  for (const fs::path& moved_into : {folder, folder / "words"}) {
    const auto last_move = std::find_if(events.rbegin(), events.rend(), [&](const std::string& event) {
      return event.starts_with("rename " + staged.string()) &&
             fs::path(event.substr(event.rfind(' ') + 1)).parent_path() == moved_into;
    });
    ASSERT_NE(last_move, events.rend()) << moved_into;
    const auto synced = std::find(last_move.base(), events.end(), "sync_folder " + moved_into.string());
    EXPECT_LT(synced, removed) << moved_into;
  }
}

// Everything below `root` but a restore's journals and staging folders, which recovery sets aside or leaves:
// each entry's kind, a file's bytes and a link's target.
std::map<std::string, std::string> tree_of(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().lexically_relative(root).string();
    if (it->path().filename().string().starts_with(".brelin-restore-")) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (it->is_symlink()) {
      tree[name] = "link " + fs::read_symlink(it->path()).string();
      it.disable_recursion_pending();
    } else if (it->is_directory()) {
      tree[name] = "folder";
    } else {
      tree[name] = read_file_bytes(it->path());
    }
  }
  return tree;
}

// The address space this process has mapped.
rlim_t mapped_bytes() {
  std::ifstream statm("/proc/self/statm");
  rlim_t pages = 0;
  statm >> pages;
  return pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}

// A chain of `depth` folders named `name` below `folder`, made one below the other, and a file `file` of a
// few bytes in the last one when named: its paths may be longer than a path from the root may be.
void make_folder_chain(const fs::path& folder, const std::string& name, int depth,
                       const std::string& file = {}) {
  fs::create_directories(folder);
  int at = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(at, 0);
  for (int level = 0; level < depth; ++level) {
    ASSERT_EQ(::mkdirat(at, name.c_str(), 0700), 0);
    const int inner = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(at);
    ASSERT_GE(inner, 0);
    at = inner;
  }
  if (!file.empty()) {
    const int written = ::openat(at, file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    EXPECT_GE(written, 0);
    EXPECT_EQ(::write(written, "crafted", 7), 7);
    ::close(written);
  }
  ::close(at);
}

// The folder of the interrupted restore's test, with another deck and files outside the program folder.
class CraftedJournalTest : public InterruptedRestoreTest {
 protected:
  void SetUp() override {
    InterruptedRestoreTest::SetUp();
    write_file_in_new_folders(decks() / "other.brelin-deck", "card\n---\nO\n===\n");
    write_file_in_new_folders(decks() / "other.reviews.sqlite3", "other database");
    write_file_in_new_folders(decks() / "other/x.wav", "other audio");
    write_file_in_new_folders(outside() / "secret", "outside");
  }

  fs::path outside() const { return dir_ / "outside"; }

  // Folders named kDeepName, kTooDeep of them below the audio folder: fewer than a path holds, but more
  // than one from the root holds below the staging folder.
  static constexpr int kTooDeep = 127;
  inline static const std::string kDeepName = std::string(31, 'c');
  static std::string too_deep_a_path() {
    std::string path = "words";
    for (int depth = 0; depth < kTooDeep; ++depth) path += '/' + kDeepName;
    return path;
  }

  void write_crafted_journal(const std::vector<InstallStep>& steps, const fs::path& safety_backup) {
    const InstallJournal journal{"words.brelin-deck", safety_backup, steps};
    ASSERT_OK(write_file_atomically(install_journal_path(staging()), encode_install_journal(journal)));
  }

  // The folder as set up, with `craft` applied: everything of it that recovery must leave as it is.
  std::map<std::string, std::string> craft_afresh(const std::function<void()>& craft) {
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
    SetUp();
    craft();
    return tree_of(dir_.path());
  }

  // Loses the staged b.wav before it reached its place, so that the safety backup would be put back.
  void lose_a_staged_file() {
    fs::remove(staging() / "words/b.wav");
    fs::remove(decks() / "words/b.wav");
  }
};

// Journals that name more than the deck's own entries, or lead through links, are refused whole: nothing
// in or outside the folder changes, and the deck still opens.
TEST_F(CraftedJournalTest, AJournalReachingBeyondTheDecksOwnEntriesIsRefused) {
  struct Case {
    std::string name;
    std::function<void()> craft;
    bool names_the_backup = true;  // the box may name only a backup that passed the check
  };
  const auto staged_step = [this](std::string path) {
    return [this, path] {
      write_file_in_new_folders(staging() / path, "crafted");
      write_crafted_journal({{"words.brelin-deck", false}, {path, false}}, backup());
    };
  };
  const std::vector<Case> cases = {
      {"another deck", staged_step("other.brelin-deck")},
      {"another deck's database", staged_step("other.reviews.sqlite3")},
      {"a file of another deck's folder", staged_step("other/x.wav")},
      {"a hidden file", staged_step(".hidden")},
      {"a linked staging folder",
       [this] {
         fs::remove_all(staging());
         write_deck(outside() / "staged", "E");
         fs::create_directory_symlink(outside() / "staged", staging());
         write_crafted_journal(kDeckSteps, backup());
       }},
      {"a link inside the staging folder",
       [this] {
         fs::remove_all(staging() / "words");
         write_deck(outside() / "staged", "E");
         fs::create_directory_symlink(outside() / "staged" / "words", staging() / "words");
         write_crafted_journal(kDeckSteps, backup());
       }},
      {"another deck's safety backup",
       [this] {
         lose_a_staged_file();
         const fs::path backup = dir_ / "backups" / "words-2.zip";
         ASSERT_OK(write_deck_bundle(decks() / "other.brelin-deck", backup, std::nullopt));
         write_crafted_journal(kDeckSteps, backup);
       },
       false},
      {"a safety backup outside the backups folder, none of its name inside",
       [this] {
         lose_a_staged_file();
         fs::remove(backup());
         write_deck(outside() / "evil", "E");
         const fs::path backup = outside() / "words-1.zip";
         ASSERT_OK(write_deck_bundle(outside() / "evil" / "words.brelin-deck", backup, std::nullopt));
         write_crafted_journal(kDeckSteps, backup);
       },
       false},
      {"a safety backup not named for the deck",
       [this] {
         lose_a_staged_file();
         write_crafted_journal(kDeckSteps, outside() / "secret");
       },
       false},
      {"a staged database that is another deck's too",
       [this] {
         fs::create_hard_link(decks() / "other.reviews.sqlite3", staging() / "words.reviews.sqlite3");
         write_crafted_journal({{"words.brelin-deck", false}, {"words.reviews.sqlite3", false}}, backup());
       }},
      {"a staged audio file that is a file outside too",
       [this] {
         fs::remove(staging() / "words/a.opus");
         fs::create_hard_link(outside() / "secret", staging() / "words/a.opus");
         write_crafted_journal(kDeckSteps, backup());
       }},
      {"a linked audio folder and a lost step",
       [this] {
         fs::remove_all(decks() / "words");
         fs::create_directory(outside() / "audio");
         fs::create_directory_symlink(outside() / "audio", decks() / "words");
         write_crafted_journal({{"words.brelin-deck", false}, {"words.reviews.sqlite3", false}}, backup());
       }},
      {"one step twice",
       [this] {
         auto steps = kDeckSteps;
         steps.push_back(steps[1]);
         write_crafted_journal(steps, backup());
       }},
      {"one step twice, spelled another way",
       [this] {
         auto steps = kDeckSteps;
         steps.push_back({"words//a.opus", false});
         write_crafted_journal(steps, backup());
       }},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const auto before = craft_afresh(row.craft);
    auto finished = finish_interrupted_restore(deck(), backups(), 0);
    ASSERT_OK(finished);
    EXPECT_EQ(finished->outcome, InterruptedRestore::SetAside);
    EXPECT_EQ(finished->safety_backup, row.names_the_backup ? std::optional(backup()) : std::nullopt);
    for (const Language language : {Language::Spanish, Language::Galician})
      EXPECT_NE(translated_text(language, finished->reason), finished->reason) << "told in English only";
    EXPECT_EQ(tree_of(dir_.path()), before);
    EXPECT_FALSE(fs::exists(fs::symlink_status(install_journal_path(staging()))));
    EXPECT_TRUE(fs::exists(decks() / ".brelin-restore-77-0.journal.set-aside"));
  }
}

// Journals that cannot be followed never stop an opening. This deck's own is set aside; one whose deck
// cannot be told, or another deck's, is left as it is for that deck.
TEST_F(CraftedJournalTest, ADamagedJournalNeverBlocksTheDeck) {
  const std::string good = encode_install_journal({"words.brelin-deck", backup(), kDeckSteps});
  struct Case {
    std::string name;
    std::function<void()> craft;
    bool own;
  };
  const auto bytes = [this](std::string text) {
    return [this, text] { write_file_bytes(install_journal_path(staging()), text); };
  };
  // A whole journal of a bundle's worth of file steps, written as text: held as paths in the test, their
  // steps alone would take more memory than the child may.
  const auto bundle_of_steps = [this](const std::optional<fs::path>& safety_backup,
                                      const std::function<std::string(std::uint64_t)>& step) {
    return [this, safety_backup, step] {
      std::string text = encode_install_journal({"words.brelin-deck", safety_backup, {}});
      for (std::uint64_t file = 0; file < kMaxBundleEntries; ++file) text += "f" + step(file) + '\0';
      ASSERT_LE(text.size(), kMaxJournalBytes);
      write_file_bytes(install_journal_path(staging()), text);
    };
  };
  const std::vector<Case> cases = {
      {"truncated", bytes(good.substr(0, good.size() - 3)), true},
      {"a step cut short", bytes(good + "fwords/"), true},
      {"a missing safety backup",
       [this] {
         lose_a_staged_file();
         fs::remove(backup());
         write_crafted_journal(kDeckSteps, backup());
       },
       true},
      {"empty", bytes(""), false},
      {"without its header", bytes("journal\0words.brelin-deck\0\0"s), false},
      {"a folder", [this] { fs::create_directory(install_journal_path(staging())); }, false},
      {"another deck's, damaged", bytes("brelin-restore-journal-1\0other.brelin-deck\0\0xbroken\0"s), false},
      {"a link to a file that never ends",
       [this] { fs::create_symlink("/dev/zero", install_journal_path(staging())); }, false},
      {"empty fields up to the largest journal read",
       [this, good] {
         std::string fields = good;
         fields.resize(kMaxJournalBytes, '\0');
         write_file_bytes(install_journal_path(staging()), fields);
       },
       true},
      {"a step more than a bundle holds",
       [this] {
         InstallJournal journal{"words.brelin-deck", backup(), {{"words", true}}};
         for (std::uint64_t file = 0; file < kMaxBundleEntries; ++file)
           journal.steps.push_back({"words/" + std::to_string(file) + ".wav", false});
         write_file_bytes(install_journal_path(staging()), encode_install_journal(journal));
       },
       true},
      // Far deeper than any bundle's audio: set aside.
      {"every step a hundred and twenty-five folders deep",
       bundle_of_steps(backup(),
                       [](std::uint64_t file) {
                         std::string path = "words/";
                         for (int depth = 0; depth < 124; ++depth) path += "d/";
                         return path + std::to_string(file);
                       }),
       true},
      // What a restore of a bundle with long names writes: followed, and as no staged file is left and no
      // deck was replaced, dropped.
      {"every step a long name",
       bundle_of_steps(std::nullopt,
                       [](std::uint64_t file) {
                         const std::string number = std::to_string(file);
                         return "words/" + std::string(250 - number.size(), 'n') + number;
                       }),
       true},
      // A staged file that no call can name, so its move could never be made: set aside.
      {"a staged file deeper than a path from the root may be",
       [this] {
         make_folder_chain(staging() / "words", kDeepName, kTooDeep, "f");
         write_crafted_journal({{"words.brelin-deck", false}, {too_deep_a_path() + "/f", false}}, backup());
       },
       true},
      // Folders no call can name in the deck's folder, so they could never be made: set aside.
      {"a folder deeper than a path may be",
       [this] {
         write_crafted_journal({{"words.brelin-deck", false}, {too_deep_a_path() + '/' + kDeepName, true}},
                               backup());
       },
       true},
      // As many steps as the components allow, each at the bottom of one deep chain of real folders in both
      // the staging and the deck's folders: each folder is looked at once, not once for every step in it.
      // Without a safety backup, so that only the journal's checks are timed.
      {"a bundle's worth of steps at the bottom of deep real folders",
       [this] {
         // As deep as a path from the root may reach, which makes the checks costliest.
         constexpr int kDepth = 1900;
         make_folder_chain(staging() / "words", "d", kDepth);
         make_folder_chain(decks() / "words", "d", kDepth);
         std::string folder = "words";
         for (int depth = 0; depth < kDepth; ++depth) folder += "/d";
         std::vector<InstallStep> steps{{"words.brelin-deck", false}};
         while ((steps.size() + 1) * (kDepth + 2) <= kMaxJournalComponents)
           steps.push_back({folder + '/' + std::to_string(steps.size()), false});
         ASSERT_OK(write_file_atomically(install_journal_path(staging()),
                                         encode_install_journal({"words.brelin-deck", std::nullopt, steps})));
       },
       true},
      {"a folder of a name longer than a name may be",
       [this] {
         write_crafted_journal({{"words.brelin-deck", false}, {"words/" + std::string(256, 'n'), true}},
                               backup());
       },
       true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const auto before = craft_afresh(row.craft);
    // In a child under a memory and time limit: a journal read or decoded without a bound must not take the
    // machine's memory, nor hold the opening.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
#ifndef __SANITIZE_ADDRESS__
      // 200 MB beyond what the test itself has mapped by now, which earlier rows leave grown.
      const rlim_t allowed = mapped_bytes() + (200ull << 20);
      const rlimit memory{allowed, allowed};
      ::setrlimit(RLIMIT_AS, &memory);
      const rlimit processor{2, 2};
      ::setrlimit(RLIMIT_CPU, &processor);
#endif
      ::alarm(20);
      // Out of memory, the child must end here, not in the test's teardown, which would remove the folder.
      try {
        ::_exit(finish_interrupted_restore(deck(), backups(), 0) ? 0 : 1);
      } catch (...) {
        ::_exit(2);
      }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(tree_of(dir_.path()), before);
    EXPECT_EQ(fs::exists(fs::symlink_status(install_journal_path(staging()))), !row.own);
  }
}

// A restore the next opening could not follow safely is refused before anything changes: one whose journal
// would be too large to read back, and one writing through a linked audio folder or a link in it.
TEST_F(CraftedJournalTest, ARestoreWhoseJournalCouldNotBeFollowedChangesNothing) {
  const fs::path bundle = outside() / "b.zip";
  struct Case {
    std::string name;
    std::function<void(BundleRestorePlan&)> craft;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"an audio folder that is a link",
       [this](BundleRestorePlan&) {
         fs::remove_all(decks() / "words");
         fs::create_directory(outside() / "audio");
         fs::create_directory_symlink(outside() / "audio", decks() / "words");
       },
       "the deck's audio folder is a link: " + (decks() / "words").string()},
      {"a folder of the audio folder that is a link",
       [this](BundleRestorePlan&) {
         fs::create_directory(outside() / "voices");
         fs::create_directory_symlink(outside() / "voices", decks() / "words/voices");
       },
       "restore target folder is a link: " + (decks() / "words/voices").string()},
      {"entries with names too long for one journal",
       [](BundleRestorePlan& plan) {
         const std::string folder = "words/" + std::string(200, 'n') + "/";
         while (plan.entries.size() < kMaxBundleEntries) {
           const std::string name = folder + std::string(60, 'a') + std::to_string(plan.entries.size());
           plan.entries.push_back({name, name, false});
         }
       },
       "the restore journal would be too large: the bundle has too many entries or too long names"},
      {"entries too deep for one journal",
       [](BundleRestorePlan& plan) {
         // Each entry one component more than a journal holds on average.
         std::string folder = "words/";
         for (std::size_t depth = 1; depth < kMaxJournalComponents / kMaxBundleEntries; ++depth)
           folder += "d/";
         while (plan.entries.size() < kMaxBundleEntries) {
           const std::string name = folder + std::to_string(plan.entries.size());
           plan.entries.push_back({name, name, false});
         }
       },
       "the restore journal would be too large: the bundle has too many entries or too long names"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    BundleRestorePlan plan;
    const auto before = craft_afresh([&] {
      fs::remove_all(staging());
      write_deck(dir_ / "source", "B");
      write_file_in_new_folders(dir_ / "source" / "words/voices/c.opus", "B voice");
      ASSERT_OK(write_deck_bundle(dir_ / "source" / "words.brelin-deck", bundle, std::nullopt));
      auto opened = open_deck_bundle(bundle, decks());
      ASSERT_OK(opened);
      plan = std::move(*opened);
      row.craft(plan);
    });
    auto restored = restore_deck_bundle(bundle, decks(), backups(), 0, plan);
    ASSERT_FALSE(restored);
    EXPECT_EQ(restored.error().text, row.error);
    EXPECT_EQ(tree_of(dir_.path()), before);
    for (const auto& item : fs::directory_iterator(decks()))
      EXPECT_FALSE(item.path().filename().string().starts_with(".brelin-restore-")) << item.path();
  }
}

// A pipe named like a journal would hold the opening until something wrote into it.
TEST_F(CraftedJournalTest, APipeNamedLikeAJournalIsNotWaitedFor) {
  const fs::path pipe = install_journal_path(staging());
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  auto finished =
      std::async(std::launch::async, [this] { return finish_interrupted_restore(deck(), backups(), 0); });
  const bool in_time = finished.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  if (!in_time) {
    // Lets the waiting open through, so that the test ends.
    const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
  }
  EXPECT_TRUE(in_time);
  EXPECT_OK(finished.get());
  EXPECT_EQ(letters(), "AAA");
}

}  // namespace
}  // namespace brelin
