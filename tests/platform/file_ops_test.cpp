/*
 * Checks the file writers on real temporary folders, with FailingFileSystem put in between where a
 * chosen call has to fail or be counted. An atomic write picks a temporary name beside the target
 * by creating and removing a probe, creates and fills that file, flushes it, then renames it over
 * the target and flushes the folder. The tests stop this sequence at its steps and look at three
 * things: the error text, the target's bytes and the names left in the folder. The in-place
 * writer, the name helpers and the app-relative paths are covered after that.
 */
#include "platform/file_ops.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>

#include "test_support/expect_ok.h"
#include "test_support/failing_file_system.h"
#include "test_support/folder_names.h"
#include "test_support/temp_dir.h"

namespace brelin {
namespace {

using test::CurrentFolderGuard;
using test::FailingFileSystem;
using test::FsCall;
using test::names_in;
using test::read_file_bytes;
using test::TempDir;
using test::write_file_bytes;

// The name of attempt 0, which is the one taken in a fresh folder. For process 812 and the target
// "deck" it is ".deck.812.0.tmp". Error texts and the rename source are compared with it, so it
// has to follow the format of temporary_file_path.
std::string first_temporary_name(const std::string& target_name) {
  return "." + target_name + "." + std::to_string(current_process_id()) + ".0.tmp";
}

TEST(WriteFileAtomically, ReplacesTheTargetAndLeavesNoTemporaryFile) {
  TempDir dir;
  write_file_bytes(dir / "deck.brelin-deck", "old");
  auto written = write_file_atomically(dir / "deck.brelin-deck", "new\ncontent");
  ASSERT_OK(written);
  EXPECT_EQ(read_file_bytes(dir / "deck.brelin-deck"), "new\ncontent");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"deck.brelin-deck"});
}

TEST(WriteFileAtomically, CreatesMissingAncestorFolders) {
  TempDir dir;
  auto target = dir / "a" / "b" / "settings.ini";
  ASSERT_TRUE(write_file_atomically_owned_path(target, "x"));
  EXPECT_EQ(read_file_bytes(target), "x");
}

TEST(WriteFileAtomically, BareFileNameUsesTheCurrentFolder) {
  TempDir dir;
  CurrentFolderGuard in(dir.path());
  FailingFileSystem fs;
  ASSERT_TRUE(write_file_atomically("brelin.ini", "[settings]\n", fs));
  EXPECT_EQ(read_file_bytes(dir / "brelin.ini"), "[settings]\n");
  // A bare name has no parent folder to create; the temporary file goes into "." instead, which
  // keeps it in the same folder as the target for the rename.
  EXPECT_EQ(fs.count(FsCall::CreateFolders), 0);
  ASSERT_EQ(fs.renames().size(), 1u);
  EXPECT_EQ(fs.renames()[0].first, std::filesystem::path(".") / first_temporary_name("brelin.ini"));
}

TEST(WriteFileAtomically, UnwritableFolderIsReportedWithTheParentPath) {
  TempDir dir;
  write_file_bytes(dir / "blocker", "a file where a folder should be");
  auto written = write_file_atomically(dir / "blocker" / "sub" / "x.txt", "x");
  ASSERT_FALSE(written);
  // The text names the whole parent folder that was asked for, not "blocker", the part of it that
  // stands in the way.
  EXPECT_EQ(written.error().text, "could not create directory " + (dir / "blocker" / "sub").string() +
                                      ": Not a directory (os error 20)");
}

// One step of the atomic write that is made to fail, with the error text it must lead to.
struct FailedWriteCase {
  const char* name;
  FsCall call;
  // Counted from 1 over the calls of this kind, since one write can make the same call more than
  // once.
  int occurrence;
  std::string expected_action;  // followed by the temporary path or the target
  // True once the failure belongs to the replacement, whose text names the target; before that it
  // names the temporary file.
  bool shows_target;
};

// GoogleTest finds this overload by the argument's type and prints the row's name in a failure
// message.
void PrintTo(const FailedWriteCase& row, std::ostream* out) { *out << row.name; }

class WriteFileAtomicallyFailure : public ::testing::TestWithParam<FailedWriteCase> {};

