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
#include "Support/PrivateBus.h"
#include "Support/StatusWatcher.h"

namespace vorbel {
namespace {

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
  QTimer::singleShot(10, [&] { ran = true; });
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
  QTimer::singleShot(answerMillis * 10, [&] { waited = true; });
  ASSERT_TRUE(runEventsUntil([&] { return waited; }));
  EXPECT_FALSE(watch.available());

  watcher.release();
  ASSERT_TRUE(runEventsUntil([&] { return watch.available(); })) << "the recovered watcher was not asked again";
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

// ---- an XEmbed tray on a real X server: a second client takes the tray selection ----

// A system tray as XEmbed trays announce themselves: a window owns the screen's tray selection
// and the root window hears a MANAGER message.
class FakeXEmbedTray {
 public:
  FakeXEmbedTray() : connection_(xcb_connect(nullptr, nullptr)) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    root_ = screen->root;
    window_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t selection = atom(systemTraySelection(0));
    xcb_set_selection_owner(connection_, window_, selection, XCB_CURRENT_TIME);
    xcb_client_message_event_t manager{};
    manager.response_type = XCB_CLIENT_MESSAGE;
    manager.format = 32;
    manager.window = root_;
    manager.type = atom("MANAGER");
    manager.data.data32[0] = XCB_CURRENT_TIME;
    manager.data.data32[1] = selection;
    manager.data.data32[2] = window_;
    xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&manager));
    settle();
  }
  ~FakeXEmbedTray() { xcb_disconnect(connection_); }

  // The tray ends: its window goes, and the selection with it.
  void end() {
    xcb_destroy_window(connection_, window_);
    settle();
  }

 private:
  // A round trip: the server has done what was sent before another client asks it anything.
  void settle() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }
  xcb_atom_t atom(const std::string& name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, std::uint16_t(name.size()), name.c_str()), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
  }

  xcb_connection_t* connection_;
  xcb_window_t root_ = XCB_WINDOW_NONE;
  xcb_window_t window_ = XCB_WINDOW_NONE;
};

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
