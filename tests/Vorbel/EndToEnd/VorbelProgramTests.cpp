// The real program on a real X server (Xvfb) with a private session bus on which a fake
// StatusNotifierWatcher stands in for the desktop's tray: its tray item registers, a click
// opens the dropdown and a second one closes it, a second launch ends and leaves the running
// copy alone, it samples this machine, and SIGTERM ends it cleanly with the history saved. Every wait
// is bounded.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <regex>
#include <thread>

#include "Support/ChildProcess.h"
#include "Support/PrivateBus.h"
#include "Support/StatusWatcher.h"
#include "Platform/Base/BuildInfo.h"
#include "Platform/Base/DefaultsStore.h"
#include "ZidedezUzar/History/HistoryFile.h"

namespace vorbel {
namespace {

using namespace std::chrono_literals;
using testing::BusPeer;
using testing::ChildProcess;
using testing::FixtureTree;
using testing::PrivateBus;
using testing::StatusWatcher;
using testing::XvfbDisplay;

// Checks `done` every 20 ms until it holds or `limit` has passed; answers `done()`.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

class VorbelProgram {
 public:
  explicit VorbelProgram(FixtureTree& folder) : folder_(folder), bus_(folder), xvfb_(folder.root()) {}

  bool displayUp() const { return !xvfb_.display().empty(); }
  std::string xvfbLog() const { return xvfb_.log(); }
  StatusWatcher& watcher() { return watcher_.emplace(bus_.address()), *watcher_; }
  // A connection of the test's own for asking the tray item, apart from the watcher's: the app
  // asks the watcher while it is asked, and one connection waiting on both would stall them.
  BusPeer& asker() { return asker_ ? *asker_ : asker_.emplace(bus_.address()); }