TEST_P(WriteFileAtomicallyFailure, KeepsTheTargetAndRemovesTheTemporaryFile) {
  const auto& row = GetParam();
  TempDir dir;
  auto target = dir / "deck.brelin-deck";
  write_file_bytes(target, "old");
  FailingFileSystem fs;
  fs.fail_at(row.call, row.occurrence, io_error_from_errno(EIO));

  auto written = write_file_atomically(target, "new", fs);

  ASSERT_FALSE(written);
  auto shown = row.shows_target ? target : dir / first_temporary_name("deck.brelin-deck");
  EXPECT_EQ(written.error().text,
            row.expected_action + " " + shown.string() + ": Input/output error (os error 5)");
  EXPECT_EQ(written.error().kind, IoErrorKind::Other);
  EXPECT_EQ(read_file_bytes(target), "old");
  // The target is the only name left, so the temporary file is gone whichever step failed.
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"deck.brelin-deck"});
}

// The file is flushed twice: after writing, and again as part of the replacement just before the
// rename. That is why the second Sync failure reads "could not replace file" and shows the target,
// while the first shows the temporary file.
INSTANTIATE_TEST_SUITE_P(
    Steps, WriteFileAtomicallyFailure,
    ::testing::Values(
        // the first creation is the probe of the name allocation
        FailedWriteCase{"Create", FsCall::CreateNewFile, 2, "could not create temporary file", false},
        FailedWriteCase{"Write", FsCall::WriteSome, 1, "could not write temporary file", false},
        FailedWriteCase{"Flush", FsCall::Sync, 1, "could not flush temporary file", false},
        FailedWriteCase{"SyncBeforeRename", FsCall::Sync, 2, "could not replace file", true},
        FailedWriteCase{"Rename", FsCall::Rename, 1, "could not replace file", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The rename has replaced the target by then: the caller learns that it is done, with the folder's flush
// as a warning, never that the target kept its old content.
TEST(WriteFileAtomically, FailedFolderSyncAfterTheRenameIsAWarningOfTheDoneReplacement) {
  TempDir dir;
  auto target = dir / "deck.brelin-deck";
  write_file_bytes(target, "old");
  FailingFileSystem fs;
  fs.fail_at(FsCall::SyncFolder, 1, io_error_from_errno(EIO));

  auto written = write_file_atomically(target, "new", fs);

  ASSERT_OK(written);
  // The write counts as a success, so a caller sees the warning only by looking at this field.
  ASSERT_TRUE(written->unflushed_folder);
  EXPECT_EQ(written->unflushed_folder->text, "could not flush the directory after replacing " +
                                                 target.string() + ": Input/output error (os error 5)");
  EXPECT_EQ(written->unflushed_folder->kind, IoErrorKind::Other);
  EXPECT_EQ(read_file_bytes(target), "new");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"deck.brelin-deck"});
}

TEST(ReplaceFileAtomically, FlushedFolderGivesNoWarning) {
  TempDir dir;
  write_file_bytes(dir / "source", "new");
  FailingFileSystem fs;
  auto replaced = replace_file_atomically(dir / "source", dir / "target", fs);
  ASSERT_OK(replaced);
  EXPECT_FALSE(replaced->unflushed_folder);
  // One replacement flushes the folder once, which also shows that the missing warning does not
  // come from a skipped flush.
  EXPECT_EQ(fs.count(FsCall::SyncFolder), 1);
  EXPECT_EQ(read_file_bytes(dir / "target"), "new");
}

// The old file is freed only once a replace has taken its name; one that still has a name keeps every byte.
TEST(FreeUnnamedFileInSteps, FreesAReplacedFileAndLeavesANamedOneWhole) {
  const std::string old_bytes(3 * 1024 * 1024, 'o');
  for (const bool replaced : {true, false}) {
    SCOPED_TRACE(replaced ? "replaced" : "still named");
    TempDir dir;
    write_file_bytes(dir / "copy", old_bytes);
    write_file_bytes(dir / "new", "new");
    // The handle has to be taken before the replacement. Afterwards the name leads to the new
    // file, and only this handle still reaches the old one.
    const FileHandle held = hold_file_for_freeing(dir / "copy");
    ASSERT_TRUE(held.is_open());
    if (replaced) ASSERT_OK(replace_file_atomically(dir / "new", dir / "copy"));
    free_unnamed_file_in_steps(held);
    struct stat held_status {};
    // The size is asked through the handle, because after a replacement the path would give the
    // size of the new file.
    ASSERT_EQ(::fstat(held.fd(), &held_status), 0);
    // A replaced file is cut down to 0 bytes; one that still has its name keeps all 3145728.
    EXPECT_EQ(static_cast<std::size_t>(held_status.st_size), replaced ? 0u : old_bytes.size());
    EXPECT_EQ(read_file_bytes(dir / "copy"), replaced ? "new" : old_bytes);
  }
  TempDir dir;
  EXPECT_FALSE(hold_file_for_freeing(dir / "missing").is_open());
  // A closed handle, such as the one a missing file gives, is accepted, so the result of
  // hold_file_for_freeing can be passed on unchecked.
  free_unnamed_file_in_steps(FileHandle());
  // A pipe in the copy's place has no reader: opening it for writing must not wait for one.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  EXPECT_FALSE(hold_file_for_freeing(dir / "pipe").is_open());
}

TEST(WriteFileAtomically, NameTakenByAnotherWriterIsLeftToIt) {
  TempDir dir;
  const auto temporary = dir / first_temporary_name("brelin.ini");
  FailingFileSystem fs;
  // Another writer creates the same temporary name between the probe and the real creation.
  bool taken = false;
  // The hook runs right after the probe is removed, the moment at which the name is free again but
  // not yet used.
  fs.after_remove_file([&](const std::filesystem::path& removed) {
    // The exchange lets the other writer act once only. Were the write to remove that file by
    // mistake, the hook would otherwise put it back and hide the loss.
    if (removed != temporary || std::exchange(taken, true)) return;
    write_file_bytes(removed, "the other writer's bytes");
  });

  auto written = write_file_atomically(dir / "brelin.ini", "mine", fs);

  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().kind, IoErrorKind::AlreadyExists);
  EXPECT_EQ(written.error().text,
            "could not create temporary file " + temporary.string() + ": File exists (os error 17)");
  // The real creation refuses an existing file, and the cleanup must not touch a file this write
  // did not create.
  EXPECT_EQ(read_file_bytes(temporary), "the other writer's bytes");
  EXPECT_FALSE(std::filesystem::exists(dir / "brelin.ini"));
}

