// The self-check's own logic, away from the windows: its waits and idle readings on a fake
// timer, the main loop's timer outliving no owner, the report it prints, where its stand-in status item goes and when a shadow counts as
// covering the dropdown.
#include <gtest/gtest.h>

#include <map>

#include <QCoreApplication>

#include "Platform/Base/FakeClock.h"
#include "Vorbel/SelfCheck/CheckReport.h"
#include "Vorbel/SelfCheck/DropdownSelfCheck.h"
#include "Vorbel/SelfCheck/IdleCPU.h"
#include "Vorbel/SelfCheck/QtCheckTimer.h"
#include "Vorbel/SelfCheck/SettingsSelfCheck.h"

namespace vorbel {
namespace {

// Fires the earliest pending wait when asked, moving its clock to that wait's deadline.
class FakeCheckTimer final : public CheckTimer {
 public:
  void after(double seconds, std::function<void()> fire) override { pending_.emplace(now_ + seconds, std::move(fire)); }
  double now() const override { return now_; }
  bool fireNext() {
    if (pending_.empty()) return false;
    auto next = pending_.extract(pending_.begin());
    now_ = next.key();
    next.mapped()();
    return true;
  }
  void runAll() {
    while (fireNext()) {
    }
  }

 private:
  double now_ = 100;
  std::multimap<double, std::function<void()>> pending_;
};

template <typename T>
CheckTask store(CheckStep<T> step, std::optional<T>& into) {
  into = co_await std::move(step);
}

TEST(SelfCheckTest, AnIdleReadingIsTheProcessTimeOverTheTimeThatPassed) {
  FakeCheckTimer timer;
  double cpu = 5;
  std::optional<double> reading;
  store(idleCPUPercent(timer, 60, [&] { return cpu; }), reading);
  EXPECT_FALSE(reading);  // still waiting
  cpu = 5.9;
  timer.runAll();
  ASSERT_TRUE(reading);
  EXPECT_NEAR(*reading, 1.5, 1e-9);  // 0.9 s of CPU over 60 s

  std::optional<double> instant;
  store(idleCPUPercent(timer, 0, [&] { return cpu += 1; }), instant);
  timer.runAll();
  EXPECT_EQ(instant, 0.0) << "no time passed: no division by zero";
}

TEST(SelfCheckTest, WaitingForAConditionPollsUntilItHoldsOrThreeSecondsHavePassed) {
  FakeCheckTimer timer;
  const double start = timer.now();
  int polls = 0;
  std::optional<bool> held;
  store(waitUntil(timer, [&] { return ++polls > 4; }), held);
  timer.runAll();
  EXPECT_EQ(held, true);
  EXPECT_NEAR(timer.now() - start, 0.2, 1e-9);  // held at the fifth look, after four waits of 0.05 s

  const double second = timer.now();
  std::optional<bool> never;
  store(waitUntil(timer, [] { return false; }), never);
  timer.runAll();
  EXPECT_EQ(never, false);
  EXPECT_NEAR(timer.now() - second, 3, 0.051);
}

// A run's waits resume it on what owns the timer: once the owner (and its timer) has gone, a
// wait still pending must not fire into it, however late the main loop turns again.
TEST(SelfCheckTest, AWaitOnTheMainLoopDiesWithItsTimer) {
  FakeClock clock;
  int fired = 0;
  {
    QtCheckTimer timer(clock);
    timer.after(0, [&fired] { ++fired; });
    QCoreApplication::processEvents();
    EXPECT_EQ(fired, 1);
    timer.after(0, [&fired] { ++fired; });
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(fired, 1);
}

TEST(SelfCheckTest, TheReportListsChecksInOrderThenTheReadingsTaken) {
  CheckReport report;
  report.add({{"opens", true}, {"one card wide", false}});
  report.readings = {{"nothing opened", 0.456}, {"detail window open", std::nullopt}, {"after closing", 12}};
  EXPECT_EQ(report.lines(), (std::vector<std::string>{"PASS opens", "FAIL one card wide",
                                                      "idle CPU, nothing opened: 0.46%",
                                                      "idle CPU, after closing: 12.00%"}));
  EXPECT_EQ(report.exitStatus(), 1);
  report.results[1].passed = true;
  EXPECT_EQ(report.exitStatus(), 0);
  EXPECT_EQ(CheckReport{}.exitStatus(), 0) << "no check at all passes";
}

TEST(SelfCheckTest, TheStandInStatusItemSitsAtTheTopRightOneMenuBarHigh) {
  const Rect screen{{0, 0}, {1920, 1080}};
  struct Case {
    std::optional<ScreenInfo> main;
    Rect anchor;
  };
  const Case cases[] = {
      // A top panel of 32 pt.
      {ScreenInfo{.frame = screen, .visibleFrame = {{0, 0}, {1920, 1048}}}, {{1600, 1048}, {200, 32}}},
      // No panel at all: still 24 pt.
      {ScreenInfo{.frame = screen, .visibleFrame = screen}, {{1600, 1056}, {200, 24}}},
      // No screen: the stand-in screen.
      {std::nullopt, {{1192, 958}, {200, 24}}},
  };
  for (const Case& c : cases) EXPECT_EQ(DropdownSelfCheck::menuBarAnchorFrame(c.main), c.anchor);
}

TEST(SelfCheckTest, AShadowCoversThePanelOnlyVisibleClickThroughAroundAndTopAligned) {
  const Rect panel{{100, 200}, {408, 300}};
  const DropdownSelfCheck::ShadowState good{true, true, {{80, 170}, {448, 330.3}}};
  EXPECT_TRUE(DropdownSelfCheck::shadowCovers(good, panel));
  auto changed = [&](auto change) {
    DropdownSelfCheck::ShadowState shadow = good;
    change(shadow);
    return DropdownSelfCheck::shadowCovers(shadow, panel);
  };
  EXPECT_FALSE(changed([](auto& s) { s.visible = false; }));
  EXPECT_FALSE(changed([](auto& s) { s.passesInput = false; }));
  EXPECT_FALSE(changed([](auto& s) { s.frame.origin.x = 100; }));          // not further left
  EXPECT_FALSE(changed([](auto& s) { s.frame.size.width = 428; }));        // not further right
  EXPECT_FALSE(changed([](auto& s) { s.frame.origin.y = 200; }));          // not lower
  EXPECT_FALSE(changed([](auto& s) { s.frame.size.height = 331; }));       // top 0.7 pt above
}

TEST(SelfCheckTest, OnlyAPositiveNumberShortensTheReadings) {
  const std::pair<LaunchArguments, double> cases[] = {
      {{"vorbel", "-dropdownSelfCheck"}, 60},
      {{"vorbel", "-selfCheckReadingSeconds", "5"}, 5},
      {{"vorbel", "-selfCheckReadingSeconds", "0.5"}, 0.5},
      {{"vorbel", "-selfCheckReadingSeconds", "0"}, 60},
      {{"vorbel", "-selfCheckReadingSeconds", "-3"}, 60},
      {{"vorbel", "-selfCheckReadingSeconds", "5s"}, 60},
      {{"vorbel", "-selfCheckReadingSeconds", "nan"}, 60},
      {{"vorbel", "-selfCheckReadingSeconds"}, 60},
  };
  for (const auto& [arguments, seconds] : cases) EXPECT_EQ(selfCheckReadingSeconds(arguments, 60), seconds);
}

TEST(SettingsSelfCheckTest, PageStopsAreListedInTheRulesOrderEachOnce) {
  // Reached in another order, one rule matched by several controls, ids of no rule between.
  const std::vector<std::string> menuBar{"menuBar.gpuLoad.add", "search", "menuBar.cpuLoad.remove",
                                         "menuBar.power.remove", "menuBar.cpuLoad.form",
                                         "Labels.Icons", "menuBar.cpuLoad.up"};
  EXPECT_EQ(SettingsSelfCheck::labelsFound(SettingsSelfCheck::menuBarStopRules(), menuBar),
            (std::vector<std::string>{"Labels", "form", "Move up", "Remove", "Add"}));
  // "form" is a suffix rule: the open form's bar choice is not the form control.
  EXPECT_EQ(SettingsSelfCheck::labelsFound(SettingsSelfCheck::menuBarStopRules(), {"menuBar.cpuLoad.form.bar"}),
            std::vector<std::string>{});

  const std::vector<std::string> panel{"floatingPanel.show", "floatingPanel.picker", "floatingPanel.size.less",
                                       "floatingPanel.shape.Round", "floatingPanel.labels.Words",
                                       "floatingPanel.cpuTemp.up"};
  EXPECT_EQ(SettingsSelfCheck::labelsFound(SettingsSelfCheck::floatingPanelStopRules(), panel),
            (std::vector<std::string>{"Show", "Layout", "Shape", "Labels", "Move"}))
      << "the size rule wants the size control itself";
}

TEST(SettingsSelfCheckTest, TheAIModelsStopsCountOnlyExpectedIdsInTheOrderFirstReached) {
  const std::vector<std::string>& expected = SettingsSelfCheck::aiModelsExpectedStops();
  ASSERT_EQ(expected.size(), 13u);
  EXPECT_EQ(expected.front(), "fitTightAbove.less");
  EXPECT_EQ(expected[11], "fitCheckContext.more");
  EXPECT_EQ(expected.back(), "Open Menu bar");

  std::vector<std::string> reached{"page.general", "search"};
  for (const std::string& id : expected) {
    reached.push_back(id);
    reached.push_back("ollama.watch");
  }
  reached.push_back("fitTightAbove.less");  // around again
  EXPECT_EQ(SettingsSelfCheck::expectedReached(expected, reached), expected);

  std::swap(reached[2], reached[4]);  // "fitTightAbove.value" before ".less"
  EXPECT_NE(SettingsSelfCheck::expectedReached(expected, reached), expected);
}

TEST(SettingsSelfCheckTest, TabStopsCountDistinctRecordsWithNoneAsOne) {
  EXPECT_EQ(SettingsSelfCheck::distinctRecords({"none", "search", "none", "page.general", "search"}), 3u);
  EXPECT_EQ(SettingsSelfCheck::distinctRecords({}), 0u);
}

TEST(SettingsSelfCheckTest, IdleUseMayRiseByHalfAPointAtMost) {
  EXPECT_TRUE(SettingsSelfCheck::idleStaysDown(1.25, 1.75));
  EXPECT_TRUE(SettingsSelfCheck::idleStaysDown(2, 0.5));
  EXPECT_FALSE(SettingsSelfCheck::idleStaysDown(1.25, 1.76));
}

}  // namespace
}  // namespace vorbel
