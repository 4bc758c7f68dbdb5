// The start-up graph with fakes: a source the test feeds, a main thread it drives, the
// settings and history in a test folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>

#include "MonitorModel/ModelFakes.h"
#include "Platform/Desktop/Hosting/HostingView.h"
#include "Platform/Desktop/Notifications/NotificationCenter.h"
#include "Platform/Desktop/Power/SleepWake.h"
#include "Platform/Desktop/QtTestSupport.h"
#include "Platform/Desktop/Windows/DesktopWindow.h"
#include "Platform/Base/FakeClock.h"
#include "Platform/Base/Log.h"
#include "Platform/Base/TempFolder.h"
#include "Support/MenuSchemes.h"
#include "Support/ScopedEnvironment.h"
#include "Vorbel/Startup/AppDelegate.h"
#include "ZidedezUzar/History/HistoryFile.h"
#include "ZidedezUzar/Snapshot/AppIdentity.h"

namespace vorbel {
namespace {

using testing::FakeSource;
using testing::ScopedEnvironment;
using testing::TempFolder;

class AppDelegateTest : public ::testing::Test {
 protected:
  std::unique_ptr<AppDelegate> make(LaunchArguments arguments = {"/usr/bin/vorbel"}, std::function<void()> quit = {},
                                    std::function<bool()> trayHost = [] { return true; },
                                    NotificationCenter* notifications = nullptr,
                                    std::function<OllamaLaunchResult()> launchOllama = {}) {
    AppEnvironment environment{std::move(arguments), main, desktop, screens, clock, wall};
    environment.launchOllama = std::move(launchOllama);
    environment.quit = std::move(quit);
    environment.trayHostAvailable = std::move(trayHost);
    environment.otherKindTrayHostAvailable = [this] { return otherKindTray; };
    environment.restart = [this] { ++restarts; };
    environment.timeZone = [] { return std::string("UTC"); };
    environment.timeLocaleId = "en_US";
    environment.measurementLocaleId = measurementLocale;
    environment.systemRoot = folder.path().string();
    environment.makeLiveSource = [this](const SamplerDemand& demand) {
      liveDemand = demand;
      return source;
    };
    environment.readGPUWorkingSet = [] { return std::optional<std::uint64_t>(24ull << 30); };
    // A test's own notification centre, else the fixture's.
    environment.notifications = notifications ? notifications : &this->notifications;
    environment.sleepWake = &sleepWake;
    environment.appGroup = appGroup;
    environment.placedWidgets = folder.path() / "placed-widgets.json";
    environment.reloadWidgets = [this] { ++widgetReloads; };
    environment.afterTrayFirstShown = afterTrayFirstShown;
    environment.preloadFontConfiguration = [this] { ++fontPreloads; };
    environment.info = info;
    return std::make_unique<AppDelegate>(std::move(environment));
  }

  // Moves the clock on by `after` and has the source send its next sample, and waits until the
  // delegate's model has taken it in.
  void sampleAfter(AppDelegate& delegate, Duration after) {
    clock.advance(after);
    source->sendLive(++samplesSent);
    auto arrived = [&] {
      const MachineEntry* entry = delegate.model().board().entry(source->machine().id);
      return entry && entry->snapshot && entry->snapshot->timestamp == testing::snapshotAt(samplesSent).timestamp;
    };
    for (int turn = 0; turn < 20 && !arrived(); ++turn) testing::runPosted(main);
    ASSERT_TRUE(arrived());
  }

  // Lets the wait for a tray host pass with a sample; whether the monitor's window came.
  bool windowShownAfterTheWaitForAHost(TrayFallback& fallback) {
    clock.advance(TrayFallback::waitForHost);
    source->sendLive(1);
    return testing::runEventsUntil([&] {
      testing::runPosted(main);
      return fallback.isShown();
    });
  }

