// The display text of a written file's path.
#include "platform/absolute_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "test_support/temp_dir.h"

namespace brelin::test {
namespace {

TEST(AbsolutePathText, ExistingFilesResolveMissingOnesJoinTheCurrentFolder) {
  TempDir dir;
  std::filesystem::create_directory(dir / "reports");
  write_file_bytes(dir / "reports" / "a.txt", "x");
  std::filesystem::create_directory_symlink(dir / "reports", dir / "link");
  const std::string canonical_dir = std::filesystem::canonical(dir.path()).native();
  // The relative paths below are resolved against the current folder, so the guard must be in
  // place before the first call.
  CurrentFolderGuard inside(dir.path());

  EXPECT_EQ(absolute_path_text("link/../reports/a.txt"), canonical_dir + "/reports/a.txt");
  EXPECT_EQ(absolute_path_text("link/a.txt"), canonical_dir + "/reports/a.txt");
  // A missing file has nothing to resolve, so its text is the current folder joined with the path
  // as given.
  EXPECT_EQ(absolute_path_text("reports/missing.txt"),
            std::filesystem::current_path().native() + "/reports/missing.txt");
  EXPECT_EQ(absolute_path_text("/no/such/folder/x.txt"), "/no/such/folder/x.txt");
  // The byte FF is not valid UTF-8 and shows as U+FFFD, the bytes EF BF BD.
  EXPECT_EQ(absolute_path_text("/no/such/\xff.txt"), "/no/such/\xEF\xBF\xBD.txt");
}

}  // namespace
}  // namespace brelin::test
