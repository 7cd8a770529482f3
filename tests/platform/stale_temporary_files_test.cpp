/*
 * Checks which leftover temporary files and staging folders are removed, judged by name, age and
 * whether the process named in them still runs. The helpers plant entries with a chosen time and
 * supply the id of an ended process, and a fixed clock makes the ages exact. The tests first pin
 * the name pattern, then run the cleanup over a given list of folders, and last over the folders
 * derived from the program's location.
 */
#include "platform/stale_temporary_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "test_support/temp_dir.h"

namespace brelin {
namespace {

namespace fs = std::filesystem;

// The present as the cleanup sees it. Planted times are counted back from here, so the real clock
// plays no part in the ages.
constexpr std::int64_t kNow = 2'000'000'000;

// Sets the access and modification times to the same second. Anything that alters the entry
// afterwards moves its modification time again, so this has to come last.
void set_change_time(const fs::path& path, std::int64_t seconds) {
  const utimbuf times{static_cast<time_t>(seconds), static_cast<time_t>(seconds)};
  ASSERT_EQ(::utime(path.c_str(), &times), 0) << path;
}

void write_with_change_time(const fs::path& path, std::int64_t seconds) {
  test::write_file_bytes(path, "x");
  set_change_time(path, seconds);
}

// The id of a process that has ended.
std::string ended_process_id() {
  // The child ends at once through _exit, which skips the exit handlers and buffers inherited from
  // the test program.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  // Collecting the child matters: until it is waited for, an ended process keeps its id in the
  // process table and could still look alive.
  int status = 0;
  ::waitpid(child, &status, 0);
  return std::to_string(child);
}

// The test's own process id, which is certain to belong to a running process while the test runs.
const std::string kLive = std::to_string(::getpid());

TEST(TemporaryFileName, MatchesOnlyTheWritersOwnPattern) {
  EXPECT_TRUE(
      is_temporary_file_name(temporary_file_path("decks/deck.brelin-deck", 4242, 7).filename().native()));
  EXPECT_TRUE(is_temporary_file_name(".brelin.ini.1.0.tmp"));
  // Near misses of the pattern of a dot, a base name, a process id, a number and ".tmp": no
  // number, an empty base name, a letter for the number, something after the ending, no leading
  // dot, the names used by pruning and restoring, and an ending in capitals.
  for (const char* name :
       {"deck.brelin-deck", ".deck.1.tmp", "..1.0.tmp", ".deck.1.x.tmp", ".deck.1.0.tmp.bak", "deck.1.0.tmp",
        ".prune-12-3.tmp", ".brelin-restore-12-0.tmp", ".deck.1.0.TMP"}) {
    EXPECT_FALSE(is_temporary_file_name(name)) << name;
  }
}

// Each leftover kind goes once it is past an hour and its process has ended; everything else stays.
TEST(RemoveStaleTemporaryFiles, RemovesOldLeftoversOfEndedProcessesAndNothingElse) {
  test::TempDir dir;
  const fs::path decks = dir.path() / "decks";
  const fs::path backups = dir.path() / "backups";
  fs::create_directories(decks / "deck");
  fs::create_directories(backups);
  const std::string ended = ended_process_id();
  const std::vector<fs::path> stale_files = {
      decks / (".deck.brelin-deck." + ended + ".0.tmp"),
      decks / (".deck.reviews.sqlite3." + ended + ".0.tmp-journal"),
      // The log and its index of a copy killed while it switched its journal mode.
      backups / (".deck.reviews.sqlite3.bak." + ended + ".0.tmp-wal"),
      backups / (".deck.reviews.sqlite3.bak." + ended + ".0.tmp-shm"),
      backups / (".x.zip." + ended + ".12.tmp"),
      backups / (".prune-" + ended + "-3.tmp"),
  };
  const std::vector<fs::path> kept_files = {
      decks / (".deck.brelin-deck." + ended + ".1.tmp"),  // an hour old: may still be written
      decks / (".deck.brelin-deck." + kLive + ".0.tmp"),  // its process still runs
      backups / (".prune-" + kLive + "-0.tmp"),           // the same
      decks / "deck.brelin-deck",                         // not a leftover's name
      decks / (".deck.reviews.sqlite3." + ended + ".0.tmp-wall"),
      decks / (".brelin-restore-" + ended + "-7.journal"),            // a pending restore's journal
      decks / (".brelin-restore-" + ended + "-9.journal.set-aside"),  // one that could not be followed
      decks / (".brelin-restore-" + ended + "-8.tmp"),                // a file with a staging folder's name
      decks / "deck" / (".a.opus." + ended + ".0.tmp"),               // below a listed folder
  };
  // 3601 seconds is one second past the hour, the youngest whole-second age at which a leftover
  // goes.
  for (const auto& path : stale_files) write_with_change_time(path, kNow - 3601);
  // The kept files get the same age, so it is their name, place or process that spares them, not
  // their time.
  for (const auto& path : kept_files) write_with_change_time(path, kNow - 3601);
  // One file is written again at exactly 3600 seconds, which shows that an age of one hour is not
  // yet enough.
  write_with_change_time(decks / (".deck.brelin-deck." + ended + ".1.tmp"), kNow - 3600);

  const fs::path stale_staging = decks / (".brelin-restore-" + ended + "-0.tmp");
  // The number 7 matches the kept journal ending in "-7.journal" of the same process. That journal
  // is what spares this staging folder, while number 0 has none and goes.
  const fs::path pending_staging = decks / (".brelin-restore-" + ended + "-7.tmp");
  const fs::path live_staging = decks / (".brelin-restore-" + kLive + "-0.tmp");
  for (const auto& staging : {stale_staging, pending_staging, live_staging}) {
    fs::create_directories(staging / "deck");
    write_with_change_time(staging / "deck.brelin-deck", kNow - 90'000);
    // The folder's time is set after it is filled, because creating entries inside it updates that
    // time.
    set_change_time(staging, kNow - 7200);
  }
  // A folder or a link under a temporary file's name is left alone, even with an ended process in
  // the name.
  fs::create_directories(decks / (".folder." + ended + ".0.tmp"));
  set_change_time(decks / (".folder." + ended + ".0.tmp"), kNow - 7200);
  fs::create_symlink(decks / "deck.brelin-deck", decks / (".link." + ended + ".0.tmp"));

  // The reports folder was not created, so the call also has to pass over a folder that does not
  // exist.
  const std::vector<fs::path> folders = {decks, backups, dir.path() / "reports"};
  // Six files and one staging folder make 7. A staging folder counts once, whatever it holds.
  EXPECT_EQ(remove_stale_temporary_files(folders, FixedClock(kNow)), stale_files.size() + 1);
  for (const auto& path : stale_files) EXPECT_FALSE(fs::exists(path)) << path;
  EXPECT_FALSE(fs::exists(stale_staging));
  for (const auto& path : kept_files) EXPECT_TRUE(fs::exists(path)) << path;
  EXPECT_TRUE(fs::exists(pending_staging / "deck.brelin-deck"));
  EXPECT_TRUE(fs::exists(live_staging / "deck.brelin-deck"));
  EXPECT_TRUE(fs::exists(decks / (".folder." + ended + ".0.tmp")));
  EXPECT_TRUE(fs::is_symlink(decks / (".link." + ended + ".0.tmp")));
}

TEST(RemoveStaleTemporaryFiles, CoversTheFoldersBesideTheProgramAndTheDecksAudioFolders) {
  test::TempDir dir;
  // The program file itself is not created; its path serves to find the folders beside it.
  const FixedProgramLocation program(dir.path() / "brelin");
  const std::string ended = ended_process_id();
  std::vector<fs::path> stale;
  // The dot stands for the program's own folder. A leftover inside decks/deck was kept when only
  // decks was listed, but here the decks' own folders are covered too.
  for (const char* folder : {"decks", "backups", "reports", ".", "decks/deck"}) {
    fs::create_directories(dir.path() / folder);
    stale.push_back(dir.path() / folder / (".brelin.ini." + ended + ".0.tmp"));
    write_with_change_time(stale.back(), kNow - 7200);
  }
  stale.push_back(dir.path() / "decks/deck" / (".3.prompt.opus." + ended + ".0.tmp"));
  write_with_change_time(stale.back(), kNow - 7200);
  // Five folders with one leftover each and the extra audio file make 6 removals.
  EXPECT_EQ(remove_stale_program_temporary_files(program, FixedClock(kNow)), stale.size());
  for (const auto& path : stale) EXPECT_FALSE(fs::exists(path)) << path;
}

}  // namespace
}  // namespace brelin