  TempFolder folder;
  ScopedEnvironment config{"XDG_CONFIG_HOME", (folder.path() / "config").string()};
  ScopedEnvironment data{"XDG_DATA_HOME", (folder.path() / "data").string()};
  ManualExecutor main;
  FakeClock clock{testing::instantAt(0)};
  FakeWallClock wall{testing::wallAt(0)};
  FakeDesktopServices desktop;
  FakeScreens screens;
  std::shared_ptr<FakeSource> source = std::make_shared<FakeSource>(testing::studio());
  std::optional<SamplerDemand> liveDemand;
  FakeNotificationCenter notifications;
  FakeSleepWake sleepWake;
  std::optional<SharedSnapshotStore> appGroup;  // none: the widget feed is off
  int widgetReloads = 0;
  bool otherKindTray = false;  // a tray the item cannot speak to
  int restarts = 0;
  std::string measurementLocale = "en_US";
  int samplesSent = 0;
  // How the delegate waits for the tray item's first picture; none: it does not wait.
  std::function<void(std::function<void()>)> afterTrayFirstShown;
  int fontPreloads = 0;
  InfoDictionary info;  // empty: no update feed, no usage sharing
};

TEST_F(AppDelegateTest, TheLiveSourceGetsTheSamplersBoxes) {
  auto delegate = make();
  ASSERT_TRUE(liveDemand);
  EXPECT_EQ(liveDemand->ioReport, delegate->demand().ioReport);
  EXPECT_EQ(liveDemand->topLists, delegate->demand().topLists);
  EXPECT_FALSE(delegate->demand().topLists->shown());
  EXPECT_TRUE(delegate->demand().ioReport->showing().empty());
  EXPECT_EQ(delegate->model().board().machines().front().info.name, "Studio");
}

TEST_F(AppDelegateTest, MockDataRunsOnOneMachineNamedDemoAndNoLiveSource) {
  for (LaunchArguments arguments : {LaunchArguments{"vorbel", "-mock"}, LaunchArguments{"vorbel", "-dataSource", "mock"}}) {
    liveDemand.reset();
    auto delegate = make(arguments);
    EXPECT_FALSE(liveDemand.has_value());
    const auto machines = delegate->model().board().machines();
    ASSERT_EQ(machines.size(), 1u);
    EXPECT_EQ(machines.front().info.name, "Demo");
    EXPECT_TRUE(delegate->demand().ollamaSwitch && delegate->demand().extraPorts);
  }
}

TEST_F(AppDelegateTest, AFirstStartAfterTheRenameFindsTheOldSettingsAndHistory) {
  DefaultsStore legacy("com.kelmora.vorbel-set", folder.path() / "config" / "vorbel");
  legacy.set("temperatureUnit", "celsius");
  legacy.set("watchesOllama", false);
  std::filesystem::create_directories(folder.path() / "data" / "vorbel-set");
  std::ofstream(folder.path() / "data" / "vorbel-set" / "history-brambel.bin") << "old";

  auto delegate = make();
  EXPECT_EQ(delegate->settings().temperatureUnit(), TemperatureUnit::celsius);
  EXPECT_EQ(currentTemperatureUnit(), TemperatureUnit::celsius);
  EXPECT_FALSE(delegate->demand().ollamaSwitch->isOn());
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "data" / "Vorbel" / "history-this-mac.bin"));
  setCurrentTemperatureUnit(TemperatureUnit::fahrenheit);
}

// A speed test save cut short (the app killed mid-save) leaves a temporary file in the history
// folder; the next start removes it.
TEST_F(AppDelegateTest, AStartRemovesWhatASpeedTestSaveCutShortLeft) {
  const std::filesystem::path speedTests = folder.path() / "data" / "Vorbel" / "Speed Tests";
  std::filesystem::create_directories(speedTests);
  const std::filesystem::path left = speedTests / ".speed-test-20261129-193000-9f3a07c.json.Ab3xY9";
  std::ofstream(left) << "{";
  const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, left.c_str(), times, 0), 0);
  auto delegate = make();
  EXPECT_FALSE(std::filesystem::exists(left));
}

TEST_F(AppDelegateTest, WithoutAChosenUnitTemperaturesFollowTheMeasurementLocaleNotTheMessagesOne) {
  measurementLocale = "de_DE";  // English messages, German measures
  auto delegate = make();
  EXPECT_EQ(delegate->settings().temperatureUnit(), TemperatureUnit::celsius);
  setCurrentTemperatureUnit(TemperatureUnit::fahrenheit);
}

TEST_F(AppDelegateTest, NothingIsShownOrStartedUntilLaunchingHasFinished) {
  auto delegate = make();
  EXPECT_EQ(delegate->mainMenu(), nullptr);
  EXPECT_FALSE(delegate->model().isRunning());
  delegate->didFinishLaunching();
  EXPECT_NE(delegate->mainMenu(), nullptr);
  EXPECT_TRUE(delegate->model().isRunning());
  delegate->willTerminate();
  EXPECT_FALSE(delegate->model().isRunning());
}