TEST(WriteFileAtomically, WriteThatTakesNoByteFailsWithWriteZero) {
  TempDir dir;
  FailingFileSystem fs;
  // The first write reports success with zero bytes taken. Repeating it could go on forever, so
  // this must end as an error of its own kind.
  fs.write_nothing_at(1);
  auto written = write_file_atomically(dir / "r.txt", "abc", fs);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().kind, IoErrorKind::WriteZero);
  EXPECT_EQ(written.error().text, "could not write temporary file " +
                                      (dir / first_temporary_name("r.txt")).string() +
                                      ": failed to write whole buffer");
  EXPECT_TRUE(names_in(dir.path()).empty());
}

TEST(WriteFileAtomically, InterruptedWriteIsRepeated) {
  TempDir dir;
  FailingFileSystem fs;
  // Only the first write call is interrupted, so the repeated one goes through and the content
  // arrives whole.
  fs.fail_at(FsCall::WriteSome, 1, io_error_from_errno(EINTR));
  ASSERT_TRUE(write_file_atomically(dir / "r.txt", "abc", fs));
  EXPECT_EQ(read_file_bytes(dir / "r.txt"), "abc");
}

TEST(WriteFileAtomically, RefusedReplaceShowsTheSystemMessage) {
  TempDir dir;
  auto target = dir / "locked";
  std::filesystem::create_directory(target);  // a folder cannot be replaced by a file
  write_file_bytes(target / "inside", "kept");
  auto written = write_file_atomically(target, "new");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().text,
            "could not replace file " + target.string() + ": Is a directory (os error 21)");
  EXPECT_EQ(read_file_bytes(target / "inside"), "kept");
  // The rename fails only after the temporary file has been written, so this checks that it was
  // removed again.
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"locked"});
}

TEST(AllocateTemporaryFilePath, SkipsTakenNamesAndRemovesItsProbe) {
  TempDir dir;
  auto target = dir / "deck.brelin-deck";
  // Attempts 0 and 1 are taken, so the search has to go on to number 2.
  write_file_bytes(temporary_file_path(target, current_process_id(), 0), "");
  write_file_bytes(temporary_file_path(target, current_process_id(), 1), "");
  auto allocated = allocate_temporary_file_path(target);
  ASSERT_TRUE(allocated);
  EXPECT_EQ(*allocated, temporary_file_path(target, current_process_id(), 2));
  // Only a name is handed back, not an open file. The caller must still create it in a way that
  // fails if somebody else was faster.
  EXPECT_FALSE(std::filesystem::exists(*allocated));
}

