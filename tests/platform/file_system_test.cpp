/*
 * Runs the real file system object from system_file_system() against entries planted in a fresh
 * temporary folder, and checks how errno values turn into an error kind and text. Planted links,
 * pipes, devices and folders show which names an open or read accepts, while regular files show
 * that content and limits are exact. Failures are read from the returned result: its kind tells
 * the cases apart, and its text is compared where the wording matters. A last test asks for the
 * path of the running program.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <sys/stat.h>

#include "platform/io_error.h"
#include "platform/program_location.h"
#include "test_support/temp_dir.h"

namespace brelin {
namespace {

using test::TempDir;
using test::write_file_bytes;

TEST(IoErrorFromErrno, KindAndSystemText) {
  struct Row {
    int error_number;
    IoErrorKind kind;
    std::string text;
  };
  // The text is the C library's message followed by the number. 4242 is no known error, so it has
  // to fall through to Other and still keep its number in the text.
  const Row rows[] = {
      {ENOENT, IoErrorKind::NotFound, "No such file or directory (os error 2)"},
      {EEXIST, IoErrorKind::AlreadyExists, "File exists (os error 17)"},
      {EACCES, IoErrorKind::PermissionDenied, "Permission denied (os error 13)"},
      {ENOSPC, IoErrorKind::StorageFull, "No space left on device (os error 28)"},
      {EIO, IoErrorKind::Other, "Input/output error (os error 5)"},
      {4242, IoErrorKind::Other, "Unknown error 4242 (os error 4242)"},
  };
  for (const auto& row : rows) {
    auto error = io_error_from_errno(row.error_number);
    EXPECT_EQ(error.kind, row.kind) << row.error_number;
    EXPECT_EQ(error.text, row.text);
  }
}

TEST(SystemFileSystem, ExclusiveCreationNeverFollowsALink) {
  TempDir dir;
  // The link points at a name that does not exist, so an open that followed it would create the
  // target. AlreadyExists together with the still absent target shows that the link itself counted
  // as the existing entry.
  std::filesystem::create_symlink(dir / "target-that-does-not-exist", dir / "trap");
  auto& fs = system_file_system();
  auto created = fs.create_new_file(dir / "trap");
  ASSERT_FALSE(created);
  EXPECT_EQ(created.error().kind, IoErrorKind::AlreadyExists);
  EXPECT_FALSE(std::filesystem::exists(dir / "target-that-does-not-exist"));

  // Followed, the dangling link leads nowhere, and that is a successful answer of Missing, not an
  // error. Unfollowed, the same name is reported as the link it is.
  EXPECT_EQ(*fs.file_kind(dir / "trap", FollowLinks::Yes), FileKind::Missing);
  EXPECT_EQ(*fs.file_kind(dir / "trap", FollowLinks::No), FileKind::SymbolicLink);
  EXPECT_EQ(*fs.file_kind(dir.path(), FollowLinks::Yes), FileKind::Folder);
}

TEST(SystemFileSystem, ListsNamesAndReadsBack) {
  TempDir dir;
  auto& fs = system_file_system();
  {
    // The inner block ends the life of the file handle before the folder is listed and the file is
    // read back.
    auto file = fs.create_new_file(dir / "a");
    ASSERT_TRUE(file);
    ASSERT_TRUE(write_all(fs, *file, "hello"));
    ASSERT_TRUE(fs.sync(*file));
  }
  std::filesystem::create_directory(dir / "sub");
  auto names = fs.list_folder(dir.path());
  ASSERT_TRUE(names);
  // A folder is listed in no particular order, so the names are sorted before the comparison. They
  // are bare names, without the folder in front.
  std::sort(names->begin(), names->end());
  EXPECT_EQ(*names, (std::vector<std::filesystem::path>{"a", "sub"}));
  // The limit is inclusive: "hello" has 5 bytes and a limit of 5 lets it through.
  EXPECT_EQ(*fs.read_whole_file(dir / "a", 5), "hello");
  EXPECT_EQ(fs.list_folder(dir / "missing").error().kind, IoErrorKind::NotFound);
  EXPECT_FALSE(*path_exists(fs, dir / "missing"));
  EXPECT_TRUE(*path_exists(fs, dir / "sub"));
}

TEST(SystemFileSystem, ReadWholeFileWhateverItsAnnouncedSize) {
  TempDir dir;
  auto& fs = system_file_system();
  // The last of the 200,000 bytes differs from the rest, so content of the right length but with a
  // wrong tail would not compare equal.
  std::string large(200'000, 'x');
  large.back() = 'y';
  write_file_bytes(dir / "large", large);
  write_file_bytes(dir / "empty", "");
  EXPECT_EQ(*fs.read_whole_file(dir / "large", large.size()), large);
  EXPECT_EQ(*fs.read_whole_file(dir / "empty", 0), "");
  // The kernel announces no size for its own files, which are read until they end all the same.
  auto status = fs.read_whole_file("/proc/self/status", 1 << 20);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->starts_with("Name:")) << *status;
  EXPECT_EQ(fs.read_whole_file(dir / "missing", 1).error().kind, IoErrorKind::NotFound);
}

// Whatever is planted under a name the program reads whole, the read ends at once: a link to a regular file
// is followed (a deck kept elsewhere), anything else that is not a regular file is refused unread, and a file
// longer than the reader allows is refused as too large.
TEST(SystemFileSystem, WholeFileReadsTakeOnlyRegularFilesUpToTheirLimit) {
  TempDir dir;
  auto& fs = system_file_system();
  write_file_bytes(dir / "deck", "0123456789");
  std::filesystem::create_symlink(dir / "deck", dir / "link to deck");
  // Opening a pipe for reading normally waits until a writer comes, and none ever does here.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // Reading /dev/zero yields bytes without end, so a reader that waited for the end of the file
  // would not return.
  std::filesystem::create_symlink("/dev/zero", dir / "zero");
  std::filesystem::create_directory(dir / "folder");
  // A row with content expects both readers to succeed, and a row without it expects both to fail
  // with the given text. The deck has 10 bytes, so a limit of 10 passes and a limit of 9 is too
  // large by one byte.
  const struct {
    const char* name;
    std::size_t limit;
    std::optional<std::string> content;
    std::string error;
  } rows[] = {
      {"link to deck", 10, "0123456789", ""},
      {"deck", 9, std::nullopt, "file is too large"},
      {"fifo", 100, std::nullopt, "not a regular file"},
      {"zero", 100, std::nullopt, "not a regular file"},
      {"folder", 100, std::nullopt, "not a regular file"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto started = std::chrono::steady_clock::now();
    auto whole = fs.read_whole_file(dir / row.name, row.limit);
    auto at_most = read_file_at_most(dir / row.name, row.limit);
    // The two seconds cover both reads. The steady clock keeps a change of the system time from
    // disturbing the measurement.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    if (row.content) {
      ASSERT_TRUE(whole);
      EXPECT_EQ(*whole, *row.content);
      ASSERT_TRUE(at_most);
      EXPECT_EQ(*at_most, *row.content);
    } else {
      ASSERT_FALSE(whole);
      EXPECT_EQ(whole.error().kind, IoErrorKind::InvalidData);
      EXPECT_EQ(whole.error().text, row.error);
      ASSERT_FALSE(at_most);
      EXPECT_EQ(at_most.error().text, row.error);
    }
  }
  EXPECT_EQ(fs.last_byte(dir / "fifo").error().text, "not a regular file");
  EXPECT_FALSE(fs.open_for_reading(dir / "fifo"));
  // A pipe nobody reads refuses a writer at once.
  EXPECT_FALSE(fs.open_for_appending(dir / "fifo"));
  // Unlike the pipe, /dev/zero accepts a writer, so this refusal has to come from looking at the
  // kind of file behind the link.
  EXPECT_EQ(fs.open_for_appending(dir / "zero").error().text, "not a regular file");
}

TEST(SystemFileSystem, LastByte) {
  TempDir dir;
  auto& fs = system_file_system();
  write_file_bytes(dir / "line", "a\tb\n");
  write_file_bytes(dir / "empty", "");
  // Two layers are told apart: the outer result says whether the file could be read, the inner
  // optional whether it had a byte at all. An empty file is therefore a success without a value,
  // while an absent one is an error.
  EXPECT_EQ(*fs.last_byte(dir / "line"), std::optional<char>('\n'));
  EXPECT_EQ(*fs.last_byte(dir / "empty"), std::nullopt);
  EXPECT_EQ(fs.last_byte(dir / "missing").error().kind, IoErrorKind::NotFound);
}

TEST(SystemProgramLocation, IsTheRunningExecutable) {
  auto executable = system_program_location().executable_path();
  ASSERT_TRUE(executable);
  // The expected name is that of the test binary, so renaming the build target breaks this check.
  EXPECT_EQ(executable->filename(), "file_system_test");
}

}  // namespace
}  // namespace brelin