// The tray item's first picture waits for nothing it does not draw: the sampler (with its
// runner scans and Ollama probes), the histories, the alerts, the update check, the main menu,
// the windows and the fonts' configuration (the picture has no text) start once it is on the
// screen, and not at all when the app quits before.
// Nothing listens to the notification server or to sleep before either, so neither connects,
// subscribes or asks for the sleep lock before the picture.
TEST_F(AppDelegateTest, WhatTheTrayDoesNotDrawStartsOnceItsFirstPictureIsShown) {
  std::function<void()> pictureShown;
  afterTrayFirstShown = [&pictureShown](std::function<void()> then) { pictureShown = std::move(then); };
  // A feed on a loopback port nobody listens on: the check fails at once, and says when it ran.
  info = InfoDictionary(nlohmann::json{{std::string(InfoDictionary::updateFeedKey), "https://127.0.0.1:1/feed"}});
  for (const bool quitFirst : {false, true}) {
    SCOPED_TRACE(quitFirst ? "quit before the picture" : "picture shown");
    pictureShown = nullptr;
    fontPreloads = 0;
    auto delegate = make();  // a first start: the welcome window would show
    delegate->didFinishLaunching();
    ASSERT_NE(delegate->statusItem(), nullptr);
    ASSERT_TRUE(pictureShown);
    EXPECT_FALSE(delegate->model().isRunning());
    EXPECT_EQ(delegate->alerts(), nullptr);
    EXPECT_EQ(delegate->welcome(), nullptr);
    EXPECT_EQ(delegate->mainMenu(), nullptr);
    EXPECT_FALSE(delegate->hasStartedBehindTheTray());
    EXPECT_EQ(clock.sleeperCount(), 0u) << "no daily update schedule yet";
    EXPECT_TRUE(delegate->updates().canCheck()) << "no update check under way";
    EXPECT_FALSE(notifications.onClick || sleepWake.willSleep || sleepWake.didWake || sleepWake.screensDidWake)
        << "nothing heard from the notification server or of sleep yet";
    EXPECT_EQ(notifications.asked, 0);
    EXPECT_EQ(fontPreloads, 0);
    if (quitFirst) delegate->willTerminate();
    pictureShown();
    EXPECT_EQ(fontPreloads, quitFirst ? 0 : 1);
    EXPECT_EQ(delegate->model().isRunning(), !quitFirst);
    EXPECT_EQ(delegate->alerts() != nullptr, !quitFirst);
    EXPECT_EQ(delegate->welcome() != nullptr, !quitFirst);
    EXPECT_EQ(delegate->mainMenu() != nullptr, !quitFirst);
    EXPECT_EQ(bool(sleepWake.willSleep), !quitFirst) << "the alerts hear of sleep";
    if (!quitFirst) {
      auto checked = [&] { return delegate->updates().lastChecked().has_value(); };
      for (int turn = 0; turn < 20 && !checked(); ++turn) testing::runPosted(main);
      EXPECT_TRUE(checked());
    }
    delegate->willTerminate();
  }
}

// Following the tray hosts asks the bus and the display, which the first picture need not wait
// for: they are followed only once it is shown.
TEST_F(AppDelegateTest, TheTrayHostsAreNotWatchedBeforeTheTrayItemsFirstPicture) {
  afterTrayFirstShown = [](std::function<void()>) {};
  auto delegate = make({"/usr/bin/vorbel"}, {}, nullptr);  // the desktop's own tray hosts
  delegate->didFinishLaunching();
  EXPECT_EQ(delegate->trayHostWatch(), nullptr);
  delegate->willTerminate();
}

TEST_F(AppDelegateTest, TheSamplerFollowsTheSettingsItDependsOn) {
  auto delegate = make();
  AppSettings& settings = delegate->settings();
  // The layout showing exactly `items`.
  auto showing = [](std::initializer_list<MenuBarItem> items) {
    MenuBarLayout layout;
    // A copy: each step replaces the layout whose entries a reference would point into.
    const std::vector<MenuBarEntry> entries = layout.entries();
    for (const MenuBarEntry& entry : entries) layout = layout.setting(entry.item, false);
    for (MenuBarItem item : items) layout = layout.setting(item, true);
    return layout;
  };
  settings.setMenuBarLayout(showing({MenuBarItem::cpuLoad}));
  delegate->didFinishLaunching();
  EXPECT_TRUE(delegate->demand().ioReport->showing().empty());

  // Showing GPU load asks for the power and GPU part; hiding the last such item clears it.
  settings.setMenuBarLayout(showing({MenuBarItem::cpuLoad, MenuBarItem::gpuLoad}));
  settings.setWatchesOllama(false);
  settings.setExtraRunnerPorts({8081});
  EXPECT_TRUE(delegate->demand().ollamaSwitch->isOn()) << "applied on the main thread, after the change";
  main.runUntilIdle();
  EXPECT_EQ(delegate->demand().ioReport->showing(),
            (std::map<IOReportDemand::Viewer, IOReportParts>{{IOReportDemand::Viewer::menuBar, IOReportParts::powerAndGPU()}}));
  EXPECT_FALSE(delegate->demand().ollamaSwitch->isOn());
  EXPECT_EQ(delegate->demand().extraPorts->value(), (std::vector<std::int64_t>{8081}));

  settings.setMenuBarLayout(showing({MenuBarItem::cpuTemp}));
  main.runUntilIdle();
  EXPECT_TRUE(delegate->demand().ioReport->showing().empty());
  delegate->willTerminate();
}

