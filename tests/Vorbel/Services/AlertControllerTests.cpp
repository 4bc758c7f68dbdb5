// From board changes to posted notifications and from clicks to windows: with recording fakes,
// and end to end through the desktop's notification centre and a fake notification server on a
// private session bus.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <semaphore>

#include "Vorbel/FedModel.h"
#include "MonitorModel/AppSettings.h"
#include "Platform/Base/Log.h"
#include "Platform/Base/TempFolder.h"
#include "Platform/Desktop/Notifications/FreedesktopNotifications.h"
#include "Platform/Desktop/Notifications/NotificationPermission.h"
#include "Platform/Desktop/QtTestSupport.h"
#include "Support/FakeNotificationServer.h"
#include "Support/PrivateBus.h"
#include "Vorbel/Services/AlertController.h"
#include "Vorbel/Windows/WindowRouter.h"

namespace vorbel {
namespace {

using namespace testing;

// The consumer posts from its own thread.
class RecordingPoster final : public NotificationPoster {
 public:
  // Taken on the consumer's thread, while the test's thread may be reading the list.
  void post(const OutgoingNotification& n) override {
    std::lock_guard lock(mutex_);
    posted_.push_back(n);
  }
  // Hands out a copy made under the lock, so the caller can walk it while further posts come in.
  std::vector<OutgoingNotification> posted() const {
    std::lock_guard lock(mutex_);
    return posted_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<OutgoingNotification> posted_;
};

// Keeps the question whether notifications may be shown open until the test answers it, as a
// desktop slow to reply does; everything else answers at once.
class SlowToAnswerCenter final : public NotificationCenter {
 public:
  std::vector<std::string> posted;

  // The callback is stored before the semaphore is released. The thread that acquires it is then
  // sure to see the callback, with no lock needed.
  void requestAuthorization(std::function<void(bool, ErrorText)> done) override {
    pendingAnswer_ = std::move(done);
    asked_.release();
  }
  void authorizationStatus(std::function<void(NotificationAuthorization)> done) override {
    done(NotificationAuthorization::authorized);
  }
  void add(const DesktopNotification& n, std::function<void(ErrorText)> done) override {
    posted.push_back(n.identifier);
    done(std::nullopt);
  }
  void setOnClick(std::function<void(const NotificationClick&)>) override {}

  // Waits for the question, asked from the controller's consumer thread, then allows.
  void allowOnceAsked() {
    // Blocks until the question has been asked, so a test in which no alert gets that far would
    // hang here. The exchange empties the stored callback, so one question is answered once, and
    // the answer runs on the calling thread before this returns.
    asked_.acquire();
    std::exchange(pendingAnswer_, {})(true, std::nullopt);
  }

 private:
  std::binary_semaphore asked_{0};
  std::function<void(bool, ErrorText)> pendingAnswer_;
};

class FakeDetail final : public DetailWindow {
 public:
  std::vector<MachineID> shown;
  void show(const MachineID& machine) override { shown.push_back(machine); }
};

// Fed once, this is enough to raise the memory alert, and the tests expect no other alert from it.
MetricsSnapshot criticalPressure(double t) {
  MetricsSnapshot snapshot = snapshotAt(t);
  snapshot.memory = memoryAt(MemoryPressureLevel::critical, 0.9);
  snapshot.cpu = CPUStats{{{0, CoreType::general, 0.8, std::nullopt}}, {}};
  return snapshot;
}

// Drives a real controller and a real model with fakes at the edges: a snapshot goes in through
// the source, the main queue brings it to the board, and the controller's consumer thread hands
// the alert to the poster. A click takes the opposite way, from the centre through the router to
// the detail window.
class AlertControllerTest : public ::testing::Test {
 protected:
  AlertControllerTest() { fed.model.start(); }

  // The centre and the poster are given separately, so a test can record posts directly or put a
  // permission object around the same centre. The arguments play the command line; a self-check
  // flag there leaves the controller null.
  void make(NotificationCenter& center, std::shared_ptr<NotificationPoster> poster,
            std::vector<std::string> arguments = {"/usr/bin/vorbel"}) {
    // The main queue, both clocks and the time zone are the test's own, so results do not hang on
    // the machine's time or locale.
    controller = AlertController::make(fed.model, settings, &router, arguments,
                                       {center, std::move(poster), &sleepWake, fed.main, fed.clock, fed.wall,
                                        [] { return std::string("UTC"); }});
  }

  // On return the work posted to the main queue has run, but the consumer thread may still be busy
  // with the alert.
  void feed(const MetricsSnapshot& snapshot) {
    fed.source->send({MachineID::thisMac(), MachineStatus::live, snapshot});
    runPosted(fed.main);
    fed.main.runUntilIdle();
  }

