/*
 * Checks where the per-user private folder lies for different environments, and that a file can be
 * written under a name without ever replacing what is there. The path tests use fixed environments
 * and touch no disk, while the write tests work on real files.
 */
#include "platform/private_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "test_support/temp_dir.h"

namespace brelin {
namespace {

using test::read_file_bytes;
using test::TempDir;
using test::write_file_bytes;

TEST(PrivateUserFolderPath, XdgRuntimeDirWhenAbsoluteElseTmp) {
  // The effective user id is part of the fallback name, so two users get different folders under
  // /tmp.
  const std::string fallback = "/tmp/brelin-" + std::to_string(::geteuid());
  EXPECT_EQ(private_user_folder_path(FixedEnvironment{}), fallback);
  EXPECT_EQ(private_user_folder_path(FixedEnvironment({{"XDG_RUNTIME_DIR", std::string("relative")}})),
            fallback);
  EXPECT_EQ(private_user_folder_path(FixedEnvironment({{"XDG_RUNTIME_DIR", std::string()}})), fallback);
  EXPECT_EQ(private_user_folder_path(FixedEnvironment({{"XDG_RUNTIME_DIR", std::string("/run/user/7")}})),
            "/run/user/7/brelin");
}

TEST(WriteFileWithoutReplacing, WritesANewFileAndLeavesAnExistingOneAlone) {
  TempDir dir;
  auto created = write_file_without_replacing(dir / "tone.wav", "first");
  ASSERT_TRUE(created);
  EXPECT_TRUE(*created);
  // A name already taken is not an error: the call succeeds with false, and the first content
  // stays.
  auto again = write_file_without_replacing(dir / "tone.wav", "second");
  ASSERT_TRUE(again);
  EXPECT_FALSE(*again);
  EXPECT_EQ(read_file_bytes(dir / "tone.wav"), "first");
  // One entry in the folder means that neither write left a helper file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

  // A dangling link under the name is never followed.
  std::filesystem::create_symlink(dir / "target.wav", dir / "link.wav");
  auto linked = write_file_without_replacing(dir / "link.wav", "x");
  ASSERT_TRUE(linked);
  EXPECT_FALSE(*linked);
  EXPECT_FALSE(std::filesystem::exists(dir / "target.wav"));

  auto no_folder = write_file_without_replacing(dir / "missing" / "tone.wav", "x");
  ASSERT_FALSE(no_folder);
  EXPECT_EQ(no_folder.error().kind, IoErrorKind::NotFound);
}

}  // namespace
}  // namespace brelin