// The orderly quit, and an exit() that skipped it (the display connection broke), each save
// the history of what was sampled; only the first of them does.
TEST_F(AppDelegateTest, QuittingOrExitingWithoutTheQuitSavesTheHistoryOfWhatWasSampled) {
  using End = void (AppDelegate::*)();
  for (const End end : {&AppDelegate::willTerminate, &AppDelegate::willExitWithoutQuitting}) {
    const auto file = HistoryFile::standard("this-mac");
    ASSERT_TRUE(file);
    std::filesystem::remove(file->path());
    auto delegate = make();
    delegate->didFinishLaunching();
    delegate->model().history(MachineID::thisMac())->waitForBackgroundWorkForTesting();  // the load
    main.runUntilIdle();
    MetricsSnapshot snapshot = testing::snapshotAt(1);
    snapshot.memory = testing::memoryAt(MemoryPressureLevel::normal, 0.3);
    source->send({MachineID::thisMac(), MachineStatus::live, snapshot});
    auto live = [&] { return delegate->model().board().entry(MachineID::thisMac())->status == MachineStatus::live; };
    for (int turn = 0; turn < 20 && !live(); ++turn) testing::runPosted(main);
    ASSERT_TRUE(live());
    ((*delegate).*end)();
    EXPECT_TRUE(std::filesystem::exists(file->path()));
    EXPECT_FALSE(delegate->model().isRunning());

    LogCapture log;
    delegate->willExitWithoutQuitting();
    delegate->willTerminate();
    EXPECT_TRUE(log.lines().empty()) << "ended once: " << log.lines().front().message;
  }
}

// Another copy of the app (another session of this user) saves the settings file: the running
// copy follows the file and shows what the other one saved.
TEST_F(AppDelegateTest, SettingsAnotherCopySavesAreTakenIn) {
  auto delegate = make();
  ASSERT_TRUE(delegate->settings().alertsHotChip());
  DefaultsStore otherCopy(std::string(AppIdentity::bundleID), folder.path() / "config" / "vorbel");
  otherCopy.set(AppSettings::Keys::alertsHotChip, false);
  EXPECT_TRUE(testing::runEventsUntil([&] { return !delegate->settings().alertsHotChip(); }));
}

// A change a full disk kept from the settings file is saved at the end, when there is room again.
TEST_F(AppDelegateTest, QuittingOrExitingWithoutTheQuitSavesASettingAFailedWriteLeft) {
  using End = void (AppDelegate::*)();
  for (const End end : {&AppDelegate::willTerminate, &AppDelegate::willExitWithoutQuitting}) {
    auto delegate = make();
    DefaultsStore& defaults = delegate->settings().defaults();
    std::filesystem::remove(defaults.filePath());
    defaults.setWriteCallForTesting([](int, const void*, std::size_t) -> ssize_t {
      errno = ENOSPC;
      return -1;
    });
    delegate->settings().setAlertsHotChip(false);
    ASSERT_FALSE(std::filesystem::exists(defaults.filePath()));
    defaults.setWriteCallForTesting(::write);
    ((*delegate).*end)();
    std::ifstream file(defaults.filePath());
    ASSERT_TRUE(file);
    EXPECT_EQ(nlohmann::json::parse(file).value("alertsHotChip", true), false);
  }
}

TEST_F(AppDelegateTest, TheWidgetsGetANewTemperatureUnitAtOnceAndTheMachinesStoppedAtQuit) {
  appGroup = SharedSnapshotStore{folder.path() / "group"};
  auto delegate = make();
  delegate->didFinishLaunching();
  main.runUntilIdle();
  ASSERT_TRUE(delegate->widgets().isOn());
  EXPECT_FALSE(delegate->widgets().lastWrite().valid()) << "launching writes nothing while the machine waits";

  delegate->settings().setTemperatureUnit(TemperatureUnit::celsius);
  main.runUntilIdle();
  ASSERT_TRUE(delegate->widgets().lastWrite().valid());
  delegate->widgets().lastWrite().wait();
  main.runUntilIdle();
  std::optional<SharedSnapshotFile> file = appGroup->read();
  ASSERT_TRUE(file);
  EXPECT_EQ(file->temperatureUnit, TemperatureUnit::celsius);
  EXPECT_EQ(widgetReloads, 1);

  delegate->willTerminate();
  file = appGroup->read();
  ASSERT_TRUE(file);
  EXPECT_EQ(file->machines.at(0).status, MachineStatus::offline);
  EXPECT_EQ(widgetReloads, 2);
  setCurrentTemperatureUnit(TemperatureUnit::fahrenheit);
}

// The titled windows, each opened as the app opens it.
struct TitledWindow {
  const char* name;
  std::function<DesktopWindow*(AppDelegate&)> open;
};
const TitledWindow kTitledWindows[] = {
    {"Details", [](AppDelegate& d) { d.router().showDetail(MachineID::thisMac()); return d.detail().window(); }},
    {"Settings", [](AppDelegate& d) { d.router().showSettings(); return d.settingsWindow().window(); }},
    {"Speed Test", [](AppDelegate& d) { d.router().showSpeedTest(); return d.speedTest().window(); }},
    {"Welcome", [](AppDelegate& d) { d.welcome()->show(); return d.welcome()->window(); }},
};

bool lies(const Rect& frame, const Rect& area) {
  return frame.minX() >= area.minX() && frame.maxX() <= area.maxX() && frame.minY() >= area.minY() &&
         frame.maxY() <= area.maxY();
}

