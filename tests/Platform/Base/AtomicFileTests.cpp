/*
 * Replaces files inside a temporary folder and then reads the disk back: either the new content is
 * there in full, or the old file is untouched and no temporary is left beside it. Failures are
 * produced by a write call installed with setWriteCallForTesting before replaceContent runs.
 * replaceContent returns an error code, so EXPECT_FALSE on it means success. Comparing the whole
 * folder listing also catches stray files that a check of the target alone would miss.
 */
#include "Platform/Base/AtomicFile.h"

#include "TempFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace vorbel {
namespace {

using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;

// A write step that hands over at most `chunk` bytes per call and fails with `failure`
// once `budget` bytes have gone through.
AtomicFile::WriteCall limitedWrite(std::size_t budget, std::size_t chunk, int failure) {
  // The lambda is mutable because its own copy of budget counts down from call to call. With a
  // budget of 10 and chunks of 7 it writes 7 bytes, then 3, then fails.
  return [budget, chunk, failure](int fd, const void* data, std::size_t size) mutable -> ssize_t {
    if (budget == 0) {
      errno = failure;
      return -1;
    }
    std::size_t n = std::min({size, chunk, budget});
    budget -= n;
    return ::write(fd, data, n);
  };
}

TEST(AtomicFile, WritesTheContentWithTheExactMode) {
  TempFolder temp;
  // The second round replaces the 0644 file left by the first, so the mode must come from the
  // AtomicFile and not from the file already there.
  for (mode_t mode : {mode_t(0644), mode_t(0600)}) {
    AtomicFile file(temp / "settings.json", mode);
    EXPECT_FALSE(file.replaceContent("first"));
    EXPECT_EQ(readBytes(file.target()), "first");
    EXPECT_EQ(testing::permissions(file.target()), unsigned(mode));
  }
  AtomicFile file(temp / "settings.json");
  // Empty content is a real replacement: it leaves an empty file and doesn't keep the old text.
  EXPECT_FALSE(file.replaceContent(""));
  EXPECT_EQ(readBytes(file.target()), "");
  EXPECT_EQ(temp.entries(), std::vector<std::string>{"settings.json"});
}

TEST(AtomicFile, AFailedWriteAtAnyPointLeavesTheOldFileAndNoTemporary) {
  TempFolder temp;
  const std::string old = "old content that must survive";
  const std::string replacement = "a longer replacement that never lands in full";
  writeBytes(temp / "data", old);
  AtomicFile file(temp / "data");

  // Goes through every point of failure, from before the first byte to one byte short of the end.
  for (std::size_t budget = 0; budget < replacement.size(); ++budget) {
    // A new write call is needed each round, since the previous one has used up its budget.
    file.setWriteCallForTesting(limitedWrite(budget, 7, ENOSPC));
    EXPECT_EQ(file.replaceContent(replacement), std::errc::no_space_on_device) << budget;
    EXPECT_EQ(readBytes(temp / "data"), old) << budget;
    EXPECT_EQ(temp.entries(), std::vector<std::string>{"data"}) << budget;
  }
}

TEST(AtomicFile, PartialWritesAndInterruptionsAreRetried) {
  TempFolder temp;
  AtomicFile file(temp / "data");
  bool interrupt = true;
  file.setWriteCallForTesting([&](int fd, const void* data, std::size_t) -> ssize_t {
    // The assignment is intended: it flips the flag and tests the new value. The first call
    // therefore writes, the second is interrupted, and so on in turn.
    if ((interrupt = !interrupt)) {
      errno = EINTR;
      return -1;
    }
    // Takes one byte whatever size was asked for, so the caller has to move on by the returned
    // count.
    return ::write(fd, data, 1);
  });
  EXPECT_FALSE(file.replaceContent("byte by byte"));
  EXPECT_EQ(readBytes(temp / "data"), "byte by byte");
}

TEST(AtomicFile, AWriteThatMakesNoProgressFailsInsteadOfSpinning) {
  TempFolder temp;
  writeBytes(temp / "data", "old");
  AtomicFile file(temp / "data");
  // Returning 0 is neither progress nor an error, and errno isn't set. A loop that just retried
  // would never end, so this case needs an error of its own.
  file.setWriteCallForTesting([](int, const void*, std::size_t) -> ssize_t { return 0; });
  EXPECT_EQ(file.replaceContent("new"), std::errc::io_error);
  EXPECT_EQ(readBytes(temp / "data"), "old");
  EXPECT_EQ(temp.entries(), std::vector<std::string>{"data"});
}

TEST(AtomicFile, ReplacesASymbolicLinkInsteadOfWritingThroughIt) {
  TempFolder temp;
  writeBytes(temp / "elsewhere", "not ours");
  // Opening the target for writing would follow this link and overwrite the other file. Renaming a
  // temporary onto it replaces the link itself.
  std::filesystem::create_symlink(temp / "elsewhere", temp / "data");
  AtomicFile file(temp / "data");
  EXPECT_FALSE(file.replaceContent("ours"));
  EXPECT_EQ(readBytes(temp / "elsewhere"), "not ours");
  EXPECT_FALSE(std::filesystem::is_symlink(temp / "data"));
  EXPECT_EQ(readBytes(temp / "data"), "ours");
}

// What a kill between creating and renaming leaves behind goes; anything else stays.
TEST(AtomicFile, StaleTemporariesOfItsOwnTargetAreRemoved) {
  TempFolder temp;
  const auto aged = [&](const std::string& name) {
    writeBytes(temp / name, "x");
    // Sets the modification time back by an hour and leaves the access time alone. Age matters
    // because a recent temporary may belong to a save still in progress.
    const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
    ::utimensat(AT_FDCWD, (temp / name).c_str(), times, AT_SYMLINK_NOFOLLOW);
  };
  aged(".data.tmp-Ab3xY9");
  aged(".data.tmp-Zz0000");
  writeBytes(temp / ".data.tmp-fresh1", "a save running now");
  // Near misses from here on: a suffix of five characters instead of six, extra text after the
  // suffix, another target's name and a missing leading dot.
  aged(".data.tmp-short");
  aged(".data.tmp-Ab3xY9.keep");
  aged(".other.tmp-Ab3xY9");
  aged("data.tmp-Ab3xY9");
  aged("elsewhere");
  // The name fits and the file it points to is old, but it is a link and must stay.
  std::filesystem::create_symlink(temp / "elsewhere", temp / ".data.tmp-link00");
  writeBytes(temp / "data", "the file itself");

  // Just the first two names qualify: right pattern, regular file and old enough.
  EXPECT_EQ(AtomicFile(temp / "data").removeStaleTemporaries(), 2u);
  EXPECT_EQ(temp.entries(), (std::vector<std::string>{".data.tmp-Ab3xY9.keep", ".data.tmp-fresh1", ".data.tmp-link00",
                                                      ".data.tmp-short", ".other.tmp-Ab3xY9", "data", "data.tmp-Ab3xY9",
                                                      "elsewhere"}));
}

TEST(AtomicFile, AMissingFolderIsAnErrorAndCreatesNothing) {
  TempFolder temp;
  // The parent folder doesn't exist, and replaceContent must report that and not create it.
  AtomicFile file(temp / "missing" / "data");
  EXPECT_EQ(file.replaceContent("x"), std::errc::no_such_file_or_directory);
  EXPECT_TRUE(temp.entries().empty());
}

}  // namespace
}  // namespace vorbel
