// The AI models page in the settings window driven by synthetic keys: where its focus stops
// stand, the fit rule's stepper, reset and undo, the extra-ports field, the startup settings
// block and the runner card's start button.
#include <gtest/gtest.h>

#include "MonitorModel/Review/RunReview.h"
#include "MonitorUI/Settings/AIModelLists.h"
#include "MonitorUI/Settings/OllamaStartupSettings.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "Platform/Base/DeadlineQueue.h"
#include "Platform/Base/FakeClock.h"
#include "Platform/Base/MainExecutor.h"
#include "Platform/Base/WallClock.h"
#include "Platform/ViewKit/Interaction.h"
#include "tests/MonitorUI/Settings/SettingsFixture.h"

namespace vorbel {
namespace {

using test_support::HostedSettings;
using test_support::SettingsFixture;

// Drives the AI models page by focusing a stop by its id and pressing Space, then reads the
// settings, the review or the counters kept here. AIPage joins the settings fixture with this
// details source and a machine board, and its view() builds a new root from their present values.
// TimedAIPage adds a fake clock and a hand-run main executor, so that waits end when a test moves
// time on. A test changes the board or the details first and then gives the graph a new view.
class FakeDetails final : public OllamaDetailsSource {
 public:
  OllamaDetailsReading value;
  int settingsAsked = 0, installedAsked = 0;
  std::optional<bool> wantsInstalled;

  OllamaDetailsReading reading() const override { return value; }
  void askSettings() override { ++settingsAsked; }
  void askInstalled() override { ++installedAsked; }
  void setWantsInstalled(bool wanted) override { wantsInstalled = wanted; }
};

// Callers pass either stats, for a running Ollama, or an absence, for one that is not running. The
// rest of the machine stays the same: 64 GiB of memory with 8 GiB used, and a 32 GiB GPU working
// set.
MachineBoard boardWith(std::optional<OllamaStats> ollama, std::optional<OllamaAbsence> absence) {
  MetricsSnapshot s;
  s.timestamp = WallTime(std::chrono::seconds(1000));
  s.memory = MemoryStats{.pressureLevel = MemoryPressureLevel::normal, .totalBytes = 64ull << 30, .usedBytes = 8ull << 30};
  s.ollama = std::move(ollama);
  s.ollamaAbsence = absence;
  MachineBoard board({MachineInfo::demo()}, Instant());
  board.apply(MachineUpdate{MachineID::thisMac(), MachineStatus::live, s}, Instant());
  board.setGPUWorkingSet(32ull << 30, MachineID::thisMac());
  return board;
}

struct AIPage {
  SettingsFixture f;
  FakeDetails details;
  // Shared with the getter made in view(), so a test can assign a new board through the pointer
  // and a root already built reads the new value.
  std::shared_ptr<MachineBoard> board = std::make_shared<MachineBoard>(boardWith(OllamaStats{}, std::nullopt));
  int opened = 0;
  std::function<void(OllamaLaunchResult)> openDone;
  // Not owned. A test that sets it must do so before calling view(), which copies the pointer into
  // the root.
  RunReview* review = nullptr;