  // Ending the controller lets its consumer handle what was sent, so the posts are all in.
  std::vector<OutgoingNotification> postsOnceDone() {
    // The recorder is shared with the fixture, so it outlives the controller. A test that needs
    // more posts afterwards has to make a new one.
    controller.reset();
    return recorder->posted();
  }

  FedModel fed;
  TempFolder folder;
  // Settings are kept in a temporary folder, which is declared first so that it is there before
  // the store and goes after it.
  DefaultsStore defaults{"com.kelmora.vorbel", folder.path()};
  AppSettings settings{defaults, {}, "en_US"};
  FakeDetail detail;
  WindowRouter router{settings, nullptr, {nullptr, &detail}};
  FakeSleepWake sleepWake;
  FakeNotificationCenter center;
  std::shared_ptr<RecordingPoster> recorder = std::make_shared<RecordingPoster>();
  // Declared last, so it is destroyed first, while the model, settings, router and centre it was
  // made with still exist.
  std::unique_ptr<AlertController> controller;
};

TEST_F(AlertControllerTest, ABoardChangeThatRaisesAnAlertPostsItWithItsMachineAndSound) {
  make(center, recorder);
  feed(criticalPressure(0));
  const std::vector<OutgoingNotification> posted = postsOnceDone();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].identifier, "this-mac.memory.critical");
  EXPECT_EQ(posted[0].userInfo, (std::map<std::string, std::string>{{"machine", "this-mac"}}));
  EXPECT_TRUE(posted[0].plays);
}

TEST_F(AlertControllerTest, ASwitchTurnedOffStopsItsAlertsFromTheNextBoardChange) {
  settings.setAlertsMemoryPressure(false);
  make(center, recorder);
  feed(criticalPressure(0));
  EXPECT_TRUE(postsOnceDone().empty());
}

TEST_F(AlertControllerTest, AnAlertWaitingForLeaveToNotifyGoesOutOnlyIfItsSwitchIsStillOn) {
  struct Case {
    const char* name;
    std::function<void()> meanwhile;
    std::vector<std::string> posted;
  };
  for (const Case& c : std::vector<Case>{
           {"its switch turned off", [&] { settings.setAlertsMemoryPressure(false); }, {}},
           {"another switch turned off", [&] { settings.setAlertsHotChip(false); }, {"this-mac.memory.critical"}},
       }) {
    SCOPED_TRACE(c.name);
    // The settings outlive a case, and the first one turns the memory switch off, so both start on
    // again.
    settings.setAlertsMemoryPressure(true);
    settings.setAlertsHotChip(true);
    SlowToAnswerCenter desktop;
    make(desktop, std::make_shared<NotificationPermission>(desktop));
    // The alert is raised here with its switch on and then waits for the answer; the switch
    // changes only after that.
    feed(criticalPressure(0));
    c.meanwhile();
    // Runs whatever the switch change posted to the main queue before leave is given, so the
    // waiting alert meets the new setting.
    runPosted(fed.main);
    desktop.allowOnceAsked();
    EXPECT_EQ(desktop.posted, c.posted);
    controller.reset();  // before the centre it listens to
  }
}

TEST_F(AlertControllerTest, TheCheckCopiesEveryEntryWithItsSwitchesInBoardOrder) {
  feed(criticalPressure(0));
  settings.setAlertsHotChip(false);
  // Needs no controller: the check is made straight from the board and the settings.
  const BoardCheck check = AlertController::check(fed.model.board(), settings, fed.model);
  ASSERT_EQ(check.entries.size(), 1u);
  EXPECT_EQ(check.entries[0].first, *fed.model.board().entry(MachineID::thisMac()));
  EXPECT_FALSE(check.entries[0].second.hotChip);
  EXPECT_TRUE(check.entries[0].second.memoryPressure);
}

TEST_F(AlertControllerTest, WorkCutShortBySleepIsPostedAtTheWake) {
  settings.setAlertsSleepCutShort(true);
  make(center, recorder);
  feed(criticalPressure(0));
  sleepWake.willSleep();
  // The wall clock moves between the two calls, so the wake finds two hours gone by.
  fed.wall.advance(std::chrono::hours(2));
  sleepWake.didWake();
  // The wake posts from the main thread, the board's alert from the consumer: in either order.
  std::vector<std::string> ids;
  // The loop keeps the returned list alive until it ends, so its elements can be read by
  // reference.
  for (const OutgoingNotification& n : postsOnceDone()) ids.push_back(n.identifier);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"this-mac.memory.critical", "this-mac.sleep"}));
}

