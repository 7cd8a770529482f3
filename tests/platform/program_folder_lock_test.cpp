/*
 * Checks that a program folder can be locked by one holder at a time, that the lock ends with its
 * holder, and that a lock held elsewhere is told apart from one that could not be taken. One test
 * uses two attempts in one process, another a forked child that is killed while it holds the lock.
 */
#include "platform/program_folder_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "test_support/temp_dir.h"

namespace brelin {
namespace {

using test::TempDir;

TEST(ProgramFolderLock, SecondHolderIsRefusedUntilTheFirstIsGone) {
  TempDir dir;
  {
    auto first = lock_program_folder(dir.path());
    ASSERT_TRUE(first) << program_folder_lock_error_text(first.error());
    EXPECT_TRUE(first->is_held());

    // The second attempt comes from the same process, so a lock owned by the process as a whole,
    // such as an fcntl record lock, would let it through.
    auto second = lock_program_folder(dir.path());
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().kind, ProgramFolderLockError::Kind::HeldElsewhere);
    EXPECT_EQ(program_folder_lock_error_text(second.error()),
              "another process holds the lock " + (dir / "brelin.lock").string());
  }
  EXPECT_TRUE(lock_program_folder(dir.path()));
}

// The system drops the lock of a process that dies, however it dies.
TEST(ProgramFolderLock, KilledHolderLeavesTheFolderFree) {
  TempDir dir;
  // The pipe tells the parent when the child has tried the lock. Without that, the parent could
  // try first and take the lock itself.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto held = lock_program_folder(dir.path());
    // The child sends its outcome as one byte, then sleeps with the lock still held until it is
    // killed.
    const char byte = held ? '1' : '0';
    (void)!::write(ready[1], &byte, 1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(byte, '1');
  EXPECT_FALSE(lock_program_folder(dir.path()));

  ::kill(child, SIGKILL);
  // Waiting for the child makes sure it is gone before the folder is locked again; kill alone
  // returns earlier.
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(lock_program_folder(dir.path()));
}

TEST(ProgramFolderLock, FolderThatCannotHoldTheLockFileIsAnotherError) {
  TempDir dir;
  auto locked = lock_program_folder(dir / "missing");
  ASSERT_FALSE(locked);
  // With no folder to hold the lock file, nobody else can be holding it, so the kind must differ
  // from HeldElsewhere.
  EXPECT_EQ(locked.error().kind, ProgramFolderLockError::Kind::CouldNotLock);
  EXPECT_EQ(program_folder_lock_error_text(locked.error()), "could not lock " +
                                                                (dir / "missing" / "brelin.lock").string() +
                                                                ": No such file or directory (os error 2)");
}

}  // namespace
}  // namespace brelin