  AIPage() {
    details.value.settings = OllamaSettingsReading{};
    f.navigation.setEntries(SettingsSearch::index({}, {}, true, false, true, true));
    // The search entries are set before the page is shown, and the tests that pick a search result
    // rely on them.
    f.navigation.show(SettingsPage::aiModels);
  }
  View view() {
    SettingsView root = f.view();
    auto shared = board;
    root.board = [shared] { return *shared; };
    root.ollamaDetails = &details;
    root.review = review;
    // The action captures this object, so the page must outlive the window; tests declare the page
    // first for that reason.
    root.openOllama = OpenOllamaAction([this](std::function<void(OllamaLaunchResult)> done) {
      ++opened;
      // The callback is kept rather than called, so the launch stays unanswered until a test
      // answers it.
      openDone = std::move(done);
    });
    return View(root);
  }
  std::vector<std::string> order() const { return f.navigation.focusOrder(); }
  std::ptrdiff_t at(const std::string& id) const {
    const auto stops = order();
    const auto found = std::find(stops.begin(), stops.end(), id);
    // -1 means the id is not on the keyboard walk; otherwise the result is its place in the walk,
    // which the tests also compare for order.
    return found == stops.end() ? -1 : found - stops.begin();
  }
  void press(HostedSettings& window, const std::string& id) {
    f.navigation.focus(id);
    // Settling between focus and key lets the window take over the new focus, so Space reaches the
    // intended control.
    window.settle();
    window.key(Key::space);
  }
};

TEST(AIModelsPageFocus, StopsCarryTheControlIdsAndTheSwitchMovesWithWatching) {
  AIPage page;
  HostedSettings window(page.view());
  for (const char* id : {"fitTightAbove.less", "fitTightAbove.value", "fitTightAbove.more", "fitKeepFree.value",
                         "fitRule.reset", "fitCheckSize.value", "fitCheckContext.more", "aiModels.speedTest.run",
                         "extraRunnerPorts", "Open Menu bar", "ollamaSettings.toggle", "watchOllama"}) {
    EXPECT_GE(page.at(id), 0) << id;
  }
  EXPECT_GT(page.at("watchOllama"), page.at("ollamaSettings.toggle")) << "watching: the switch stands last";
  EXPECT_EQ(page.details.wantsInstalled, std::optional(true)) << "Ollama runs: the installed list is wanted";
  EXPECT_GE(page.details.settingsAsked, 1);

  page.press(window, "watchOllama");
  EXPECT_FALSE(page.f.settings.watchesOllama());
  window.settle();
  EXPECT_LT(page.at("watchOllama"), page.at("fitTightAbove.less")) << "not watching: the switch comes first";
  // The startup settings block leaves the walk together with the watching.
  EXPECT_EQ(page.at("ollamaSettings.toggle"), -1);
  EXPECT_EQ(page.details.wantsInstalled, std::optional(false));
}

TEST(AIModelsPageFocus, StepperResetAndUndoWriteTheRule) {
  AIPage page;
  HostedSettings window(page.view());
  EXPECT_EQ(page.at("fitRule.undo"), -1);
  page.press(window, "fitTightAbove.more");
  page.press(window, "fitKeepFree.less");
  // Both steppers write straight to the settings; this pair is what the undo below has to bring
  // back.
  EXPECT_EQ(page.f.settings.fitRule(), FitRule(85, 3));

  page.press(window, "fitRule.reset");
  EXPECT_EQ(page.f.settings.fitRule(), FitRule::defaultRule());
  ASSERT_GE(page.at("fitRule.undo"), 0) << "the reset's own change keeps the undo";
  page.press(window, "fitRule.undo");
  EXPECT_EQ(page.f.settings.fitRule(), FitRule(85, 3));
  EXPECT_EQ(page.at("fitRule.undo"), -1);

  page.press(window, "fitRule.reset");
  // This change comes from the user, not from the reset, so the value saved for undo no longer
  // applies.
  page.press(window, "fitKeepFree.more");
  EXPECT_EQ(page.at("fitRule.undo"), -1) << "a stepper after the reset forgets the undo";
  page.press(window, "fitRule.reset");
  // The second reset finds the default rule already in place and must leave it so.
  page.press(window, "fitRule.reset");  // nothing to reset now
  EXPECT_EQ(page.f.settings.fitRule(), FitRule::defaultRule());
}

TEST(AIModelsPageFocus, ThePortsFieldCommitsOnReturn) {
  AIPage page;
  HostedSettings window(page.view());
  page.f.navigation.focus("extraRunnerPorts");
  window.settle();
  window.graph.handleKey(KeyPress::typed("8080, 8188 x"));
  window.settle();
  window.key(Key::returnKey);
  // The entry "8188 x" yields no port at all, not even its leading number.
  EXPECT_EQ(page.f.settings.extraRunnerPorts(), (std::vector<std::int64_t>{8080}));
}

TEST(AIModelsPageFocus, TheStartupSettingsOpenByButtonOrByARingedRow) {
  AIPage page;
  HostedSettings window(page.view());
  const std::string keepAlive = "ollamaSetting.OLLAMA_KEEP_ALIVE";
  EXPECT_EQ(page.at(keepAlive + ".how"), -1);
  page.press(window, "ollamaSettings.toggle");
  ASSERT_GE(page.at(keepAlive + ".how"), 0);
  page.press(window, keepAlive + ".how");
  EXPECT_GE(page.at(keepAlive + ".copy"), 0);
  EXPECT_EQ(page.at("ollamaSetting.OLLAMA_MODELS.copy"), -1) << "each row opens by itself";
  EXPECT_EQ(page.at(keepAlive + ".copyUndo"), -1);
  page.press(window, "ollamaSettings.toggle");
  // Closing the block takes its rows off the walk, including the one that was opened.
  EXPECT_EQ(page.at(keepAlive + ".how"), -1);

  // The block is closed at this point, so the row can only be reached if the pick opens it.
  page.f.navigation.setQuery("models folder");
  window.settle();
  page.f.navigation.pickSelected();
  window.settle();
  EXPECT_EQ(page.f.navigation.ringed(), "ollamaSetting.OLLAMA_MODELS");
  EXPECT_GE(page.at("ollamaSetting.OLLAMA_MODELS.how"), 0) << "the pick opened the block";
}

// A search pick lands on its row though the page grows above the row after the pick: the
// installed list Ollama sends a moment after the page opens pushes the Speed test row down.
// The row ends where it stands when the list was there before the pick.
TEST(AIModelsPageFocus, APickedRowStaysInSightAsTheInstalledListArrives) {
  OllamaStats installed;
  for (int i = 1; i <= 12; ++i) installed.models.push_back({.name = "model-" + std::to_string(i), .sizeBytes = 4ull << 30});
  // Runs the same pick twice: with the list there from the start, which gives the expected place,
  // and with the list arriving after the pick.
  const auto pickedRow = [&installed](bool listFirst) {
    AIPage page;
    if (listFirst) page.details.value.installed = installed;
    // The window opens on another page, so the pick itself has to bring up the AI models page and
    // scroll it.
    page.f.navigation.show(SettingsPage::general);
    HostedSettings window(page.view());
    page.f.navigation.setQuery("speed test");
    window.settle();
    page.f.navigation.pickSelected();
    window.settle();
    // With listFirst this changes nothing; otherwise it adds the twelve rows above the picked one.
    // Both runs then go through the same update.
    page.details.value.installed = installed;
    window.graph.update(page.view());
    window.settle();
    for (const FocusStop& stop : window.graph.focusStops())
      if (stop.id == "aiModels.speedTest.run") return std::optional(stop.frame);
    // An empty result means the stop was not found, and the ASSERT on both results reports it.
    return std::optional<Rect>();
  };
  const std::optional<Rect> settled = pickedRow(true), arrived = pickedRow(false);
  ASSERT_TRUE(settled && arrived);
  // The expected row must itself be in sight, or two rows equally far outside the window would
  // compare as equal.
  ASSERT_GT(settled->minY(), 0);
  ASSERT_LT(settled->maxY(), 720);
  EXPECT_NEAR(arrived->midY(), settled->midY(), 1);
}

// The recorded-request section is made of the page's own switch and button rows: they are
// stops of the page's keyboard walk, and Space flips a switch as on the other rows.
TEST(AIModelsPageFocus, TheRecordedRequestRowsWorkAsThePagesOwn) {
  AIPage page;
  ManualExecutor main;
  FakeClock clock;
  FakeWallClock wall;
  // The review shares the fixture's defaults, so it is declared after the page and goes away
  // before it.
  RunReview review({page.f.defaults, main, clock, wall});
  page.review = &review;
  HostedSettings window(page.view());
  for (const char* id : {"run.live", "run.notify", "run.import"}) EXPECT_GE(page.at(id), 0) << id;
  // A switch that cannot be used is left out of the walk, while the other three rows stay on it.
  EXPECT_EQ(page.at("run.pin"), -1) << "nothing to pin: the switch is off the walk";
  page.press(window, "run.notify");
  EXPECT_TRUE(review.notifies());
  page.press(window, "run.notify");
  EXPECT_FALSE(review.notifies());
}

TEST(AIModelsRunnerCard, TheStartButtonStartsOnceUntilTheStateChanges) {
  AIPage page;
  *page.board = boardWith(std::nullopt, OllamaAbsence::appNotRunning);
  HostedSettings window(page.view());
  ASSERT_GE(page.at("aiModels.openOllama"), 0);
  page.press(window, "aiModels.openOllama");
  page.press(window, "aiModels.openOllama");
  EXPECT_EQ(page.opened, 1) << "Starting… holds the button";
  ASSERT_TRUE(page.openDone);
  // A successful launch does not free the button by itself; the page waits for the machine's state
  // to change.
  page.openDone(OllamaLaunchResult::started);
  window.settle();
  page.press(window, "aiModels.openOllama");
  EXPECT_EQ(page.opened, 1) << "a start handed over keeps Starting…";

  *page.board = boardWith(OllamaStats{}, std::nullopt);
  // The running state has to be drawn once. Without this update the page would see the same
  // absence before and after, and no change of state.
  window.graph.update(page.view());
  window.settle();
  *page.board = boardWith(std::nullopt, OllamaAbsence::appNotRunning);
  window.graph.update(page.view());
  window.settle();
  page.press(window, "aiModels.openOllama");
  EXPECT_EQ(page.opened, 2) << "a change of state ended Starting…";
}

// The page on a fake clock with a hand-run main thread, for what it does as time passes.
struct TimedAIPage : AIPage {
  // The clock and the executor are declared before the window, which uses them and is destroyed
  // first.
  FakeClock clock;
  ManualExecutor main;
  std::unique_ptr<HostedSettings> window;