TEST_F(AppDelegateTest, AWindowLeftOffTheScreensComesBackWhenTheyChangeOrItIsChosenAgain) {
  // The tests' display is 800 x 800 points, the main screen here.
  const ScreenInfo main{"EDID:A:B:1", "main", {{0, 0}, {800, 800}}, {{0, 0}, {800, 776}}, 1};
  const ScreenInfo side{"EDID:C:D:2", "side", {{800, -224}, {1280, 1024}}, {{800, -224}, {1280, 1024}}, 1};
  const ScreenInfo doubled{"EDID:E:F:3", "side", {{800, 288}, {640, 512}}, {{800, 288}, {640, 512}}, 2};
  const ScreenInfo lowered{"EDID:A:B:1", "main", {{0, 0}, {700, 700}}, {{0, 0}, {700, 676}}, 1};
  struct Layout {
    const char* name;
    std::vector<ScreenInfo> before;
    Point topLeft;  // where the windows were moved to
    std::vector<ScreenInfo> after;
  };
  const Layout layouts[] = {
      {"a monitor switched off", {main, side}, {1300, 700}, {main}},
      {"a monitor at twice the scale switched off", {main, doubled}, {900, 780}, {main}},
      {"the resolution lowered", {main}, {40, 790}, {lowered}},
  };
  struct Way {
    const char* name;
    std::function<void(AppDelegate&)> bringBack;
  };
  const Way ways[] = {
      {"the screens changed",
       [this](AppDelegate& d) {
         d.screensChanged();
         this->main.runUntilIdle();
       }},
      {"chosen again",
       [](AppDelegate& d) {
         for (const TitledWindow& kind : kTitledWindows) kind.open(d);
       }},
  };
  for (const Layout& layout : layouts) {
    for (const Way& way : ways) {
      SCOPED_TRACE(std::string(layout.name) + ", " + way.name);
      screens.list = layout.before;
      auto delegate = make();
      delegate->didFinishLaunching();  // a first start: the welcome window shows
      std::vector<DesktopWindow*> windows;
      for (const TitledWindow& kind : kTitledWindows) {
        DesktopWindow* window = kind.open(*delegate);
        ASSERT_NE(window, nullptr) << kind.name;
        const Size size = window->frame().size;
        window->setFrame({{layout.topLeft.x, layout.topLeft.y - size.height}, size});
        windows.push_back(window);
      }
      screens.list = layout.after;
      const Rect area = layout.after.front().visibleFrame;
      for (std::size_t i = 0; i < windows.size(); ++i) ASSERT_FALSE(lies(windows[i]->frame(), area)) << kTitledWindows[i].name;
      way.bringBack(*delegate);
      for (std::size_t i = 0; i < windows.size(); ++i) {
        const Rect frame = windows[i]->frame();
        EXPECT_TRUE(lies(frame, area)) << kTitledWindows[i].name << " at " << frame.minX() << ", " << frame.minY()
                                       << ", " << frame.width() << " x " << frame.height();
        EXPECT_TRUE(windows[i]->isVisible()) << kTitledWindows[i].name;
      }
      delegate->settingsWindow().close();
      delegate->willTerminate();
    }
  }
}

TEST_F(AppDelegateTest, AWindowChosenInTheDropdownOpensOnTheDropdownsScreen) {
  // Two screens side by side within the tests' 800 x 800 display, the right one, with the tray,
  // wide enough for each window: centred there, a window's middle is 20 points right of the
  // display's (give or take the few points a window grows by once shown).
  const ScreenInfo side{"EDID:C:D:2", "side", {{40, 0}, {760, 800}}, {{40, 0}, {760, 776}}, 1};
  screens.list = {ScreenInfo{"EDID:A:B:1", "main", {{0, 0}, {40, 800}}, {{0, 0}, {40, 776}}, 1}, side};
  screens.pointerAt = Point{10, 100};  // moved away since, or read wrong
  struct Case {
    const char* name;
    std::function<DesktopWindow*(AppDelegate&)> choose;
  };
  const Case cases[] = {
      {"Details",
       [](AppDelegate& d) {
         d.dropdown().actions().showDetail(MachineID::thisMac());
         return d.detail().window();
       }},
      {"Settings",
       [](AppDelegate& d) {
         d.dropdown().actions().showSettings();
         return d.settingsWindow().window();
       }},
      {"Speed Test",
       [](AppDelegate& d) {
         d.dropdown().actions().showSpeedTest();
         return d.speedTest().window();
       }},
  };
  auto delegate = make();
  for (const Case& c : cases) {
    delegate->dropdown().show({{770, 778}, {22, 22}});
    DesktopWindow* window = c.choose(*delegate);
    ASSERT_NE(window, nullptr) << c.name;
    EXPECT_NEAR(window->frame().midX(), side.visibleFrame.midX(), 3) << c.name;
  }
  delegate->settingsWindow().close();
  delegate->willTerminate();
}

