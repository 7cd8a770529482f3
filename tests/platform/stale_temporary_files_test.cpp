#include "platform/stale_temporary_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "test_support/temp_dir.h"

namespace brelin {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kNow = 2'000'000'000;

void write_with_change_time(const fs::path& path, std::int64_t seconds) {
  test::write_file_bytes(path, "x");
  const utimbuf times{static_cast<time_t>(seconds), static_cast<time_t>(seconds)};
  ASSERT_EQ(::utime(path.c_str(), &times), 0) << path;
}

TEST(TemporaryFileName, MatchesOnlyTheWritersOwnPattern) {
  EXPECT_TRUE(
      is_temporary_file_name(temporary_file_path("decks/deck.brelin-deck", 4242, 7).filename().native()));
  EXPECT_TRUE(is_temporary_file_name(".brelin.ini.1.0.tmp"));
  for (const char* name :
       {"deck.brelin-deck", ".deck.1.tmp", "..1.0.tmp", ".deck.1.x.tmp", ".deck.1.0.tmp.bak", "deck.1.0.tmp",
        ".prune-12-3.tmp", ".brelin-restore-12-0.tmp", ".deck.1.0.TMP"}) {
    EXPECT_FALSE(is_temporary_file_name(name)) << name;
  }
}

// Only the writer's own temporary files past an hour go; everything else in the folders stays.
TEST(RemoveStaleTemporaryFiles, RemovesOldTemporaryFilesAndNothingElse) {
  test::TempDir dir;
  const fs::path decks = dir.path() / "decks";
  const fs::path backups = dir.path() / "backups";
  fs::create_directories(decks / "deck");
  fs::create_directories(backups);
  const std::vector<fs::path> stale = {decks / ".deck.brelin-deck.77.0.tmp", backups / ".x.zip.5.12.tmp"};
  const std::vector<fs::path> kept = {
      decks / ".deck.brelin-deck.78.0.tmp",  // an hour old: may still be written
      decks / "deck.brelin-deck",            // not a temporary name
      decks / ".prune-77-0.tmp",             // another pattern
      decks / "deck/.a.opus.77.0.tmp",       // below a listed folder
  };
  for (const auto& path : stale) write_with_change_time(path, kNow - 3601);
  for (const auto& path : kept) write_with_change_time(path, kNow - 3600);
  write_with_change_time(decks / "deck.brelin-deck", kNow - 90'000);
  fs::create_directories(decks / ".folder.1.0.tmp");
  fs::create_symlink(decks / "deck.brelin-deck", decks / ".link.1.0.tmp");

  const std::vector<fs::path> folders = {decks, backups, dir.path() / "reports"};
  EXPECT_EQ(remove_stale_temporary_files(folders, FixedClock(kNow)), stale.size());
  for (const auto& path : stale) EXPECT_FALSE(fs::exists(path)) << path;
  for (const auto& path : kept) EXPECT_TRUE(fs::exists(path)) << path;
  EXPECT_TRUE(fs::exists(decks / ".folder.1.0.tmp"));
  EXPECT_TRUE(fs::is_symlink(decks / ".link.1.0.tmp"));
}

TEST(RemoveStaleTemporaryFiles, CoversTheFoldersBesideTheProgram) {
  test::TempDir dir;
  const FixedProgramLocation program(dir.path() / "brelin");
  std::vector<fs::path> stale;
  for (const char* folder : {"decks", "backups", "reports", "."}) {
    fs::create_directories(dir.path() / folder);
    stale.push_back(dir.path() / folder / ".brelin.ini.9.0.tmp");
    write_with_change_time(stale.back(), kNow - 7200);
  }
  EXPECT_EQ(remove_stale_program_temporary_files(program, FixedClock(kNow)), stale.size());
  for (const auto& path : stale) EXPECT_FALSE(fs::exists(path)) << path;
}

}  // namespace
}  // namespace brelin
