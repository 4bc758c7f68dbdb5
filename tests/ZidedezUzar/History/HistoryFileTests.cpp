/*
 * Exercises saving, loading, setting aside, locking and moving history files on a real file
 * system, inside temporary folders. HistoryFile derives the paths of the lock and the kept copies
 * from the history's own path, and load answers with an outcome plus an optional history. Its bool
 * argument stands for holding the lock: only with true is a bad file renamed. HistoryLock gives
 * one holder at a time the right to save, and the legacy moves respect both the lock and names
 * already taken. Many tests also check the log, so the capture is made before the calls it
 * observes.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#include "Platform/Base/Log.h"
#include "Platform/Base/TempFolder.h"
#include "Support/ScopedEnvironment.h"
#include "ZidedezUzar/History/HistoryFile.h"
#include "ZidedezUzar/History/HistoryLock.h"

namespace vorbel {
namespace {

namespace fs = std::filesystem;
using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;
using Outcome = HistoryFile::LoadOutcome;

// Equal arguments give equal histories and different ones differ, so a test can tell by the value
// which save a file came from.
MinuteHistory oneMinute(double value = 1) {
  MinuteHistory history;
  history.append(600, {{SeriesKey(SeriesKey::Case::cpuDieF), {value, value, value}}});
  return history;
}

// XDG_DATA_HOME pointed at a test folder.
struct ScopedDataHome : testing::ScopedEnvironment {
  // Tests declare this after the TempFolder it points at, so it is destroyed before that folder
  // object.
  explicit ScopedDataHome(const fs::path& folder) : ScopedEnvironment("XDG_DATA_HOME", folder.string()) {}
};

TEST(HistoryFile, NamesAndPlaces) {
  TempFolder temp;
  ScopedDataHome home(temp.path());
  EXPECT_EQ(HistoryFile::standardFolder(), temp / "Vorbel");
  EXPECT_EQ(HistoryFile::legacyFolder(), temp / "vorbel-set");
  const auto file = HistoryFile::standard("this-mac");
  // The result is empty for a refused name, so it is tested before use.
  ASSERT_TRUE(file);
  EXPECT_EQ(file->path(), temp / "Vorbel" / "history-this-mac.bin");
  EXPECT_EQ(file->lockPath(), temp / "Vorbel" / "history-this-mac.lock");
  EXPECT_EQ(file->quarantinePath(), temp / "Vorbel" / "history-this-mac.bin.bad");
  EXPECT_EQ(HistoryFile::standard("this-mac-mock")->path().filename(), "history-this-mac-mock.bin");
}

TEST(HistoryFile, NamesThatWouldLeaveTheFolderAreRefused) {
  TempFolder temp;
  ScopedDataHome home(temp.path());
  // The explicit length keeps the zero byte in the name. Without it the string would end at "a",
  // which holds nothing to refuse.
  for (const std::string& name : {std::string("../x"), std::string("a/b"), std::string(".."),
                                  std::string("a\0b", 3)}) {
    EXPECT_FALSE(HistoryFile::standard(name)) << name;
  }
}

TEST(HistoryFile, LoadOutcomes) {
  TempFolder temp;
  const HistoryFile file(temp / "history-m.bin");
  LogCapture log;
  // A missing file is an ordinary outcome and leaves no line in the log.
  EXPECT_EQ(file.load(true), (HistoryFile::LoadResult{Outcome::missing, std::nullopt}));
  EXPECT_TRUE(log.lines().empty());

  // Saving returns an error code, so false means success here and in the tests below.
  ASSERT_FALSE(file.save(oneMinute()));
  EXPECT_EQ(file.load(true), (HistoryFile::LoadResult{Outcome::loaded, oneMinute()}));
}

TEST(HistoryFile, AFileThatDoesNotDecodeIsSetAsideOnlyWithTheLock) {
  TempFolder temp;
  const HistoryFile file(temp / "history-m.bin");
  writeBytes(file.path(), "garbage");
  // An earlier bad copy already sits at the quarantine path, to show that it moves on to ".1" and
  // is not overwritten.
  writeBytes(file.quarantinePath(), "older bad file");
  LogCapture log;

  EXPECT_EQ(file.load(false).outcome, Outcome::unreadable);
  EXPECT_EQ(readBytes(file.path()), "garbage");
  EXPECT_TRUE(log.contains("history", "would not load, left in place: notAHistoryFile"));

  EXPECT_EQ(file.load(true).outcome, Outcome::quarantined);
  EXPECT_FALSE(fs::exists(file.path()));
  EXPECT_EQ(readBytes(file.quarantinePath()), "garbage");
  EXPECT_EQ(readBytes(file.quarantinePath().string() + ".1"), "older bad file") << "an earlier copy is kept";
  EXPECT_TRUE(log.contains("history", "would not load: notAHistoryFile; set aside as " +
                                          file.quarantinePath().string()));
}

// A copy kept aside before buckets are dropped keeps the copies made before it, as set-aside
// bad files do: a second start with a wrong clock must not replace the first one's copy. The
// ahead copy is of the file on disk; the pruned one is of the history given.
TEST(HistoryFile, CopiesKeptAsideKeepTheEarlierOnes) {
  struct Case {
    const char* name;
    // Lambdas that capture nothing convert to this plain function pointer, so each case can carry
    // its own way of making a copy.
    std::error_code (*keep)(const HistoryFile& file, const MinuteHistory& history);
    fs::path (HistoryFile::*copyPath)() const;
  };
  const Case cases[] = {
      {"ahead",
       [](const HistoryFile& file, const MinuteHistory& history) {
         if (auto error = file.save(history)) return error;
         return file.keepAheadCopy();
       },
       &HistoryFile::aheadCopyPath},
      {"pruned",
       [](const HistoryFile& file, const MinuteHistory& history) {
         return file.keepPrunedCopy(history);
       },
       &HistoryFile::prunedCopyPath}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    const HistoryFile file(temp / "history-m.bin");
    // The parentheses are needed because a call binds tighter than the member pointer operator.
    const fs::path copy = (file.*c.copyPath)();
    EXPECT_EQ(copy, temp / ("history-m.bin." + std::string(c.name)));

    // After value 1 the copy holds 1; after 2 it holds 2 and ".1" holds 1; after 3 it holds 3,
    // ".1" holds 2 and ".2" holds 1. A higher number is an older copy.
    for (double value : {1.0, 2.0, 3.0}) EXPECT_FALSE(c.keep(file, oneMinute(value)));
    // Loading without the lock keeps a copy that fails to decode where it is, so the check cannot
    // rename what it inspects.
    EXPECT_EQ(HistoryFile(copy).load(false).history, oneMinute(3));
    EXPECT_EQ(HistoryFile(copy.string() + ".1").load(false).history, oneMinute(2));
    EXPECT_EQ(HistoryFile(copy.string() + ".2").load(false).history, oneMinute(1));
  }
}

// Nothing saved yet: there is no file to copy, and nothing is made up in its place.
TEST(HistoryFile, AnAheadCopyNeedsAFileOnDisk) {
  TempFolder temp;
  const HistoryFile file(temp / "history-m.bin");
  EXPECT_EQ(file.keepAheadCopy(), std::errc::no_such_file_or_directory);
  EXPECT_FALSE(fs::exists(file.aheadCopyPath()));
}

TEST(HistoryFile, ASymbolicLinkIsSetAsideNeverFollowed) {
  TempFolder temp;
  const HistoryFile file(temp / "history-m.bin");
  const HistoryFile elsewhere(temp / "root-only.bin");
  // The link's target is a valid history, so the refusal below can only come from the link itself
  // and not from the bytes behind it.
  ASSERT_FALSE(elsewhere.save(oneMinute()));
  fs::create_symlink(elsewhere.path(), file.path());
  LogCapture log;
  EXPECT_EQ(file.load(false).outcome, Outcome::unreadable);
  EXPECT_EQ(file.load(true).outcome, Outcome::quarantined);
  // The link is renamed, not its target, which still loads under its own name at the end.
  EXPECT_TRUE(fs::is_symlink(file.quarantinePath()));
  EXPECT_TRUE(log.contains("history", "symbolic link"));
  EXPECT_EQ(elsewhere.load(true).outcome, Outcome::loaded);
}

TEST(HistoryFile, AFileThatCannotBeSetAsideStaysInPlaceAsUnreadable) {
  TempFolder temp;
  const HistoryFile file(temp / "history-m.bin");
  writeBytes(file.path(), "garbage");
  fs::create_directories(file.quarantinePath() / "taken");  // the rename fails
  LogCapture log;
  // Even with the lock the outcome falls back to unreadable, so a caller is not told that the path
  // has been cleared.
  EXPECT_EQ(file.load(true).outcome, Outcome::unreadable);
  EXPECT_EQ(readBytes(file.path()), "garbage");
  EXPECT_TRUE(log.contains("history", "Could not set the bad history file aside, left in place"));
}

TEST(HistoryFile, AFileThatCannotBeReadStaysInPlace) {
  TempFolder temp;
  const HistoryFile file(temp / "history-m.bin");
  fs::create_directory(file.path());  // reading fails, but not because of the bytes
  LogCapture log;
  EXPECT_EQ(file.load(true).outcome, Outcome::unreadable);
  EXPECT_TRUE(fs::is_directory(file.path()));
  // A failed read says nothing about the content, so the path is not set aside although the lock
  // is held.
  EXPECT_FALSE(fs::exists(file.quarantinePath()));
  EXPECT_TRUE(log.contains("history", "could not be read, left in place"));
}

TEST(HistoryFile, AFailedWriteLeavesTheOldFileWhole) {
  TempFolder temp;
  HistoryFile file(temp / "folder" / "history-m.bin");
  ASSERT_FALSE(file.save(oneMinute(1)));  // creates the folder
  const std::string before = readBytes(file.path());

  MinuteHistory big = oneMinute(2);
  // Together with minute 600 this makes 2400 minutes of two series, 32 bytes each, so the file is
  // over 76,800 bytes and every cut below falls inside it.
  for (int m = 601; m < 3000; ++m) big.append(m, {{SeriesKey::coreLoad(1), {1, 1, 1}}});
  // The cuts fail the first write, stop within the first block's counts, and stop past the 2400
  // buckets, which end at byte 19,216.
  for (std::size_t cut : {std::size_t{0}, std::size_t{10}, std::size_t{20000}}) {
    std::size_t written = 0;
    file.setWriteCallForTesting([&](int fd, const void* data, std::size_t size) -> ssize_t {
      if (written >= cut) {
        errno = EIO;
        return -1;
      }
      // Writes up to the cut succeed, possibly short, and the next call fails. With a cut of 10
      // the first call takes 10 bytes and the second returns EIO.
      const std::size_t n = std::min(size, cut - written);
      written += n;
      return ::write(fd, data, n);
    });
    EXPECT_TRUE(file.save(big)) << cut;
    EXPECT_EQ(readBytes(file.path()), before) << cut;
    // Nothing but the old file may remain, so a partly written file must not be left in the
    // folder.
    EXPECT_EQ(TempFolder::entriesOf(temp / "folder"), std::vector<std::string>{"history-m.bin"});
  }
  // The replacement call refers to variables of the loop that are gone by now, so it must be
  // removed before the next save.
  file.setWriteCallForTesting({});
  ASSERT_FALSE(file.save(big));
  EXPECT_EQ(file.load(true).history, big);
}

TEST(HistoryLock, OneHolderAtATime) {
  TempFolder temp;
  const HistoryFile file(temp / "sub" / "history-m.bin");
  LogCapture log;
  // Both locks live in one process and still exclude each other, which classic per-process POSIX
  // record locks would not do.
  HistoryLock first(file);
  HistoryLock second(file);
  EXPECT_TRUE(first.acquire());
  EXPECT_TRUE(first.acquire());  // held: nothing opened again
  EXPECT_TRUE(first.isHeld());
  EXPECT_FALSE(second.acquire());
  EXPECT_FALSE(second.acquire());
  // Repeated attempts stay quiet after the first refusal, so a caller may keep trying without
  // filling the log.
  EXPECT_EQ(log.lines().size(), 1u);  // only the first refusal is logged
  EXPECT_TRUE(log.contains(
      "history",
      "history-m.lock is not free (another copy of the app holds it): history is not saved until it is"));

  first.close();
  EXPECT_FALSE(first.acquire());  // closed for good
  // The lock file stays after closing. If it were deleted, one holder could keep the removed file
  // locked while another locked a new one of the same name.
  EXPECT_TRUE(fs::exists(file.lockPath()));
  EXPECT_TRUE(second.acquire());
  EXPECT_TRUE(log.contains("history", "history-m.lock taken: history saves again"));
}

TEST(HistoryLock, RefusesALockFileThatIsASymbolicLink) {
  TempFolder temp;
  const HistoryFile file(temp / "history-m.bin");
  // The link points at nothing, so following it while creating the lock file would make the
  // target; the check below shows that it does not appear.
  fs::create_symlink(temp / "elsewhere", file.lockPath());
  LogCapture log;
  HistoryLock lock(file);
  EXPECT_FALSE(lock.acquire());
  EXPECT_FALSE(fs::exists(temp / "elsewhere"));
  // The wording comes from the platform, so the expected text is built from the same error code
  // and not written out.
  const std::string reason = std::make_error_code(std::errc::too_many_symbolic_link_levels).message();
  EXPECT_TRUE(log.contains("history", "(" + reason + ")")) << "the reason in words, not a number";
}

TEST(HistoryLock, AFolderThatCannotBeMadeIsNamedAsTheCause) {
  TempFolder temp;
  writeBytes(temp / "not-a-folder", "");  // the data folder's place is taken by a file
  const HistoryFile file(temp / "not-a-folder" / "Vorbel" / "history-m.bin");
  LogCapture log;
  HistoryLock lock(file);
  EXPECT_FALSE(lock.acquire());
  // One line only: the folder is named as the cause, with no second complaint about the lock.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].message, "The history folder " + (temp / "not-a-folder" / "Vorbel").string() + " could not be made (" +
                                        std::make_error_code(std::errc::not_a_directory).message() +
                                        "): history is not saved until it is");
}

TEST(HistoryLegacy, MovesTheLegacyFolderOnlyWhenTheNewOneIsFree) {
  TempFolder temp;
  const fs::path legacy = temp / "vorbel-set";
  const fs::path current = temp / "Vorbel";
  fs::create_directory(legacy);
  writeBytes(legacy / "history-brambel.bin", "x");

  fs::create_directory(current);
  HistoryFile::moveLegacyFolder(legacy, current);
  EXPECT_TRUE(fs::exists(legacy / "history-brambel.bin"));  // the new folder exists, even empty

  fs::remove(current);
  {
    // The inner scope matters: the lock has to be released before the move that is expected to
    // succeed. It is taken on a history file inside the legacy folder, which is enough to hold
    // back the whole folder.
    HistoryLock inUse(HistoryFile(legacy / "history-brambel.bin"));
    ASSERT_TRUE(inUse.acquire());
    LogCapture log;
    HistoryFile::moveLegacyFolder(legacy, current);
    EXPECT_TRUE(log.contains("history", "vorbel-set is in use, not moved"));
    EXPECT_FALSE(fs::exists(current));
  }
  HistoryFile::moveLegacyFolder(legacy, current);
  // The folder moves as a whole, although taking the lock has left a lock file in it.
  EXPECT_FALSE(fs::exists(legacy));
  EXPECT_EQ(readBytes(current / "history-brambel.bin"), "x");

  fs::create_directory(temp / "empty-legacy");
  // An empty legacy folder is moved as well.
  HistoryFile::moveLegacyFolder(temp / "empty-legacy", temp / "empty-new");
  EXPECT_TRUE(fs::is_directory(temp / "empty-new"));
  HistoryFile::moveLegacyFolder(std::nullopt, current);  // nothing to do
}

TEST(HistoryLegacy, MovesTheLegacyMachinesFilesToThisMacsNames) {
  TempFolder temp;
  writeBytes(temp / "history-brambel.bin", "plain");
  writeBytes(temp / "history-brambel-mock.bin", "mock");
  writeBytes(temp / "history-brambel-mock-hot.bin", "hot");
  writeBytes(temp / "history-this-mac-mock.bin", "taken");
  LogCapture log;
  // Only the machine's part of the name changes and the rest is kept, so "-mock-hot" carries over.
  // Where the new name is taken, both files stay as they were, as the "-mock" pair shows.
  HistoryFile::moveLegacy(temp.path(), MachineID::legacyBrambel(), MachineID::thisMac());
  // The names are in byte order, where "-" comes before ".", so "-mock-hot.bin" precedes
  // "-mock.bin".
  EXPECT_EQ(temp.entries(),
            (std::vector<std::string>{"history-brambel-mock.bin", "history-this-mac-mock-hot.bin",
                                      "history-this-mac-mock.bin", "history-this-mac.bin"}));
  EXPECT_EQ(readBytes(temp / "history-this-mac-mock.bin"), "taken");
  EXPECT_EQ(readBytes(temp / "history-this-mac.bin"), "plain");
  EXPECT_TRUE(log.contains("history", "Moved history-brambel.bin to history-this-mac.bin"));
}

}  // namespace
}  // namespace vorbel