TEST_F(AppDelegateTest, ASecondLaunchOpensTheSettingsWindow) {
  screens.list = {ScreenInfo{"", "main", {{0, 0}, {1280, 800}}, {{0, 0}, {1280, 776}}, 1}};
  auto delegate = make();
  delegate->didFinishLaunching();
  delegate->reopen();
  ASSERT_NE(delegate->settingsWindow().window(), nullptr);
  EXPECT_TRUE(delegate->settingsWindow().window()->isVisible());
  EXPECT_FALSE(delegate->dropdown().isVisible());
  delegate->settingsWindow().close();
  delegate->willTerminate();
}

TEST_F(AppDelegateTest, TheWelcomeAndSettingsSwitchesForOpeningAtLoginAgree) {
  screens.list = {ScreenInfo{"", "main", {{0, 0}, {1280, 800}}, {{0, 0}, {1280, 776}}, 1}};
  auto delegate = make();
  delegate->didFinishLaunching();  // a first start: the welcome window shows
  delegate->openSettings();
  ASSERT_NE(delegate->welcome(), nullptr);
  LoginItem* welcome = delegate->welcome()->loginItem();
  const LoginItem* settings = delegate->settingsWindow().loginItem();
  ASSERT_TRUE(welcome && settings);
  ASSERT_FALSE(settings->isOn());
  welcome->setOn(true);
  EXPECT_TRUE(welcome->isOn());
  EXPECT_TRUE(settings->isOn());
  welcome->setOn(false);
  EXPECT_FALSE(settings->isOn());
  delegate->settingsWindow().close();
  delegate->willTerminate();
}

TEST_F(AppDelegateTest, TheMenuCommandsReachTheMailAppAndTheClipboard) {
  auto delegate = make();
  delegate->copyDiagnostics();
  EXPECT_NE(desktop.clipboard.find("Chip: M4 Pro"), std::string::npos);
  EXPECT_NE(desktop.clipboard.find("  none yet"), std::string::npos);
  delegate->sendFeedback();
  ASSERT_EQ(desktop.opened.size(), 1u);
  EXPECT_EQ(desktop.opened.front().rfind("mailto:support@kelmora.com?subject=Vorbel%20feedback", 0), 0u);
  EXPECT_TRUE(desktop.shownTexts.empty());

  // Without a mail program the address and the diagnostics are shown to copy.
  desktop.opens = false;
  delegate->sendFeedback();
  ASSERT_EQ(desktop.shownTexts.size(), 1u);
  EXPECT_NE(desktop.shownTexts[0].message.find("No mail program was found"), std::string::npos);
  EXPECT_NE(desktop.shownTexts[0].text.find("support@kelmora.com"), std::string::npos);
  EXPECT_NE(desktop.shownTexts[0].text.find("Chip: M4 Pro"), std::string::npos);
}

TEST_F(AppDelegateTest, TheTrayMenuOpensRunsTheMenusCommandsAndQuits) {
  int quits = 0;
  screens.list = {ScreenInfo{"", "main", {{0, 0}, {1280, 800}}, {{0, 0}, {1280, 776}}, 1}};
  auto delegate = make({"/usr/bin/vorbel"}, [&] { ++quits; });
  delegate->didFinishLaunching();
  StatusItem& item = delegate->statusItem()->item();
  EXPECT_EQ(item.menuTitles(), (std::vector<std::string>{"Open", "", "Settings\u2026", "", "Send Feedback\u2026",
                                                          "Copy Diagnostics", "", "Quit"}));
  EXPECT_TRUE(item.chooseMenuEntry("Copy Diagnostics"));
  EXPECT_NE(desktop.clipboard.find("Chip: M4 Pro"), std::string::npos);
  EXPECT_TRUE(item.chooseMenuEntry("Open"));
  EXPECT_TRUE(delegate->dropdown().isVisible());
  delegate->dropdown().close();
  EXPECT_TRUE(item.chooseMenuEntry("Quit"));
  EXPECT_EQ(quits, 1);
  delegate->willTerminate();
}

// The panels are dark whatever the desktop's scheme, and so are the menus that open from them and
// from the tray item: the footer's layout menu as much as the tray's.
TEST_F(AppDelegateTest, TheTrayItemsAndTheDropdownsMenusAreAsDarkAsThePanels) {
  screens.list = {ScreenInfo{"", "main", {{0, 0}, {1280, 800}}, {{0, 0}, {1280, 776}}, 1}};
  auto delegate = make();
  delegate->didFinishLaunching();
  const QMenu* trayMenu = delegate->statusItem()->item().menu();
  ASSERT_TRUE(trayMenu);
  EXPECT_EQ(testing::menuScheme(*trayMenu), ColorScheme::dark);

  delegate->dropdown().show({{1256, 776}, {24, 24}});
  auto* views = dynamic_cast<HostingView*>(delegate->dropdownWindow().background().content());
  ASSERT_TRUE(views);
  views->flush();
  const AccessibilityNode tree = views->graph().accessibilityTree();
  const AccessibilityNode* layouts = tree.find("Floating panel layouts");
  ASSERT_TRUE(layouts && layouts->activate) << tree.outline();
  layouts->activate();
  const QMenu* footerMenu = views->findChild<QMenu*>();
  ASSERT_TRUE(footerMenu);
  EXPECT_EQ(testing::menuScheme(*footerMenu), ColorScheme::dark);
  delegate->dropdown().close();
  delegate->willTerminate();
}