TEST(AllocateTemporaryFilePath, AllThousandNamesTakenIsAPlainError) {
  TempDir dir;
  auto target = dir / "t";
  // Fills the numbers 0 to 999, all that an allocation may try.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    write_file_bytes(temporary_file_path(target, current_process_id(), attempt), "");
  }
  auto allocated = allocate_temporary_file_path(target);
  ASSERT_FALSE(allocated);
  EXPECT_EQ(allocated.error().text, "could not allocate a temporary file name");
  EXPECT_EQ(allocated.error().kind, IoErrorKind::AlreadyExists);
  // Number 1000 is free, but it lies past the last attempt and must not be used.
  EXPECT_FALSE(std::filesystem::exists(temporary_file_path(target, current_process_id(), 1000)));
  // The write gives up along with the allocation and does not fall back to writing the target
  // directly.
  EXPECT_FALSE(write_file_atomically(target, "x"));
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(AllocateTemporaryFilePath, ProbeThatCannotBeRemovedIsReported) {
  TempDir dir;
  FailingFileSystem fs;
  // The first removal is that of the probe itself. A probe that stays behind would block the name,
  // so the allocation fails instead of returning it.
  fs.fail_at(FsCall::RemoveFile, 1, io_error_from_errno(EACCES));
  auto allocated = allocate_temporary_file_path(dir / "t", fs);
  ASSERT_FALSE(allocated);
  EXPECT_EQ(allocated.error().text, "could not remove temporary file probe " +
                                        (dir / first_temporary_name("t")).string() +
                                        ": Permission denied (os error 13)");
  EXPECT_EQ(allocated.error().kind, IoErrorKind::PermissionDenied);
}

TEST(TemporaryFilePath, NamesFollowTheTarget) {
  struct Row {
    std::filesystem::path target;
    std::filesystem::path expected;
  };
  // A target without a folder gets "./" in front. One whose last part is ".." or is not valid
  // UTF-8 has no usable name, so "brelin-file" stands in for it; the folder is kept in both cases.
  const Row rows[] = {
      {"d/deck.brelin-deck", "d/.deck.brelin-deck.812.0.tmp"},
      {"deck", "./.deck.812.0.tmp"},
      {"d/..", "d/.brelin-file.812.0.tmp"},
      {"d/\xff.txt", "d/.brelin-file.812.0.tmp"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(temporary_file_path(row.target, 812, 0), row.expected) << row.target;
  }
  EXPECT_EQ(temporary_file_path("x", 7, 999).filename(), ".x.7.999.tmp");
}

TEST(WriteFileInPlace, CreatesANewFileAndFlushesItsFolder) {
  TempDir dir;
  FailingFileSystem fs;
  // Empty content still has to create the file, along with its missing folder.
  ASSERT_TRUE(write_file_in_place(dir / "decks" / "deck.brelin-deck", "", fs));
  EXPECT_EQ(read_file_bytes(dir / "decks" / "deck.brelin-deck"), "");
  EXPECT_EQ(fs.count(FsCall::SyncFolder), 1);
}

TEST(WriteFileInPlace, ExistingFileIsRefusedAndKept) {
  TempDir dir;
  write_file_bytes(dir / "deck", "mine");
  // This writer creates its file at the final name, so it may only make new files; an existing one
  // is refused before any byte is written.
  auto written = write_file_in_place(dir / "deck", "other");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().kind, IoErrorKind::AlreadyExists);
  EXPECT_EQ(written.error().text,
            "could not create file " + (dir / "deck").string() + ": File exists (os error 17)");
  EXPECT_EQ(read_file_bytes(dir / "deck"), "mine");
}

TEST(WriteFileInPlace, FailedWriteOrFlushRemovesTheNewFile) {
  // The third value tells which path the text shows: the folder when its flush fails, otherwise
  // the file.
  for (auto [call, action, names_folder] :
       {std::tuple{FsCall::WriteSome, "could not write file", false},
        std::tuple{FsCall::Sync, "could not flush file", false},
        std::tuple{FsCall::SyncFolder, "could not flush directory", true}}) {
    TempDir dir;
    FailingFileSystem fs;
    fs.fail_at(call, 1, io_error_from_errno(ENOSPC));
    auto written = write_file_in_place(dir / "deck", "x", fs);
    ASSERT_FALSE(written);
    const auto shown = names_folder ? dir.path() : dir / "deck";
    EXPECT_EQ(written.error().text,
              std::string(action) + " " + shown.string() + ": No space left on device (os error 28)");
    EXPECT_EQ(written.error().kind, IoErrorKind::StorageFull);
    // A failed folder flush also takes the new file away. This differs from the atomic write,
    // where the old content is already replaced and the failure becomes a warning.
    EXPECT_FALSE(std::filesystem::exists(dir / "deck"));
  }
}

