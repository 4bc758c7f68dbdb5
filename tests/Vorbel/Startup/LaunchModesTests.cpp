/*
 * Checks how command-line words choose between starting the application and a mode that ends the
 * run. Each mode function returns a ModeAnswer holding an exit status and whether the launch goes
 * on: {0, true} passes, {1, false} ends with status 1. The modes tested directly write to streams
 * passed in, so their text is compared without capturing the process's own output. runLaunchModes
 * asks a list of such functions in order and returns the status of the first that stops.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "Platform/Base/BuildInfo.h"
#include "Support/FixtureTree.h"
#include "Vorbel/Startup/LaunchModes.h"

namespace vorbel {
namespace {

using testing::FixtureTree;

TEST(LaunchArgumentsTest, FlagsAreComparedWholeAndAfterTheProgramPath) {
  const LaunchArguments arguments{"/usr/bin/-mock", "-dataSource", "mock", "-mockery", "-openDetail"};
  EXPECT_FALSE(hasArgument(arguments, "-mock"));  // the program path and a longer word
  EXPECT_TRUE(hasArgument(arguments, "-openDetail"));
  EXPECT_FALSE(hasArgument(arguments, "-opendetail"));
  EXPECT_EQ(argumentAfter(arguments, "-dataSource"), "mock");
  // The flag is the last word, so no value follows it; the answer is the same as for an absent
  // flag.
  EXPECT_EQ(argumentAfter(arguments, "-openDetail"), std::nullopt);
  EXPECT_EQ(argumentAfter(arguments, "-absent"), std::nullopt);
  // An empty list has no program path to skip, so the search must not start past its end.
  EXPECT_FALSE(hasArgument({}, "-mock"));
}

// Made anew for each case, so text left by one case can't satisfy or spoil the next.
struct Streams {
  std::ostringstream output, error;
};

TEST(LaunchModesTest, HelpAndVersionAnswerWhileOtherArgumentsGoOn) {
  struct Case {
    LaunchArguments arguments;
    ModeAnswer answer;
    std::string output;  // how the output begins
  };
  const Case cases[] = {
      {{"vorbel", "--help"}, {0, false}, "usage: vorbel [-mock]"},
      {{"vorbel", "-mock", "--help", "--version"}, {0, false}, "usage: vorbel [-mock]"},
      {{"vorbel", "--version"}, {0, false}, std::string("vorbel ") + build_info::version + "\n"},
      // A session manager's own arguments are the application's to ignore.
      {{"vorbel", "-session", "1234abc", "--helpful", "-version"}, {0, true}, ""},
      {{"vorbel"}, {0, true}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    Streams streams;
    EXPECT_EQ(answerHelpOrVersion(c.arguments, streams.output), c.answer);
    // rfind from position 0 can match only at the start, which makes this a prefix test. An empty
    // prefix matches any text, so silent cases need the separate comparison below.
    EXPECT_EQ(streams.output.str().rfind(c.output, 0), 0u) << streams.output.str();
    if (c.output.empty()) {
      EXPECT_EQ(streams.output.str(), "");
    }
  }
}

TEST(LaunchModesTest, TheScreenshotExportNeedsAFolder) {
  // A folder that cannot be made ends the export before it draws anything; the pictures
  // themselves are the export's own tests.
  FixtureTree folder;
  // A plain file where the parent folder should be makes creating "file/shots" fail whatever the
  // user's permissions.
  folder.write("file", "not a folder");
  const std::string blocked = (folder.root() / "file" / "shots").string();
  struct Case {
    LaunchArguments arguments;
    ModeAnswer answer;
    std::string error;  // how the error output begins; nothing at all when empty
  };
  // The last row stops at ": " because the reason that follows depends on the path and the
  // system's wording. Its status 1 tells a failed folder from the status 2 of a missing argument.
  const Case cases[] = {
      {{"vorbel"}, {0, true}, ""},
      {{"vorbel", "-exportScreenshotsNow"}, {0, true}, ""},
      {{"vorbel", "-exportScreenshots"}, {2, false}, "screenshots: -exportScreenshots needs a directory\n"},
      {{"vorbel", "-exportScreenshots", blocked}, {1, false}, "screenshots: cannot create " + blocked + ": "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    Streams streams;
    EXPECT_EQ(exportScreenshotsIfRequested(c.arguments, streams.error), c.answer);
    if (c.error.empty()) {
      EXPECT_EQ(streams.error.str(), "");
    } else {
      EXPECT_EQ(streams.error.str().rfind(c.error, 0), 0u) << streams.error.str();
    }
  }
}

// A fixed instant, passed with "UTC", keeps the reports independent of the machine's clock and
// time zone.
const WallTime kReportTime{std::chrono::milliseconds(1'740'834'309'000)};

TEST(LaunchModesTest, TheWidgetFeedReportWithoutTheAppGroupEndsWithStatusOne) {
  Streams streams;
  // The std::nullopt takes the place of the snapshot store. Repeating the flag still gives one
  // message.
  EXPECT_EQ(runWidgetFeedReport({"vorbel", "-widgetFeedReport", "-widgetFeedReport"}, streams.output, streams.error,
                                std::nullopt, kReportTime, "UTC"),
            (ModeAnswer{1, false}));
  EXPECT_EQ(streams.error.str(), "This build has no app group. Run the signed app.\n");
  EXPECT_EQ(streams.output.str(), "");
  EXPECT_EQ(runWidgetFeedReport({"vorbel", "-widgetFeedReports"}, streams.output, streams.error, std::nullopt, kReportTime, "UTC"),
            (ModeAnswer{0, true}));
}

TEST(LaunchModesTest, TheWidgetFeedReportPrintsTheContainersFileAndLog) {
  testing::FixtureTree folder;
  // One line in the log gives "(1 calls)" below. No snapshot file is written, so the report says
  // "never" yet still ends with status 0.
  folder.write("widget-refresh.log", "1 x timeline stat systemSmall 170x170\n");
  Streams streams;
  EXPECT_EQ(runWidgetFeedReport({"vorbel", "-widgetFeedReport"}, streams.output, streams.error,
                                SharedSnapshotStore{folder.root()}, kReportTime, "UTC"),
            (ModeAnswer{0, false}));
  const std::string root = folder.root().string();
  EXPECT_EQ(streams.output.str(), "shared file: " + root + "/widget-snapshot.json\n"
                                  "written: never (missing or unreadable), widgets show waiting\n"
                                  "refresh log: " + root + "/widget-refresh.log (1 calls)\n"
                                  "1 x timeline stat systemSmall 170x170\n");
  EXPECT_EQ(streams.error.str(), "");
}

TEST(LaunchModesTest, TheFirstModeThatStopsEndsTheRunAndLaterOnesAreNotAsked) {
  std::vector<std::string> asked;
  auto mode = [&](std::string name, ModeAnswer answer) {
    // name and answer are copied because the returned function outlives this call; asked is
    // shared, so it records the order across modes.
    return [&asked, name, answer](const LaunchArguments&) {
      asked.push_back(name);
      return answer;
    };
  };
  // The 7 is dropped because its mode lets the launch go on; std::nullopt means no mode stopped
  // it.
  EXPECT_EQ(runLaunchModes({mode("screenshots", {7, true}), mode("report", {0, true})}, {"vorbel"}), std::nullopt);
  EXPECT_EQ(asked, (std::vector<std::string>{"screenshots", "report"}));
  asked.clear();
  EXPECT_EQ(runLaunchModes({mode("screenshots", {1, false}), mode("report", {3, false})}, {"vorbel"}), 1);
  EXPECT_EQ(asked, (std::vector<std::string>{"screenshots"}));
  asked.clear();
  // The first mode passes, so the status is the second one's 3.
  EXPECT_EQ(runLaunchModes({mode("screenshots", {0, true}), mode("report", {3, false})}, {"vorbel"}), 3);
}

}  // namespace
}  // namespace vorbel
