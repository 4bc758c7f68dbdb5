/*
 * Tests the folder of saved speed tests against real files in a temporary tree. Saving writes a
 * private file named after the start time and then prunes the oldest beyond fifty; listing reads
 * back what has the right name and content; removing and cleaning up act only on names of the
 * history's own pattern. The tests place foreign files, links and leftovers beside real results
 * and check that these stay untouched.
 */
#include "SpeedTestUI/SpeedTestHistory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "SpeedTestEngine/SpeedTestFile.h"
#include "SpeedTestUI/SpeedTestSample.h"
#include "Support/FixtureTree.h"

namespace vorbel {
namespace {

// Only the start differs between results, so the order of the list can depend on nothing else in
// them. The seconds count from the Unix epoch.
SpeedTestResult startingAt(std::int64_t seconds) {
  SpeedTestResult result = SpeedTestSample::clean();
  result.startTime = WallTime(std::chrono::seconds(seconds));
  return result;
}

// Uses lstat so that a link would show its own mode and not its target's. If the file is missing,
// the zeroed struct gives mode 0, which matches no expected mode.
mode_t modeOf(const std::filesystem::path& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info.st_mode & 0777;
}

TEST(SpeedTestHistoryTests, SavesPrivatelyListsNewestFirstAndKeepsFifty) {
  testing::FixtureTree root;
  // Two levels that do not exist yet, so the first save has to create both.
  const SpeedTestHistory history(root.root() / "Vorbel" / "Speed Tests");
  EXPECT_TRUE(history.list().empty()) << "a missing folder lists nothing";
  const auto first = history.save(startingAt(1'795'980'600));
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->id.starts_with("speed-test-20261129-193000-")) << first->id;
  EXPECT_EQ(modeOf(history.folder()), 0700u);
  EXPECT_EQ(modeOf(history.folder() / first->id), 0600u);

  // Fifty more results make 51 with the first, one over the limit. Those starting at 601 to 650
  // remain, and the one at 600 goes.
  for (int i = 1; i < 51; ++i) ASSERT_TRUE(history.save(startingAt(1'795'980'600 + i)));
  const auto listed = history.list();
  ASSERT_EQ(listed.size(), 50u);
  EXPECT_EQ(listed.front().result.startTime, startingAt(1'795'980'650).startTime);
  EXPECT_EQ(listed.back().result.startTime, startingAt(1'795'980'601).startTime) << "the oldest was pruned";
  EXPECT_FALSE(std::filesystem::exists(history.folder() / first->id));

  // Starts before all the others, so it is the oldest even though it was written last: age means
  // the test's start, not the time of saving.
  const auto older = history.save(startingAt(1'000'000'000));
  ASSERT_TRUE(older) << "written, then pruned by its own prune";
  EXPECT_FALSE(std::filesystem::exists(history.folder() / older->id));
  EXPECT_EQ(history.list().size(), 50u);
}

TEST(SpeedTestHistoryTests, OnlyItsOwnReadableFilesCountAndLinksAreNeverFollowed) {
  testing::FixtureTree root;
  const SpeedTestHistory history(root.root() / "Speed Tests");
  ASSERT_TRUE(history.save(startingAt(1'795'980'600)));
  const std::string good = SpeedTestFile::encode(startingAt(1'795'990'000)).value_or("");
  // Each file breaks one condition: this one has a fitting name but unreadable content, the next
  // has good content under a foreign name, and the link has a fitting name but leads outside the
  // folder.
  root.write("Speed Tests/speed-test-x.json", "not a result");
  root.write("Speed Tests/other.json", good);
  root.write("outside.json", good);
  ::symlink((root.root() / "outside.json").c_str(), (history.folder() / "speed-test-link.json").c_str());
  const auto listed = history.list();
  ASSERT_EQ(listed.size(), 1u);

  // A link is refused rather than removed, so both it and its target must still be there
  // afterwards.
  EXPECT_EQ(history.remove("speed-test-link.json"), std::errc::permission_denied);
  EXPECT_TRUE(std::filesystem::exists(root.root() / "outside.json"));
  EXPECT_TRUE(std::filesystem::is_symlink(history.folder() / "speed-test-link.json"));
  // Prefix and ending fit, but the slash disqualifies the name. It gets the same answer as a
  // missing file.
  EXPECT_EQ(history.remove("speed-test-../../outside.json"), std::errc::no_such_file_or_directory);
  EXPECT_EQ(history.remove("other.json"), std::errc::no_such_file_or_directory);
  EXPECT_EQ(history.remove("speed-test-gone.json"), std::errc::no_such_file_or_directory);
  std::filesystem::create_directory(history.folder() / "speed-test-folder.json");
  EXPECT_EQ(history.remove("speed-test-folder.json"), std::errc::permission_denied);
  // An empty error code means success, so false is the good outcome here.
  EXPECT_FALSE(history.remove(listed[0].id));
  EXPECT_TRUE(history.list().empty());
  EXPECT_TRUE(std::filesystem::exists(history.folder() / "speed-test-x.json")) << "never pruned or removed";
}

// What a save cut short between creating its temporary file and linking it into place left
// behind goes; results, a save running now and anything not of that exact pattern stay.
TEST(SpeedTestHistoryTests, TemporariesOfSavesCutShortAreRemoved) {
  testing::FixtureTree root;
  const SpeedTestHistory history(root.root() / "Speed Tests");
  const auto kept = history.save(startingAt(1'795'980'600));
  ASSERT_TRUE(kept);
  const auto aged = [&](const std::string& name) {
    root.write("Speed Tests/" + name, "{");
    // Leaves the access time alone and sets the modification time back an hour. Age is what
    // separates a leftover from a save still running.
    const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
    ::utimensat(AT_FDCWD, (history.folder() / name).c_str(), times, AT_SYMLINK_NOFOLLOW);
  };
  // The pattern is a dot, a result name, another dot and six characters. The two names that fit
  // and are old are the ones that go.
  aged(".speed-test-20261129-193000-9f3a07c.json.Ab3xY9");
  aged(".speed-test-a.json.Zz0000");
  // Fits the pattern but has just been written, so another process may still be about to link it
  // into place.
  root.write("Speed Tests/.speed-test-b.json.fresh1", "a save running now");
  // Five characters at the end instead of six; the names after it break the pattern by a longer
  // ending, a foreign prefix or a missing leading dot.
  aged(".speed-test-a.json.short");
  aged(".speed-test-a.json.tmp-Ab3xY9");
  aged(".other.json.Ab3xY9");
  aged("speed-test-a.json.Ab3xY9");
  aged("notes");
  // The name fits and the target is an hour old, so code that followed the link could take it for
  // a leftover.
  std::filesystem::create_symlink(history.folder() / "notes", history.folder() / ".speed-test-c.json.link00");

  EXPECT_EQ(history.removeStaleTemporaries(), 2u);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(history.folder())) {
    left.push_back(entry.path().filename().string());
  }
  std::vector<std::string> expected{".other.json.Ab3xY9",         ".speed-test-a.json.short",
                                    ".speed-test-a.json.tmp-Ab3xY9", ".speed-test-b.json.fresh1",
                                    ".speed-test-c.json.link00",  "notes",
                                    "speed-test-a.json.Ab3xY9",   kept->id};
  // A directory is read in no fixed order, so both lists are sorted before they are compared.
  std::sort(left.begin(), left.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
}

TEST(SpeedTestHistoryTests, NamesCarryTheStartAndARandomPart) {
  const WallTime start = startingAt(1'795'980'600).startTime;
  const std::string a = SpeedTestHistory::fileName(start), b = SpeedTestHistory::fileName(start);
  EXPECT_TRUE(a.starts_with("speed-test-20261129-193000-") && a.ends_with(".json")) << a;
  // Two tests with the same start must not get the same file name, which is what the random part
  // is for.
  EXPECT_NE(a, b);
  // Only the form is checked: prefix, ending and no slash. Nothing needs to stand between prefix
  // and ending.
  for (const std::string name : {"speed-test-a.json", "speed-test-.json"}) EXPECT_TRUE(SpeedTestHistory::isResultName(name));
  for (const std::string name : {"speed-test-a/b.json", "speedtest-a.json", "speed-test-a.json.tmp"}) {
    EXPECT_FALSE(SpeedTestHistory::isResultName(name)) << name;
  }
}

}  // namespace
}  // namespace vorbel