// On a desktop without a tray the monitor opens in a window once a few seconds have gone by
// without a host; a second launch or a click on the notice that says so raises it, closing it
// quits, and a host that appears takes it.
TEST_F(AppDelegateTest, WithoutATrayTheMonitorOpensInAWindowUntilAHostAppears) {
  bool host = false;
  int quits = 0;
  FakeNotificationCenter notifications;
  auto delegate = make({"/usr/bin/vorbel"}, [&] { ++quits; }, [&] { return host; }, &notifications);
  delegate->didFinishLaunching();
  TrayFallback& fallback = *delegate->trayFallback();
  auto sample = [&](Duration after) { sampleAfter(*delegate, after); };
  // A first message that no notification server shows does not count as told.
  notifications.postError = "no notification server";
  sample(TrayFallback::waitForHost - std::chrono::seconds(1));
  EXPECT_FALSE(fallback.isShown());
  sample(std::chrono::seconds(1));
  ASSERT_TRUE(fallback.isShown());
  EXPECT_TRUE(delegate->dropdownModel().isOpen()) << "the cards follow the board while the window shows";
  EXPECT_TRUE(notifications.posted.empty());
  EXPECT_EQ(notifications.asked, 1) << "posted as every notification is, after asking once";
  // The cards are drawn for a dark tint, so the window shows them on one, not on the light
  // default of a plain window.
  QWidget& window = *fallback.window()->widget();
  ASSERT_TRUE(testing::runEventsUntil([&] { return window.height() > 100; })) << window.height();
  const QImage picture = window.grab().toImage();
  ASSERT_FALSE(picture.isNull());
  const QColor corner = picture.pixelColor(1, picture.height() - 2);
  EXPECT_LT(corner.lightnessF(), 0.25) << corner.name().toStdString();
  // Closing this window quits, so Escape, pressed as if to dismiss a dropdown, leaves it open.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&window, &escape);
  EXPECT_TRUE(fallback.isShown());
  EXPECT_EQ(quits, 0);

  delegate->reopen();
  EXPECT_TRUE(fallback.isShown());
  EXPECT_FALSE(delegate->dropdown().isVisible()) << "a second launch raises the window";

  auto hostComesAndGoes = [&] {
    host = true;
    sample(std::chrono::seconds(1));
    EXPECT_FALSE(fallback.isShown());
    host = false;
    sample(std::chrono::seconds(1));
    EXPECT_FALSE(fallback.isShown());
    sample(TrayFallback::waitForHost);
  };
  // Without a host again, the window comes back, and the message is shown this time.
  notifications.postError.reset();
  hostComesAndGoes();
  EXPECT_EQ(quits, 0);
  ASSERT_TRUE(fallback.isShown());
  ASSERT_EQ(notifications.posted.size(), 1u);
  EXPECT_EQ(notifications.posted[0].title, TrayFallback::toldTitle);
  // A click on it brings the window forward, as a second launch does.
  fallback.window()->minimize();
  ASSERT_TRUE(fallback.window()->isMinimized());
  EXPECT_TRUE(notifications.click(notifications.posted[0].identifier));
  EXPECT_FALSE(fallback.window()->isMinimized());
  EXPECT_TRUE(fallback.isShown());
  EXPECT_FALSE(delegate->dropdown().isVisible());
  // Once shown, it is not shown again.
  hostComesAndGoes();
  ASSERT_TRUE(fallback.isShown());
  EXPECT_EQ(notifications.posted.size(), 1u);
  fallback.window()->widget()->close();
  EXPECT_EQ(quits, 1);
  delegate->willTerminate();
}

