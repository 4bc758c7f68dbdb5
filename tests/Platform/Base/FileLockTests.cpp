/*
 * Exercises exclusive locks on a file or a folder: who is refused, when a lock is given up, and
 * how a refusal differs from other failures. Each attempt returns a FileLock that may not be held
 * and reports through the shared error variable, so isHeldElsewhere() has to be asked before the
 * next attempt overwrites it.
 */
#include "Platform/Base/FileLock.h"

#include "TempFolder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace vorbel {
namespace {

using testing::TempFolder;

// The lock has to belong to the opened file, not to the process: per-process fcntl record locks
// would let the second attempt through.
TEST(FileLock, ASecondLockOnTheSamePathIsRefusedEvenInThisProcess) {
  TempFolder temp;
  std::error_code error;
  FileLock first = FileLock::tryAcquire(temp / "history.lock", error);
  ASSERT_TRUE(first.held()) << error.message();
  EXPECT_EQ(first.path(), temp / "history.lock");

  FileLock second = FileLock::tryAcquire(temp / "history.lock", error);
  EXPECT_FALSE(second.held());
  EXPECT_TRUE(FileLock::isHeldElsewhere(error));

  first.release();
  EXPECT_FALSE(first.held());
  second = FileLock::tryAcquire(temp / "history.lock", error);
  EXPECT_TRUE(second.held());
  EXPECT_TRUE(std::filesystem::exists(temp / "history.lock"));  // the file stays
}

TEST(FileLock, AFolderIsLockedItselfWithNothingMadeInIt) {
  TempFolder temp;
  std::error_code error;
  FileLock first = FileLock::tryAcquireFolder(temp.path(), error);
  ASSERT_TRUE(first.held()) << error.message();
  FileLock second = FileLock::tryAcquireFolder(temp.path(), error);
  EXPECT_FALSE(second.held());
  EXPECT_TRUE(FileLock::isHeldElsewhere(error));
  EXPECT_TRUE(temp.entries().empty());

  first.release();
  // The temporary lock ends with this statement, so the folder is free again afterwards.
  EXPECT_TRUE(FileLock::tryAcquireFolder(temp.path(), error).held());
  EXPECT_FALSE(FileLock::tryAcquireFolder(temp / "missing", error).held());
  EXPECT_FALSE(FileLock::isHeldElsewhere(error));
}

TEST(FileLock, AnotherProcessIsRefusedWhileWeHoldIt) {
  TempFolder temp;
  std::error_code error;
  FileLock lock = FileLock::tryAcquire(temp / "history.lock", error);
  ASSERT_TRUE(lock.held());

  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child opens the path afresh and exits 0 only if it was refused because of the parent's
  // lock. _exit skips destructors, so the child neither deletes the shared temp folder nor runs
  // the remaining tests.
  if (child == 0) {
    std::error_code childError;
    FileLock theirs = FileLock::tryAcquire(temp / "history.lock", childError);
    ::_exit(!theirs.held() && FileLock::isHeldElsewhere(childError) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(FileLock, ReleasedWhenTheOwnerEndsAndKeptAcrossAMove) {
  TempFolder temp;
  const auto path = temp / "history.lock";
  std::error_code error;
  {
    FileLock scoped = FileLock::tryAcquire(path, error);
    ASSERT_TRUE(scoped.held());
  }
  FileLock original = FileLock::tryAcquire(path, error);
  ASSERT_TRUE(original.held());

  // The moved-from object must not unlock when it is destroyed, nor may the move itself open a
  // gap, which the refused attempt below confirms.
  FileLock moved = std::move(original);
  EXPECT_TRUE(moved.held());
  EXPECT_FALSE(FileLock::tryAcquire(path, error).held());
  EXPECT_TRUE(FileLock::isHeldElsewhere(error));

  // Assigning over a held lock gives the old one up.
  moved = FileLock();
  EXPECT_TRUE(FileLock::tryAcquire(path, error).held());
}

TEST(FileLock, OtherFailuresAreNotReportedAsHeldElsewhere) {
  TempFolder temp;
  // The link's target exists, so the failure can only come from refusing to follow the link.
  testing::writeBytes(temp / "target", "");
  std::filesystem::create_symlink(temp / "target", temp / "link.lock");

  std::error_code error;
  EXPECT_FALSE(FileLock::tryAcquire(temp / "link.lock", error).held());
  EXPECT_EQ(error, std::errc::too_many_symbolic_link_levels);
  EXPECT_FALSE(FileLock::isHeldElsewhere(error));

  EXPECT_FALSE(FileLock::tryAcquire(temp / "missing" / "x.lock", error).held());
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
  EXPECT_FALSE(FileLock::isHeldElsewhere(error));
}

TEST(FileLock, CreatesTheLockFileWithTheMode) {
  TempFolder temp;
  std::error_code error;
  // 0600 has no group or other bits, so a usual umask such as 022 leaves it unchanged.
  FileLock lock = FileLock::tryAcquire(temp / "a.lock", error, 0600);
  ASSERT_TRUE(lock.held());
  EXPECT_EQ(testing::permissions(temp / "a.lock"), 0600u);
}

}  // namespace
}  // namespace vorbel
