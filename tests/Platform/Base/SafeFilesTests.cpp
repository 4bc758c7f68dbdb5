/*
 * Runs the file helpers against real files, links, folders and a FIFO inside a temporary folder,
 * checking both the result and what is left on disk. The helpers report failure through an error
 * code, either filled in as an argument or returned, so EXPECT_FALSE on a returned code means
 * success. The later tests follow numbered backups, where each new copy pushes the older ones one
 * number up until the limit drops the oldest.
 */
#include "Platform/Base/SafeFiles.h"

#include "TempFolder.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace vorbel {
namespace {

using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;

TEST(SafeFiles, OpensRefuseASymbolicLinkOnlyWhenAsked) {
  TempFolder temp;
  writeBytes(temp / "real.txt", "content");
  std::filesystem::create_directory(temp / "realFolder");
  std::filesystem::create_symlink(temp / "real.txt", temp / "link.txt");
  std::filesystem::create_directory_symlink(temp / "realFolder", temp / "linkFolder");

  std::error_code error;
  EXPECT_FALSE(openFileForReading(temp / "link.txt", SymlinkPolicy::refuse, error));
  // A refused link gives a different code for a file than for a folder: here too many link levels,
  // for openFolder below not a directory.
  EXPECT_EQ(error, std::errc::too_many_symbolic_link_levels);
  EXPECT_TRUE(openFileForReading(temp / "link.txt", SymlinkPolicy::follow, error));
  // The variable still held the refusal from the call before, so this also shows that a successful
  // open clears it.
  EXPECT_FALSE(error);

  EXPECT_FALSE(openFolder(temp / "linkFolder", SymlinkPolicy::refuse, error));
  EXPECT_EQ(error, std::errc::not_a_directory);
  EXPECT_TRUE(openFolder(temp / "linkFolder", SymlinkPolicy::follow, error));
  EXPECT_TRUE(openFolder(temp / "realFolder", SymlinkPolicy::refuse, error));

  EXPECT_FALSE(openFolder(temp / "real.txt", SymlinkPolicy::follow, error));
  EXPECT_EQ(error, std::errc::not_a_directory);
}

TEST(SafeFiles, ReadSmallFileReadsEveryByteUpToTheLimit) {
  TempFolder temp;
  // The explicit length keeps the bytes after the embedded NUL; built from the bare literal, the
  // string would end after "a".
  std::string bytes("a\0b\xff\n", 5);
  writeBytes(temp / "file", bytes);

  std::error_code error;
  EXPECT_EQ(readSmallFile(temp / "file", 5, SymlinkPolicy::refuse, error), bytes);
  EXPECT_FALSE(error);

  // The limit is inclusive: five bytes pass with a limit of 5, while a limit of 4 gives no content
  // at all rather than the first four bytes.
  EXPECT_EQ(readSmallFile(temp / "file", 4, SymlinkPolicy::refuse, error), std::nullopt);
  EXPECT_EQ(error, std::errc::file_too_large);

  writeBytes(temp / "empty", "");
  // An empty file is a successful read of an empty string, distinct from the nullopt of a failure,
  // even with a limit of 0.
  EXPECT_EQ(readSmallFile(temp / "empty", 0, SymlinkPolicy::refuse, error), "");
}

TEST(SafeFiles, ReadSmallFileRefusesWhatIsNotAPlainFile) {
  TempFolder temp;
  writeBytes(temp / "real", "secret");
  std::filesystem::create_symlink(temp / "real", temp / "link");
  std::filesystem::create_directory(temp / "folder");
  // A blocking open of a FIFO for reading waits for a writer, and none ever comes here.
  ASSERT_EQ(::mkfifo((temp / "fifo").c_str(), 0600), 0);

  struct Case {
    const char* name;
    std::errc expected;
  };
  for (const Case& c : {Case{"link", std::errc::too_many_symbolic_link_levels},
                        Case{"folder", std::errc::is_a_directory},
                        Case{"fifo", std::errc::invalid_argument},  // and must not hang
                        Case{"missing", std::errc::no_such_file_or_directory}}) {
    std::error_code error;
    EXPECT_EQ(readSmallFile(temp / c.name, 1024, SymlinkPolicy::refuse, error), std::nullopt)
        << c.name;
    EXPECT_EQ(error, c.expected) << c.name;
  }
}

TEST(SafeFiles, CreateFoldersMakesTheWholeChainWithTheMode) {
  TempFolder temp;
  std::filesystem::path chain = temp / "a" / "b" / "c";
  EXPECT_FALSE(createFolders(chain, 0700));
  EXPECT_TRUE(std::filesystem::is_directory(chain));
  EXPECT_EQ(testing::permissions(temp / "a"), 0700u);
  EXPECT_EQ(testing::permissions(chain), 0700u);

  // Existing folders are fine and keep their own mode.
  std::filesystem::permissions(temp / "a", std::filesystem::perms(0750));
  // The mode applies only to folders the call creates, so "a" stays at 0750 although 0700 is asked
  // for again.
  EXPECT_FALSE(createFolders(chain, 0700));
  EXPECT_EQ(testing::permissions(temp / "a"), 0750u);
  // A trailing slash adds an empty last component to the path, which must not make the call fail.
  EXPECT_FALSE(createFolders(temp.path().string() + "/d/", 0700));
  EXPECT_TRUE(std::filesystem::is_directory(temp / "d"));
}

TEST(SafeFiles, CreateFoldersFailsOnAFileInTheChain) {
  TempFolder temp;
  writeBytes(temp / "file", "x");
  EXPECT_EQ(createFolders(temp / "file", 0700), std::errc::not_a_directory);
  // A file fails the call both as the last component and in the middle of the chain, and its
  // content stays untouched.
  EXPECT_EQ(createFolders(temp / "file" / "below", 0700), std::errc::not_a_directory);
  EXPECT_EQ(readBytes(temp / "file"), "x");
}

TEST(SafeFiles, RenameReplacingReplacesAnOlderTarget) {
  TempFolder temp;
  writeBytes(temp / "new", "new");
  writeBytes(temp / "old", "old");
  EXPECT_FALSE(renameReplacing(temp / "new", temp / "old"));
  EXPECT_EQ(readBytes(temp / "old"), "new");
  EXPECT_EQ(temp.entries(), std::vector<std::string>{"old"});

  // A failed rename must leave the existing target as it was, which the next check reads back.
  EXPECT_EQ(renameReplacing(temp / "missing", temp / "old"), std::errc::no_such_file_or_directory);
  EXPECT_EQ(readBytes(temp / "old"), "new");
}

// Each damaged file set aside keeps the ones before it: the newest at ".bad", then ".bad.1" on,
// up to the number kept; a folder in the way stays where it is.
TEST(SafeFiles, SetAsideKeepsEarlierCopies) {
  TempFolder temp;
  const auto aside = temp / "f.bad";
  // With two older copies kept, the fourth round moves "third" to ".1" and "second" to ".2", and
  // "first" is dropped.
  for (const char* content : {"first", "second", "third", "fourth"}) {
    writeBytes(temp / "f", content);
    EXPECT_FALSE(setAside(temp / "f", aside, 2));
  }
  EXPECT_EQ(readBytes(aside), "fourth");
  EXPECT_EQ(readBytes(temp / "f.bad.1"), "third");
  EXPECT_EQ(readBytes(temp / "f.bad.2"), "second");
  EXPECT_EQ(temp.entries(), (std::vector<std::string>{"f.bad", "f.bad.1", "f.bad.2"})) << "only two older ones kept";

  std::filesystem::remove(temp / "f.bad.1");
  // A folder now occupies the ".1" name, so no copy can move through it and "second" stays at
  // ".2".
  std::filesystem::create_directory(temp / "f.bad.1");
  writeBytes(temp / "f", "fifth");
  EXPECT_FALSE(setAside(temp / "f", aside, 2));
  EXPECT_EQ(readBytes(aside), "fifth");
  EXPECT_TRUE(std::filesystem::is_directory(temp / "f.bad.1"));
  EXPECT_EQ(readBytes(temp / "f.bad.2"), "second");

  // With no source file the call fails, and the newest copy must still be in place afterwards.
  EXPECT_EQ(setAside(temp / "missing", aside), std::errc::no_such_file_or_directory);
  EXPECT_EQ(readBytes(aside), "fifth");
}

// A copy written under a name (not renamed there) makes room the same way first.
TEST(SafeFiles, MakingRoomForACopyKeepsTheEarlierOnes) {
  TempFolder temp;
  const auto copy = temp / "f.ahead";
  for (const char* content : {"first", "second", "third"}) {
    // Must run before the write, which would otherwise truncate the earlier copy. The first round
    // finds nothing to move; the third moves "second" to ".1" and drops "first".
    makeRoomForCopy(copy, 1);
    writeBytes(copy, content);
  }
  EXPECT_EQ(readBytes(copy), "third");
  EXPECT_EQ(readBytes(temp / "f.ahead.1"), "second");
  EXPECT_EQ(temp.entries(), (std::vector<std::string>{"f.ahead", "f.ahead.1"}));
  makeRoomForCopy(temp / "nothing-there");
  EXPECT_EQ(temp.entries().size(), 2u);
}

// A program upgraded while it runs reads "/usr/bin/vorbel (deleted)" through /proc: the path
// without the mark is what the autostart entry and the app list must name.
TEST(SafeFiles, TheDeletedMarkOfALinkTargetIsDropped) {
  // Only one mark at the very end is removed, so a name that itself ends in the mark keeps its
  // own.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/usr/bin/vorbel (deleted)", "/usr/bin/vorbel"},
      {"/usr/bin/vorbel", "/usr/bin/vorbel"},
      {"/tmp/a (deleted) (deleted)", "/tmp/a (deleted)"},
      {" (deleted)", ""},
      {"", ""},
  };
  for (const auto& [target, expected] : cases) EXPECT_EQ(withoutDeletedMark(target), expected) << target;
}

}  // namespace
}  // namespace vorbel