  ChildProcess start(const std::vector<std::string>& arguments) {
    folder_.folder("runtime").folder("config").folder("data");
    ::chmod((folder_.root() / "runtime").c_str(), 0700);
    std::vector<std::string> environment = testing::environmentWithout(
        {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_QPA_PLATFORMTHEME", "DBUS_SESSION_BUS_ADDRESS",
         "XDG_CURRENT_DESKTOP", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME"});
    environment.push_back("DISPLAY=" + xvfb_.display());
    environment.push_back("QT_QPA_PLATFORM=xcb");
    environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus_.address());
    environment.push_back("XDG_RUNTIME_DIR=" + (folder_.root() / "runtime").string());
    environment.push_back("XDG_CONFIG_HOME=" + (folder_.root() / "config").string());
    environment.push_back("XDG_DATA_HOME=" + (folder_.root() / "data").string());
    std::vector<std::string> argv{VORBEL_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return ChildProcess(argv, environment, log());
  }

  std::string log() const { return (folder_.root() / "vorbel.log").string(); }

#ifdef VORBEL_SEND_KEYS
  // Types the keys into the window; true when they were all sent.
  bool sendKeys(const std::string& window, const std::vector<std::string>& keys) {
    std::vector<std::string> argv{VORBEL_SEND_KEYS, xvfb_.display(), window};
    argv.insert(argv.end(), keys.begin(), keys.end());
    ChildProcess typing(argv, testing::environmentWithout({}), (folder_.root() / "keys.txt").string());
    return typing.wait(10'000) == 0;
  }
#endif
  std::string output() const { return testing::readAll(log()); }

  // The ids of the top-level windows `width` points wide that are mapped now.
  std::vector<std::string> mappedWindows(int width) {
    std::vector<std::string> ids;
    const std::string tree = xwininfo({"-root", "-children"});
    const std::regex window("(0x[0-9a-f]+)[^\n]* " + std::to_string(width) + "x[0-9]+\\+");
    for (auto it = std::sregex_iterator(tree.begin(), tree.end(), window); it != std::sregex_iterator(); ++it) {
      const std::string id = (*it)[1];
      if (xwininfo({"-id", id}).find("Map State: IsViewable") != std::string::npos) ids.push_back(id);
    }
    return ids;
  }

 private:
  std::string xwininfo(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"xwininfo", "-display", xvfb_.display()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const std::string out = (folder_.root() / "xwininfo.txt").string();
    std::filesystem::remove(out);
    ChildProcess query(argv, testing::environmentWithout({}), out);
    query.wait(10'000);
    return testing::readAll(out);
  }

  FixtureTree& folder_;
  PrivateBus bus_;
  XvfbDisplay xvfb_;
  std::optional<StatusWatcher> watcher_;
  std::optional<BusPeer> asker_;
};

TEST(VorbelProgramTest, TheCommandLineModesEndBeforeTheAppStartsAndNeedNoDisplay) {
  FixtureTree folder;
  // No display at all: the modes answer all the same, and the application itself says why it
  // cannot start instead of aborting.
  const std::vector<std::string> environment = testing::environmentWithout(
      {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  std::vector<std::string> withHomes = environment;
  withHomes.push_back("XDG_CONFIG_HOME=" + (folder.root() / "config").string());
  withHomes.push_back("XDG_DATA_HOME=" + (folder.root() / "data").string());
  // The export into a folder that cannot be made ends at once, before drawing: the pictures are
  // the export program test's.
  folder.write("file", "not a folder");
  const std::string blocked = (folder.root() / "file" / "shots").string();
  const std::string noAppGroup = "This build has no app group. Run the signed app.";
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string says;
    bool reportRuns;
  };
  const std::string noDisplay = "vorbel: no display to show the monitor on: start it inside a desktop session";
  const Case cases[] = {
      {{"--help"}, 0, "usage: vorbel", false},
      {{"-mock", "--version"}, 0, std::string("vorbel ") + build_info::version + "\n", false},
      {{}, 1, noDisplay, false},
      {{"-mock", "-session", "1234abc"}, 1, noDisplay, false},
      {{"-exportScreenshots"}, 2, "screenshots: -exportScreenshots needs a directory", false},
      {{"-widgetFeedReport"}, 1, noAppGroup, true},
      // The export ends the run: the report after it is never reached.
      {{"-exportScreenshots", blocked, "-widgetFeedReport"}, 1, "screenshots: cannot create " + blocked, false},
  };
  for (const Case& c : cases) {
    const std::string log = (folder.root() / "modes.log").string();
    std::filesystem::remove(log);
    std::vector<std::string> argv{VORBEL_PROGRAM};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    ChildProcess program(argv, withHomes, log);
    // A bound, not a timing check: under sanitizers on a busy machine a start takes long.
    ASSERT_EQ(program.wait(120'000), c.status) << testing::readAll(log);
    const std::string said = testing::readAll(log);
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_EQ(said.find(noAppGroup) != std::string::npos, c.reportRuns) << said;
  }
  // A Wayland session whose compositor Qt cannot show windows on (here none answers) is named
  // instead of Qt's abort.
  {
    std::vector<std::string> wayland = withHomes;
    wayland.push_back("WAYLAND_DISPLAY=vorbel-test-no-compositor");
    const std::string log = (folder.root() / "wayland.log").string();
    ChildProcess program({VORBEL_PROGRAM, "-mock"}, wayland, log);
    ASSERT_EQ(program.wait(120'000), 1) << testing::readAll(log);
    EXPECT_NE(testing::readAll(log).find("vorbel: this Wayland session has no X display"), std::string::npos)
        << testing::readAll(log);
  }
  // A command-line life touches no settings and no history.
  EXPECT_FALSE(std::filesystem::exists(folder.root() / "config"));
  EXPECT_FALSE(std::filesystem::exists(folder.root() / "data"));
}

// Every library loaded at the start costs it page faults, which a busy machine makes dear:
// those the program uses only later are loaded at their first use, never by the loader.
TEST(VorbelProgramTest, TheLoaderLoadsNoneOfTheLibrariesUsedOnlyLater) {
  FixtureTree folder;
  std::vector<std::string> environment = testing::environmentWithout({"LD_DEBUG", "LD_DEBUG_OUTPUT"});
  environment.push_back("LD_DEBUG=libs");
  const std::string log = (folder.root() / "loader.log").string();
  ChildProcess program({VORBEL_PROGRAM, "--version"}, environment, log);
  ASSERT_EQ(program.wait(120'000), 0) << testing::readAll(log);
  const std::string loaded = testing::readAll(log);
  ASSERT_NE(loaded.find("libQt6Core.so"), std::string::npos) << "the loader's report is missing: " << loaded;
  for (const std::string library : {"libcurl.so", "libcrypto.so", "libQt6Network.so"}) {
    EXPECT_EQ(loaded.find(library), std::string::npos) << library << " is loaded at the start";
  }
}

TEST(VorbelProgramTest, InTheTrayItOpensTheDropdownSamplesAndQuitsCleanlyOnSigterm) {
  if (!XvfbDisplay::installed()) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
  FixtureTree folder;
  VorbelProgram program(folder);
  ASSERT_TRUE(program.displayUp()) << "Xvfb did not start:\n" << program.xvfbLog();
  StatusWatcher& watcher = program.watcher();
  ChildProcess app = program.start({});
  ASSERT_TRUE(app.started());

  ASSERT_TRUE(waitUntil([&] { return !watcher.item().empty(); })) << "the tray item never registered:\n"
                                                                   << program.output();
  const auto pictures = [&] {
    std::vector<StatusWatcher::Picture> offered;
    program.asker().run([&](sd_bus* bus) { offered = StatusWatcher::pictures(bus, watcher.item()); });
    return offered;
  }();
  ASSERT_FALSE(pictures.empty());
  EXPECT_TRUE(std::any_of(pictures.front().pixels.begin(), pictures.front().pixels.end(),
                          [](std::uint32_t pixel) { return (pixel >> 24) != 0; }))
      << "the tray picture is empty";

  watcher.activate(0, 0);
  ASSERT_TRUE(waitUntil([&] { return program.mappedWindows(408).size() == 1; }))
      << "the dropdown did not open:\n" << program.output();
  watcher.activate(0, 0);
  ASSERT_TRUE(waitUntil([&] { return program.mappedWindows(408).empty(); }))
      << "the dropdown did not close:\n" << program.output();

  // A second launch asks the running copy to reopen and ends; the first one goes on.
  ChildProcess second = program.start({});
  EXPECT_EQ(second.wait(10'000), 0) << program.output();

  // The spoken reading in the tooltip says the machine is live once a sample has arrived.
  const auto toolTip = [&] {
    std::string title;
    program.asker().run([&](sd_bus* bus) { title = StatusWatcher::toolTipTitle(bus, watcher.item()); });
    return title;
  };
  ASSERT_TRUE(waitUntil([&] {
    const std::string title = toolTip();
    return title.find('\n') != std::string::npos && title.find("waiting") == std::string::npos;
  })) << "no sample reached the tray item: " << toolTip() << "\n" << program.output();

  app.signal(SIGTERM);
  const std::optional<int> status = app.wait(10'000);
  ASSERT_TRUE(status.has_value()) << "no exit within 10 s of SIGTERM:\n" << program.output();
  EXPECT_EQ(*status, 0) << program.output();

  const HistoryFile history(folder.root() / "data" / "Vorbel" / "history-this-mac.bin");
  const HistoryFile::LoadResult saved = history.load(false);
  ASSERT_EQ(saved.outcome, HistoryFile::LoadOutcome::loaded) << program.output();
  EXPECT_FALSE(saved.history->isEmpty());
}

#ifdef VORBEL_SEND_KEYS
TEST(VorbelProgramTest, ASecondLaunchOpensTheSettingsWhoseChangesAreSavedAndApplied) {
  if (!XvfbDisplay::installed()) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
  FixtureTree folder;
  VorbelProgram program(folder);
  ASSERT_TRUE(program.displayUp()) << "Xvfb did not start:\n" << program.xvfbLog();
  const std::filesystem::path settingsFolder = folder.root() / "config" / "vorbel";
  DefaultsStore stored("com.kelmora.vorbel", settingsFolder);
  stored.set("temperatureUnit", "fahrenheit");
  stored.set("welcomeShown", true);  // the keys go to the settings window alone
  StatusWatcher& watcher = program.watcher();
  ChildProcess app = program.start({"-mock"});
  ASSERT_TRUE(app.started());
  ASSERT_TRUE(waitUntil([&] { return !watcher.item().empty(); })) << "the tray item never registered:\n"
                                                                   << program.output();
  const auto toolTip = [&] {
    std::string title;
    program.asker().run([&](sd_bus* bus) { title = StatusWatcher::toolTipTitle(bus, watcher.item()); });
    return title;
  };
  ASSERT_TRUE(waitUntil([&] { return toolTip().find("degrees Fahrenheit") != std::string::npos; }))
      << "no temperature in Fahrenheit: " << toolTip() << "\n" << program.output();

  ChildProcess second = program.start({});
  EXPECT_EQ(second.wait(10'000), 0) << program.output();
  ASSERT_TRUE(waitUntil([&] { return program.mappedWindows(740).size() == 1; }))
      << "the settings window did not open:\n" << program.output();
  const std::string window = program.mappedWindows(740).front();

  // Shift-Tab from nowhere reaches the last control of the General page, the Celsius choice.
  ASSERT_TRUE(program.sendKeys(window, {"shift+Tab", "space"}));
  const auto savedUnit = [&] {
    return DefaultsStore("com.kelmora.vorbel", settingsFolder).string("temperatureUnit").value_or("");
  };
  EXPECT_TRUE(waitUntil([&] { return savedUnit() == "celsius"; })) << savedUnit() << "\n" << program.output();
  EXPECT_TRUE(waitUntil([&] { return toolTip().find("degrees Celsius") != std::string::npos; }))
      << "the running app still shows: " << toolTip();

  // Escape with nothing to undo closes the window.
  ASSERT_TRUE(program.sendKeys(window, {"Escape"}));
  EXPECT_TRUE(waitUntil([&] { return program.mappedWindows(740).empty(); })) << program.output();

  app.signal(SIGTERM);
  EXPECT_EQ(app.wait(10'000), 0) << program.output();
}
#endif

}  // namespace
}  // namespace vorbel