TEST(ReplaceFileAtomically, ErrorCarriesNoActionText) {
  TempDir dir;
  auto replaced = replace_file_atomically(dir / "missing", dir / "target");
  ASSERT_FALSE(replaced);
  // The bare system message leaves the wording to the caller; write_file_atomically puts "could
  // not replace file" and the target in front of it.
  EXPECT_EQ(replaced.error().text, "No such file or directory (os error 2)");
  EXPECT_EQ(replaced.error().kind, IoErrorKind::NotFound);
}

TEST(ErrorContext, TextShapes) {
  IoError cause{IoErrorKind::NotFound, "gone (os error 2)"};
  auto single = io_error_with_context("could not open source file", "/d/x y.brelin-deck", cause);
  EXPECT_EQ(single.text, "could not open source file /d/x y.brelin-deck: gone (os error 2)");
  // Adding context changes the text only, so callers can still decide by the kind of the cause.
  EXPECT_EQ(single.kind, IoErrorKind::NotFound);
  // Path bytes that are not valid UTF-8 become U+FFFD, so the error text itself stays valid.
  auto two = io_error_with_rename_context("could not copy file", "/a", "/b/\xff", cause);
  EXPECT_EQ(two.text, "could not copy file from /a to /b/\xEF\xBF\xBD: gone (os error 2)");
  EXPECT_EQ(file_op_error_text(two), two.text);
}

TEST(AppRelativePath, ResolvesAgainstTheExecutableFolder) {
  FixedProgramLocation installed(std::filesystem::path("/opt/brelin/brelin"));
  FixedProgramLocation unknown(std::nullopt);
  // A program path without a folder part gives nothing to resolve against, so it ends up at "./"
  // just like an unknown location.
  FixedProgramLocation bare(std::filesystem::path("brelin"));
  EXPECT_EQ(app_relative_path("backups", installed), "/opt/brelin/backups");
  EXPECT_EQ(app_relative_path("decks/deck.brelin-deck", installed), "/opt/brelin/decks/deck.brelin-deck");
  // An absolute path is returned as it is, whatever the program's folder.
  EXPECT_EQ(app_relative_path("/home/u/deck.brelin-deck", installed), "/home/u/deck.brelin-deck");
  EXPECT_EQ(app_relative_path("brelin.ini", unknown), "./brelin.ini");
  EXPECT_EQ(app_relative_path("brelin.ini", bare), "./brelin.ini");
}

TEST(AppRelativePath, SystemLocationIsThisTestProgram) {
  auto resolved = app_relative_path("backups");
  EXPECT_EQ(resolved, std::filesystem::canonical("/proc/self/exe").parent_path() / "backups");
}

TEST(PathNameParts, StemAndExtension) {
  struct Row {
    std::filesystem::path path;
    std::optional<std::string> stem;
    std::optional<std::string> extension;
  };
  // Only the last dot splits a name, and a leading dot does not: "archive.tar.gz" gives
  // "archive.tar" and "gz", ".hidden" is all stem. A dot at the end leaves no extension rather
  // than an empty one, and a slash at the end is ignored. Stem and extension are checked for valid
  // UTF-8 separately, so one can be missing while the other is given.
  const Row rows[] = {
      {"d/deck.brelin-deck", "deck", "brelin-deck"}, {"d/notes", "notes", std::nullopt},
      {"d/archive.tar.gz", "archive.tar", "gz"},     {"d/.hidden", ".hidden", std::nullopt},
      {"d/trailing.", "trailing", std::nullopt},     {"d/sub/", "sub", std::nullopt},
      {"d/..", std::nullopt, std::nullopt},          {"/", std::nullopt, std::nullopt},
      {"d/\xff.txt", std::nullopt, "txt"},           {"d/x.\xff", "x", std::nullopt},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(path_file_stem_text(row.path), row.stem) << row.path;
    EXPECT_EQ(path_extension_text(row.path), row.extension) << row.path;
  }
}

}  // namespace
}  // namespace brelin