  void show() {
    EnvironmentValues env;
    env.set<ContinuousClockKey>(&clock);
    // The window starts with an empty view so that the fake clock and the executor are in place
    // before the page is first drawn and starts its waits.
    window = std::make_unique<HostedSettings>(View());
    window->graph.setEnvironment(env);
    window->graph.setMainExecutor(&main);
    redraw();
  }
  void redraw() {
    window->graph.update(view());
    window->settle();
  }
  // Lets the sleeping task or deadline wait reach its deadline and runs what it hands to the main thread.
  void pass(Duration d) {
    // Time may move only once something sleeps on the clock; a wait that began after the advance
    // would count its full length from the new time. Work may then reach main from another thread,
    // so it is waited for before it is run.
    ASSERT_TRUE(clock.waitForSleepers(1));
    clock.advance(d);
    ASSERT_TRUE(main.waitForWork());
    main.runUntilIdle();
    window->settle();
  }
};

TEST(AIModelsPageTime, InstalledModelsAreAskedForEachMinuteWhileOllamaRuns) {
  TimedAIPage page;
  page.show();
  EXPECT_EQ(page.details.wantsInstalled, std::optional(true));
  // The first request goes out as soon as the page is shown, without waiting for the interval.
  EXPECT_EQ(page.details.installedAsked, 1);
  page.pass(AIModelsPage::installedEvery);
  EXPECT_EQ(page.details.installedAsked, 2);
  page.pass(AIModelsPage::installedEvery);
  EXPECT_EQ(page.details.installedAsked, 3);

  *page.board = boardWith(std::nullopt, OllamaAbsence::appNotRunning);
  page.redraw();
  EXPECT_EQ(page.details.wantsInstalled, std::optional(false));
  // The clock is advanced directly here: pass() insists on a sleeper and on work for main, and
  // neither is expected once the asking has ended.
  page.clock.advance(AIModelsPage::installedEvery * 3);
  page.main.runUntilIdle();
  EXPECT_EQ(page.details.installedAsked, 3) << "no asking once Ollama stopped";
}

TEST(AIModelsPageTime, StartingEndsAfterFifteenSeconds) {
  TimedAIPage page;
  *page.board = boardWith(std::nullopt, OllamaAbsence::appNotRunning);
  page.show();
  page.press(*page.window, "aiModels.openOllama");
  // The second press shows that the button is held before time moves on.
  page.press(*page.window, "aiModels.openOllama");
  EXPECT_EQ(page.opened, 1);
  // openDone is not called in this test and the board stays the same, so time alone can end the
  // starting state.
  page.pass(Tile20StartState::startingFor + DeadlineQueue::defaultTolerance);  // a window's deadlines may run that late
  page.press(*page.window, "aiModels.openOllama");
  EXPECT_EQ(page.opened, 2) << "Open Ollama… is offered again";
}

TEST(AIModelsViews, CopyIdsAndSpokenValues) {
  EXPECT_EQ(ModelRowView::copyID(1), "aiModels.row1.copy");
  EXPECT_EQ(ModelRowView::copyID(12), "aiModels.row12.copy");
  // A lone dash says little when spoken, so it becomes words; other values are spoken as they are.
  EXPECT_EQ(HowToChangeRow::spokenValue("\u2013"), "Not read yet");
  EXPECT_EQ(HowToChangeRow::spokenValue("Not set"), "Not set");
  const OllamaSettingRow setting{OllamaSetting::keepAlive, "Keep alive", "", "30m", false, false, "cmd"};
  const HowToChangeRow row = OllamaStartupSettings::row(setting);
  // The id is built from the setting's variable name and matches the stops pressed in the keyboard
  // tests.
  EXPECT_EQ(row.id, "ollamaSetting.OLLAMA_KEEP_ALIVE");
  EXPECT_EQ(row.command, "cmd");
  EXPECT_FALSE(row.undo);
}

}  // namespace
}  // namespace vorbel