// The first start's welcome says where the monitor is: in the tray while a tray host may show
// it, in a window of its own once none came, without its picture of a panel.
TEST_F(AppDelegateTest, TheWelcomeSaysWhereTheMonitorIs) {
  auto delegate = make({"/usr/bin/vorbel"}, {}, [] { return false; });
  delegate->didFinishLaunching();  // a first start: the welcome window shows
  ASSERT_TRUE(delegate->welcome() && delegate->welcome()->isShown());
  auto sample = [&](Duration after) { sampleAfter(*delegate, after); };
  auto outline = [&] {
    delegate->welcome()->hostingView()->flush();
    return delegate->welcome()->hostingView()->graph().accessibilityTree().outline();
  };
  sample(std::chrono::seconds(1));
  EXPECT_NE(outline().find("Vorbel lives in your system tray"), std::string::npos) << outline();
  sample(TrayFallback::waitForHost);
  ASSERT_TRUE(delegate->trayFallback()->isShown());
  const std::string shown = outline();
  EXPECT_NE(shown.find("Vorbel runs in a window"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("in the tray of the panel"), std::string::npos) << shown;
  delegate->willTerminate();
}

// A check run on a desktop without a tray shows the window, but posts nothing and asks nothing.
TEST_F(AppDelegateTest, ACheckRunWithoutATrayNeitherPostsNorAsks) {
  auto delegate = make({"/usr/bin/vorbel", "-settingsSelfCheck"}, {}, [] { return false; });
  delegate->didFinishLaunching();
  TrayFallback& fallback = *delegate->trayFallback();
  ASSERT_TRUE(windowShownAfterTheWaitForAHost(fallback));
  EXPECT_TRUE(notifications.posted.empty());
  EXPECT_EQ(notifications.asked, 0);
  delegate->willTerminate();
}

// A tray the item cannot move to: the window says so above the cards, and its button asks the
// application to restart.
TEST_F(AppDelegateTest, ATrayOfTheOtherKindIsOfferedThroughARestart) {
  auto delegate = make({"/usr/bin/vorbel"}, {}, [] { return false; });
  delegate->didFinishLaunching();
  otherKindTray = true;
  TrayFallback& fallback = *delegate->trayFallback();
  ASSERT_TRUE(windowShownAfterTheWaitForAHost(fallback));
  HostingView* hosting = nullptr;
  for (QWidget* child : fallback.window()->widget()->findChildren<QWidget*>()) {
    if (!hosting) hosting = dynamic_cast<HostingView*>(child);
  }
  ASSERT_TRUE(hosting);
  hosting->flush();
  const AccessibilityNode tree = hosting->graph().accessibilityTree();
  const AccessibilityNode* notice = tree.find(TrayFallback::restartNotice);
  const AccessibilityNode* restart = tree.find(TrayFallback::restartButton);
  const AccessibilityNode* quit = tree.find("Quit");
  ASSERT_TRUE(notice && restart && quit) << tree.outline();
  EXPECT_LT(notice->frame.maxY(), quit->frame.minY()) << "above the cards";
  EXPECT_TRUE(restart->perform("press"));
  EXPECT_EQ(restarts, 1);
  delegate->willTerminate();
}

// A second launch opens the dropdown where a click on the item would.
TEST_F(AppDelegateTest, ASecondLaunchHangsTheDropdownFromTheTrayItem) {
  screens.list = {ScreenInfo{"", "main", {{0, 0}, {1280, 800}}, {{0, 0}, {1280, 776}}, 1}};
  auto delegate = make();
  delegate->didFinishLaunching();
  delegate->statusItem()->buttonClicked({{{600, 776}, {24, 24}}, false});
  ASSERT_TRUE(delegate->dropdown().isVisible());
  const Rect underTheItem = delegate->dropdownWindow().frame();
  delegate->dropdown().close();
  delegate->reopen();
  const Rect reopened = delegate->dropdownWindow().frame();
  EXPECT_EQ(reopened.maxY(), underTheItem.maxY()) << reopened.minX() << " " << underTheItem.minX();
  EXPECT_EQ(reopened.minX(), underTheItem.minX()) << reopened.maxY() << " " << underTheItem.maxY();
  delegate->dropdown().close();
  delegate->willTerminate();
}

TEST_F(AppDelegateTest, LaunchingWiresAlertsUsageAndTheFloatingPanelThroughTheRouter) {
  auto delegate = make();
  EXPECT_EQ(delegate->alerts(), nullptr);
  delegate->didFinishLaunching();
  EXPECT_NE(delegate->alerts(), nullptr);
  EXPECT_TRUE(notifications.onClick);
  EXPECT_EQ(delegate->router().usage(), &delegate->usage());
  EXPECT_EQ(delegate->router().windows().floatingPanel, &delegate->floatingPanel());
  EXPECT_EQ(delegate->router().updates(), &delegate->updates());
  EXPECT_FALSE(delegate->updates().isAvailable());  // no feed in this build's dictionary

  auto checkRun = make({"/usr/bin/vorbel", "-dropdownSelfCheck"});
  checkRun->didFinishLaunching();
  EXPECT_EQ(checkRun->alerts(), nullptr);
}

// The dropdown's loaded-models tile starts Ollama through the application's launcher and hears
// how it went on the main thread; with no launcher it offers no start at all.
TEST_F(AppDelegateTest, TheDropdownStartsOllamaThroughTheLauncher) {
  std::atomic<int> launches = 0;
  auto delegate = make({"/usr/bin/vorbel"}, {}, [] { return true; }, nullptr, [&launches] {
    ++launches;
    return OllamaLaunchResult::failedToStart;
  });
  const std::optional<OpenOllamaAction>& open = delegate->dropdown().actions().openOllama;
  ASSERT_TRUE(open);
  std::optional<OllamaLaunchResult> heard;
  (*open)([&heard](OllamaLaunchResult result) { heard = result; });
  ASSERT_TRUE(main.waitForWork());
  main.runUntilIdle();
  EXPECT_EQ(launches, 1);
  EXPECT_EQ(heard, OllamaLaunchResult::failedToStart);

  EXPECT_FALSE(make()->dropdown().actions().openOllama);
}

}  // namespace
}  // namespace vorbel