TEST_F(AlertControllerTest, ACheckRunMakesNoControllerHandlesNoClickAndLogsWhy) {
  LogCapture log;
  make(center, recorder, {"/usr/bin/vorbel", "-settingsSelfCheck"});
  EXPECT_EQ(controller, nullptr);
  EXPECT_FALSE(center.onClick);
  EXPECT_TRUE(log.contains("alerts", "Alerts are off for this run (self check or screenshots)"));
}

TEST_F(AlertControllerTest, AClickOpensTheRecordedRunElseTheMachineElseTheMonitorElseNothing) {
  int broughtForward = 0;
  // Counts into the test's own variable, which is set to zero before each click; the field of the
  // same name in a case is the expected count.
  router.setBringMonitorForward([&] { ++broughtForward; });
  make(center, recorder);
  struct Case {
    const char* name;
    std::map<std::string, std::string> userInfo;
    std::vector<MachineID> opened;
    int broughtForward = 0;
  };
  for (const Case& c : std::vector<Case>{
           {"machine", {{"machine", "studio"}}, {MachineID{"studio"}}},
           {"both: the recorded run, on this machine", {{"machine", "studio"}, {"recordedRequest", "r1"}},
            {MachineID::thisMac()}},
           {"the monitor's window", {{"monitorWindow", "tray-fallback"}}, {}, 1},
           {"a machine before the monitor's window", {{"monitorWindow", "tray-fallback"}, {"machine", "studio"}},
            {MachineID{"studio"}}},
           {"neither", {{"other", "x"}}, {}},
       }) {
    SCOPED_TRACE(c.name);
    detail.shown.clear();
    broughtForward = 0;
    // Calls the handler the controller set on the centre, as a real click would.
    center.onClick({"id", c.userInfo});
    EXPECT_EQ(detail.shown, c.opened);
    EXPECT_EQ(broughtForward, c.broughtForward);
  }
}

// The desktop's real notification centre and the permission object, against a fake server.
class AlertPathTest : public AlertControllerTest {
 protected:
  // The controller goes before the centre it listens to.
  ~AlertPathTest() override { controller.reset(); }

  // The capabilities are filled in and the server is on the bus before the controller is made, so
  // the desktop finds it at its first question.
  void startServer(std::vector<std::string> capabilities) {
    state.capabilities = std::move(capabilities);
    server.emplace(bus.address());
    server->serve(kNotificationsPath, kNotificationsInterface, notificationServerVTable, &state,
                  "org.freedesktop.Notifications");
    make(desktop, std::make_shared<NotificationPermission>(desktop));
  }

  // Reads the state through the server that fills it and returns a copy, so the test can keep it
  // while more notifications arrive.
  std::vector<Shown> shown() {
    std::vector<Shown> copy;
    server->run([&](sd_bus*) { copy = state.shown; });
    return copy;
  }

  // The signature "us" is an unsigned 32-bit id and a string, the action's key; "default" is the
  // key the alert offered.
  void invoke(BusPeer& from, std::uint32_t id) {
    emitSignal(from, kNotificationsPath, kNotificationsInterface, "ActionInvoked", "us", id, "default");
  }

  FixtureTree busFolder;
  PrivateBus bus{busFolder};
  NotificationServerState state;
  std::optional<BusPeer> server;
  // A member of the derived class goes before those of the base, so without the reset in the
  // destructor this centre would vanish under the controller.
  FreedesktopNotifications desktop{BusAddress::at(BusAddress::Kind::session, bus.address())};
};

TEST_F(AlertPathTest, AnAlertReachesTheServerAndOnlyItsClickFromTheServerOpensTheMachine) {
  startServer({"actions", "body"});
  feed(criticalPressure(0));
  ASSERT_TRUE(runEventsUntil([&] { return !shown().empty(); }));
  const Shown alert = shown().front();
  // Actions come as pairs of a key and the label shown for it.
  EXPECT_EQ(alert.actions, (std::vector<std::string>{"default", "Open"}));
  {
    BusPeer impostor(bus.address());
    // Same id and same action from another connection, so only the sender differs. Had it counted,
    // the machine would be opened twice and the list below would hold two entries.
    invoke(impostor, 7);
  }
  invoke(*server, 7);
  ASSERT_TRUE(runEventsUntil([&] { return !detail.shown.empty(); }));
  EXPECT_EQ(detail.shown, std::vector<MachineID>{MachineID::thisMac()});
}

TEST_F(AlertPathTest, AServerWithoutActionsStillShowsTheAlertWithNothingToClick) {
  // With no "actions" capability offered, the alert must be sent with an empty action list.
  startServer({"body"});
  feed(criticalPressure(0));
  ASSERT_TRUE(runEventsUntil([&] { return !shown().empty(); }));
  EXPECT_TRUE(shown().front().actions.empty());
  EXPECT_FALSE(shown().front().summary.empty());
}

}  // namespace
}  // namespace vorbel
