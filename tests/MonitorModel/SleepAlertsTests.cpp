/*
 * Drives SleepAlerts against a real AppModel that is fed by a fake source, with fake clocks and an
 * executor run by hand. A sleep recorded from the model's latest reading becomes one alert at the
 * wake, and the test collects it in a vector. The settings switch and a source with a history name
 * of its own both keep a sleep from being recorded. The last test checks how AlertFlags takes its
 * values from the same settings.
 */
#include <gtest/gtest.h>

#include "ModelFakes.h"
#include "MonitorModel/AlertFlags.h"
#include "MonitorModel/AppModel.h"
#include "MonitorModel/AppSettings.h"
#include "MonitorModel/SleepAlerts.h"
#include "Platform/Base/FakeClock.h"
#include "Platform/Base/TempFolder.h"

namespace vorbel {
namespace {

using namespace testing;

class SleepAlertsTest : public ::testing::Test {
 protected:
  // A model fed by this machine's source (made up with a history name of its own) whose latest
  // reading shows a busy CPU.
  void run(std::optional<std::string> historyName) {
    auto source = std::make_shared<FakeSource>(studio(), historyName);
    model.emplace(AppModel::Sources{source}, [](const std::string&) { return std::nullopt; },
                  clock, executor, wall, [] { return std::string("UTC"); });
    model->start();
    MetricsSnapshot snapshot = snapshotAt(0);
    snapshot.cpu = CPUStats{{{0, CoreType::general, 0.8, std::nullopt}}, {}};
    source->send({MachineID::thisMac(), MachineStatus::live, snapshot});
    // The executor is run by hand, so the reading has to be carried through here before a test
    // looks at the model.
    runPosted(executor);
  }

  // Members are destroyed in reverse order, so the model goes before the executor, clocks and
  // settings, and the settings before the store and folder they were built on.
  TempFolder folder;
  DefaultsStore defaults{"com.kelmora.vorbel", folder.path()};
  AppSettings settings{defaults, {}, "en_US"};
  FakeClock clock{instantAt(0)};
  FakeWallClock wall{wallAt(2)};
  ManualExecutor executor;
  std::optional<AppModel> model;
  std::vector<Alert> posted;
};

TEST_F(SleepAlertsTest, ASleepThatCutWorkShortIsPostedAtTheWake) {
  run(std::nullopt);
  SleepAlerts alerts(*model, settings, wall, [] { return std::string("UTC"); },
                     [&](const Alert& alert) { posted.push_back(alert); });
  alerts.willSleep();
  // The wall clock starts at wallAt(2), which reads 22:13 in the alert; two hours more passes
  // midnight, so both weekdays are named.
  wall.advance(std::chrono::hours(2));
  alerts.didWake();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].body, "Asleep Thu 22:13 to Fri 00:13. The CPU was at 80% when it slept.");
}

TEST_F(SleepAlertsTest, NothingIsRecordedWithTheSwitchOffOrForAMadeUpMachine) {
  settings.setAlertsSleepCutShort(false);
  run(std::nullopt);
  {
    SleepAlerts alerts(*model, settings, wall, [] { return std::string("UTC"); },
                       [&](const Alert& alert) { posted.push_back(alert); });
    alerts.willSleep();
    EXPECT_FALSE(alerts.watch().pending);
  }

  settings.setAlertsSleepCutShort(true);
  // This replaces the model in place and destroys the old one, so the SleepAlerts built on the old
  // model had to end with the block above.
  run("this-mac-mock");
  // The switch is on again here, so only the made-up source can account for every flag being off.
  EXPECT_EQ(AlertFlags::of(MachineID::thisMac(), settings, *model), AlertFlags::allOff());
  SleepAlerts alerts(*model, settings, wall, [] { return std::string("UTC"); },
                     [&](const Alert& alert) { posted.push_back(alert); });
  alerts.willSleep();
  EXPECT_FALSE(alerts.watch().pending);
  alerts.didWake();
  EXPECT_TRUE(posted.empty());
}

TEST_F(SleepAlertsTest, AlertFlagsFollowTheSettingsForARealMachine) {
  run(std::nullopt);
  settings.setAlertsHotChip(false);
  settings.setAlertsLocalAI({LocalAIAlert::twoRunners});
  const AlertFlags flags = AlertFlags::of(MachineID::thisMac(), settings, *model);
  EXPECT_FALSE(flags.hotChip);
  EXPECT_TRUE(flags.memoryPressure);
  EXPECT_EQ(flags.panelWarnings, settings.alertsPanelWarnings());
  EXPECT_EQ(flags.localAI, std::set<LocalAIAlert>{LocalAIAlert::twoRunners});
  EXPECT_TRUE(flags.sleepCutShort);
  EXPECT_TRUE(flags.memoryGrowth);
}

}  // namespace
}  // namespace vorbel
