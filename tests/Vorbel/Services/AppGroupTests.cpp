// Finding the app group the app shares with the widget host, and saying why the feed is off
// when it is not found.
#include <gtest/gtest.h>

#include "Platform/Base/Log.h"
#include "Platform/Base/TempFolder.h"
#include "Support/ScopedEnvironment.h"
#include "Vorbel/Services/AppGroup.h"

namespace vorbel {
namespace {

using testing::ScopedEnvironment;
using testing::TempFolder;

// Three ways it can go: the entitlement is found and the folder can be made, the entitlement is
// missing, or the folder cannot be made. Only the first gives a store, and it logs nothing.
TEST(AppGroupTest, TheAppIsToldWhyTheWidgetFeedIsOff) {
  TempFolder temp;
  const std::filesystem::path installed = temp / "installed" / "bin";
  // The path is asked of the same function the app uses, so the test does not fix where the file
  // lies.
  std::filesystem::create_directories(entitlementsFile(installed).parent_path());
  testing::writeBytes(entitlementsFile(installed), R"({"application-groups": ["Z3KQ9TXV5H.com.kelmora.vorbel"]})");
  // A plain file where a folder is needed: making "a-file/data" below it fails with
  // not_a_directory.
  testing::writeBytes(temp / "a-file", "");
  const std::string container = "app-groups/Z3KQ9TXV5H.com.kelmora.vorbel";
  struct Case {
    std::filesystem::path program;
    std::filesystem::path dataHome;
    std::optional<std::filesystem::path> store;
    std::string logged;
  };
  const std::vector<Case> cases{
      {installed, temp / "data", temp / "data" / container, ""},
      {temp / "build" / "Vorbel", temp / "data", std::nullopt,
       "No app group entitlement in " + entitlementsFile(temp / "build" / "Vorbel").string() + ": widget feed off"},
      {installed, temp / "a-file" / "data", std::nullopt,
       "The app group folder " + (temp / "a-file" / "data" / container).string() + " could not be made (" +
           std::make_error_code(std::errc::not_a_directory).message() + "): widget feed off"},
  };
  for (const Case& c : cases) {
    // Must be in place before the store is looked for, and lasts for this case only.
    ScopedEnvironment dataHome("XDG_DATA_HOME", c.dataHome.string());
    LogCapture log;
    const std::optional<SharedSnapshotStore> store = appGroupStore(c.program, true);
    EXPECT_EQ(store ? std::optional(store->directory) : std::nullopt, c.store) << c.program << " " << c.dataHome;
    const std::vector<LogLine> lines = log.lines();
    if (c.logged.empty()) {
      // The message is only put together on failure, so front() is not called on an empty list.
      EXPECT_TRUE(lines.empty()) << lines.front().message;
    } else {
      // Stops the test before lines[0] is read from an empty list.
      ASSERT_EQ(lines.size(), 1u) << c.logged;
      EXPECT_EQ(lines[0].message, c.logged);
    }
  }
}

}  // namespace
}  // namespace vorbel
