// Whether a tray host is there, followed on a private session bus with a fake
// StatusNotifierWatcher: the answer, its changes, a watcher that comes and goes, and one that
// hangs while the main thread goes on.
#include <gtest/gtest.h>

#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Desktop/QtTestSupport.h"
#include "Platform/Desktop/StatusItem/TrayHostWatch.h"
#include "Platform/Desktop/Windows/X11Selections.h"
#include "Support/ChildProcess.h"
#include "Support/FakeXEmbedTray.h"
#include "Support/PrivateBus.h"
#include "Support/StatusWatcher.h"

namespace vorbel {
namespace {

using testing::FakeXEmbedTray;
using testing::FixtureTree;
using testing::PrivateBus;
using testing::runEventsUntil;
using testing::StatusWatcher;
using testing::XvfbDisplay;

constexpr const char* kXEmbedChild = "VORBEL_XEMBED_TEST_CHILD";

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
  // An item bound to XEmbed cannot be shown by this host.
  EXPECT_TRUE(watch.availableTo(TrayKind::statusNotifier));
  EXPECT_FALSE(watch.availableTo(TrayKind::xembed));
}

TEST_F(TrayHostWatchTest, ANewItemSpeaksStatusNotifierOnlyWhenTheWatcherSaysAHostIsThere) {
  QObject context;
  // The answer to one question, waited for on the event loop; "none" when the watcher left it
  // unanswered.
  const auto kindFor = [&](const BusAddress& at, int timeoutMillis) -> std::string {
    std::optional<std::optional<TrayKind>> answer;
    askTrayKindForANewItem(at, timeoutMillis, &context, [&](std::optional<TrayKind> kind) { answer = kind; });
    if (!runEventsUntil([&] { return answer.has_value(); })) return "no answer at all";
    if (!*answer) return "none";
    return **answer == TrayKind::statusNotifier ? "statusNotifier" : "xembed";
  };
  EXPECT_EQ(kindFor(address(), 1000), "xembed") << "no watcher";
  EXPECT_FALSE(bus.autoStarted());
  EXPECT_EQ(kindFor(BusAddress::at(BusAddress::Kind::session, "unix:path=" + (folder.root() / "none").string()), 1000),
            "xembed")
      << "no bus";

  StatusWatcher watcher(bus.address());
  watcher.setHostRegistered(false);
  EXPECT_EQ(kindFor(address(), 1000), "xembed") << "a watcher without a host";
  watcher.setHostRegistered(true);
  EXPECT_EQ(kindFor(address(), 1000), "statusNotifier");
  watcher.hang();
  EXPECT_EQ(kindFor(address(), 50), "none") << "a watcher that does not answer in time is not taken for an answer";
}

// Qt's tray reads whether a host is registered through an interface built from the watcher's
// introspection: from a watcher that answers the property without describing it, Qt builds an
// XEmbed icon, so such a watcher shows no item and offers no tray to restart into either.
TEST_F(TrayHostWatchTest, AWatcherThatDoesNotDescribeItsHostPropertyHasNoHostForTheItem) {
  StatusWatcher watcher(bus.address(), StatusWatcher::Description::withoutHostProperty);
  TrayHostWatch watch(address());
  follow(watch);
  watcher.setHostRegistered(true);
  QObject context;
  std::optional<std::optional<TrayKind>> answer;
  askTrayKindForANewItem(address(), 1000, &context, [&](std::optional<TrayKind> kind) { answer = kind; });
  ASSERT_TRUE(runEventsUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(*answer, std::optional<TrayKind>(TrayKind::xembed)) << "the kind Qt's tray builds for a new item";
  // The watcher answers in order on one connection: the watch's own questions, and the signal
  // before them, were handled before this answer.
  EXPECT_FALSE(watch.statusNotifierHost());
  EXPECT_TRUE(told.empty());
}

TEST_F(TrayHostWatchTest, AWatcherThatHangsNeverHoldsUpTheMainThread) {
  StatusWatcher watcher(bus.address());
  watcher.hang();
  TrayHostWatch watch(address());
  follow(watch);
  // The main thread keeps running its events while the question is unanswered.
  bool ran = false;
  QObject context;  // ends the timer with the test, which may stop early
  QTimer::singleShot(10, &context, [&] { ran = true; });
  ASSERT_TRUE(runEventsUntil([&] { return ran; }));
  EXPECT_FALSE(watch.available());
  EXPECT_TRUE(told.empty());

  watcher.release();
  ASSERT_TRUE(runEventsUntil([&] { return watch.available(); })) << "the late answer was lost";
  EXPECT_EQ(told, (std::vector<bool>{true}));
}

TEST_F(TrayHostWatchTest, AWatcherThatRecoversAfterItsQuestionTimedOutIsAskedAgain) {
  constexpr int answerMillis = 20;
  StatusWatcher watcher(bus.address());
  watcher.hang();
  TrayHostWatch watch(address(), answerMillis);
  follow(watch);
  // Well past the time the first question was given.
  bool waited = false;
  QObject context;  // ends the timer with the test, which may stop early
  QTimer::singleShot(answerMillis * 10, &context, [&] { waited = true; });
  ASSERT_TRUE(runEventsUntil([&] { return waited; }));
  EXPECT_FALSE(watch.available());

  watcher.release();
  ASSERT_TRUE(runEventsUntil([&] { return watch.available(); })) << "the recovered watcher was not asked again";
  EXPECT_EQ(told, (std::vector<bool>{true}));
}

TEST_F(TrayHostWatchTest, NoWatcherAndNoBusMeanNoHost) {
  TrayHostWatch watch(address());
  bool ran = false;
  QObject context;  // ends the timer with the test, which may stop early
  QTimer::singleShot(50, &context, [&] { ran = true; });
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

// ---- an XEmbed tray on a real X server: a second client takes the tray selection ----

TEST(TrayHostWatchXEmbedChild, SeesATrayComeAndGo) {
  if (!std::getenv(kXEmbedChild)) GTEST_SKIP() << "runs inside the X11 test below";
  FixtureTree folder;
  TrayHostWatch watch(BusAddress::at(BusAddress::Kind::session, "unix:path=" + (folder.root() / "none").string()));
  std::vector<bool> told;
  watch.setOnChange([&](bool available) { told.push_back(available); });
  EXPECT_FALSE(watch.available());

  FakeXEmbedTray tray;
  ASSERT_TRUE(runEventsUntil([&] { return watch.xembedTray(); })) << "the tray's announcement was not seen";
  tray.end();
  ASSERT_TRUE(runEventsUntil([&] { return !watch.xembedTray(); })) << "the tray's end was not seen";
  EXPECT_EQ(told, (std::vector<bool>{true, false}));

  // A tray already there at start is found.
  FakeXEmbedTray earlier;
  TrayHostWatch later(BusAddress::at(BusAddress::Kind::session, "unix:path=" + (folder.root() / "none").string()));
  EXPECT_TRUE(later.xembedTray());
}

TEST(TrayHostWatchUnderX11Test, AnXEmbedTrayIsFollowed) {
  if (std::getenv(kXEmbedChild)) GTEST_SKIP() << "this is the child";
  if (!XvfbDisplay::installed()) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
  FixtureTree folder;
  XvfbDisplay xvfb(folder.root());
  ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start:\n" << xvfb.log();
  std::vector<std::string> environment = testing::environmentWithout(
      {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS", kXEmbedChild});
  environment.push_back("DISPLAY=" + xvfb.display());
  environment.push_back("QT_QPA_PLATFORM=xcb");
  environment.push_back(std::string(kXEmbedChild) + "=1");
  testing::expectChildPasses(folder.root(), "TrayHostWatchXEmbedChild.*", environment);
}

}  // namespace
}  // namespace vorbel
