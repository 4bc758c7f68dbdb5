// Whether a tray host is there, followed on a private session bus with a fake
// StatusNotifierWatcher: the answer, its changes, a watcher that comes and goes, and one that
// hangs while the main thread goes on.
#include <gtest/gtest.h>

#include <QTimer>

#include <memory>
#include <vector>

#include "Platform/Desktop/QtTestSupport.h"
#include "Platform/Desktop/StatusItem/TrayHostWatch.h"
#include "Platform/Desktop/Windows/X11Selections.h"
#include "Support/PrivateBus.h"
#include "Support/StatusWatcher.h"

namespace vorbel {
namespace {

using testing::FixtureTree;
using testing::PrivateBus;
using testing::runEventsUntil;
using testing::StatusWatcher;

class TrayHostWatchTest : public ::testing::Test {
 protected:
  BusAddress address() const { return BusAddress::at(BusAddress::Kind::session, bus.address()); }
  void follow(TrayHostWatch& watch) {
    watch.setOnChange([this](bool available) { told.push_back(available); });
  }

  FixtureTree folder;
  // A watcher that could be started on demand is not started by the question.
  PrivateBus bus{folder, {"org.kde.StatusNotifierWatcher"}};
  std::vector<bool> told;
};

TEST_F(TrayHostWatchTest, FollowsTheWatchersHostAndTheWatcherItself) {
  auto watcher = std::make_unique<StatusWatcher>(bus.address());
  watcher->setHostRegistered(false);
  TrayHostWatch watch(address());
  follow(watch);
  EXPECT_FALSE(watch.available()) << "nothing is known before the watcher answers";

  watcher->setHostRegistered(true);
  ASSERT_TRUE(runEventsUntil([&] { return watch.available(); })) << "the registered host was not seen";
  watcher->setHostRegistered(false);
  ASSERT_TRUE(runEventsUntil([&] { return !watch.available(); })) << "the host that went was not seen";

  watcher->setHostRegistered(true);
  ASSERT_TRUE(runEventsUntil([&] { return watch.available(); }));
  watcher.reset();
  ASSERT_TRUE(runEventsUntil([&] { return !watch.available(); })) << "a watcher that went leaves no host";

  // A new watcher with a host registered is asked when its name appears.
  watcher = std::make_unique<StatusWatcher>(bus.address());
  ASSERT_TRUE(runEventsUntil([&] { return watch.available(); })) << "the new watcher was not asked";
  EXPECT_EQ(told, (std::vector<bool>{true, false, true, false, true}));
  EXPECT_TRUE(watch.statusNotifierHost());
  EXPECT_FALSE(watch.xembedTray()) << "no X display in this test";
}

TEST_F(TrayHostWatchTest, AWatcherThatHangsNeverHoldsUpTheMainThread) {
  StatusWatcher watcher(bus.address());
  watcher.hang();
  TrayHostWatch watch(address());
  follow(watch);
  // The main thread keeps running its events while the question is unanswered.
  bool ran = false;
  QTimer::singleShot(10, [&] { ran = true; });
  ASSERT_TRUE(runEventsUntil([&] { return ran; }));
  EXPECT_FALSE(watch.available());
  EXPECT_TRUE(told.empty());

  watcher.release();
  ASSERT_TRUE(runEventsUntil([&] { return watch.available(); })) << "the late answer was lost";
  EXPECT_EQ(told, (std::vector<bool>{true}));
}

TEST_F(TrayHostWatchTest, NoWatcherAndNoBusMeanNoHost) {
  TrayHostWatch watch(address());
  bool ran = false;
  QTimer::singleShot(50, [&] { ran = true; });
  ASSERT_TRUE(runEventsUntil([&] { return ran; }));
  EXPECT_FALSE(watch.available());
  EXPECT_FALSE(bus.autoStarted());

  TrayHostWatch unreachable(BusAddress::at(BusAddress::Kind::session, "unix:path=" + (folder.root() / "none").string()));
  EXPECT_FALSE(unreachable.available());
}

TEST(TrayHostWatchNames, TheTraySelectionIsPerScreen) {
  EXPECT_EQ(systemTraySelection(0), "_NET_SYSTEM_TRAY_S0");
  EXPECT_EQ(systemTraySelection(2), "_NET_SYSTEM_TRAY_S2");
  EXPECT_EQ(screenOfDisplay(":1"), 0);
  EXPECT_EQ(screenOfDisplay(":1.2"), 2);
  EXPECT_EQ(screenOfDisplay(""), 0);
}

}  // namespace
}  // namespace vorbel
