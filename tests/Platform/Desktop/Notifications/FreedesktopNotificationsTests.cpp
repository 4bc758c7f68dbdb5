// The notification centre against a fake org.freedesktop.Notifications server on a private
// session bus.
#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QVariantMap>

#include <future>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Desktop/Notifications/FreedesktopNotifications.h"
#include "Platform/Desktop/QtTestSupport.h"
#include "Support/BusPeer.h"
#include "Support/FakeNotificationServer.h"
#include "Support/PrivateBus.h"

namespace vorbel {
namespace {

using testing::BusPeer;
using testing::FixtureTree;
using testing::PrivateBus;
using testing::runEventsUntil;

using testing::kNotificationsInterface;
using testing::kNotificationsPath;
using testing::NotificationServerState;
using testing::Shown;

// Drives the notification centre over a real D-Bus connection: the test thread runs the Qt event
// loop while the fake server works on a thread of its own. A test sets up state_, starts the
// server, posts through center_ and then compares what the server recorded or which clicks came
// back. Once the server runs, state_ is reached through server_->run, so that both threads do not
// touch it at once. Signals come back asynchronously, so tests call status() afterwards and use
// its answer as proof that earlier signals were handled.
class NotificationsTest : public ::testing::Test {
 protected:
  // Not part of the set-up, so a test can first fill in capabilities or a refusal, or look at a
  // bus that has no server yet.
  void startServer() {
    server_.emplace(bus_.address());
    server_->serve(kNotificationsPath, kNotificationsInterface, testing::notificationServerVTable, &state_, "org.freedesktop.Notifications");
  }

  std::vector<Shown> shown() {
    std::vector<Shown> copy;
    // The copy is made on the server's thread, between its calls, and run must have finished
    // before it is returned. server_ is empty until startServer, which has to come first.
    server_->run([&](sd_bus*) { copy = state_.shown; });
    return copy;
  }

  // Posts and waits for the answer; the error text when refused.
  std::optional<std::string> post(const DesktopNotification& n) {
    bool done = false;
    std::optional<std::string> error;
    center_.add(n, [&](NotificationCenter::ErrorText e) {
      error = e;
      done = true;
    });
    EXPECT_TRUE(runEventsUntil([&] { return done; }));
    return error;
  }

  // Besides giving the status, the round trip serves as a barrier after serverSays. Without an
  // answer the expectation fails and denied is only a filler.
  NotificationAuthorization status() {
    std::optional<NotificationAuthorization> answer;
    center_.authorizationStatus([&](NotificationAuthorization a) { answer = a; });
    EXPECT_TRUE(runEventsUntil([&] { return answer.has_value(); }));
    return answer.value_or(NotificationAuthorization::denied);
  }

  void serverSays(const char* member, const char* signature, std::uint32_t id, const char* action) {
    server_->run([&](sd_bus* bus) {
      // sd_bus_emit_signal is variadic and reads its arguments by the signature, so the two must
      // agree: "us" needs an action text, "uu" a null action, which sends the unsigned 2u instead.
      if (action) EXPECT_GE(sd_bus_emit_signal(bus, kNotificationsPath, kNotificationsInterface, member, signature, id, action), 0);
      else EXPECT_GE(sd_bus_emit_signal(bus, kNotificationsPath, kNotificationsInterface, member, signature, id, 2u), 0);
    });
  }

  // The match rules the bus daemon holds, asked on the centre's own connection: the daemon has
  // taken in every subscription sent on it before it answers.
  unsigned matchRules() {
    const QDBusMessage reply = connectToBus(BusAddress::at(BusAddress::Kind::session, bus_.address()))
                                   .call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                                        "org.freedesktop.DBus.Debug.Stats", "GetStats"));
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    // The dictionary arrives as a still encoded D-Bus argument, hence the cast. A missing entry
    // reads as 0.
    return qdbus_cast<QVariantMap>(reply.arguments().value(0)).value("MatchRules").toUInt();
  }

  // The order of these members matters. The bus needs the folder, and center_ needs the address of
  // a running bus. Destruction goes the other way: the centre leaves first, then the server stops
  // before the state_ it points to is gone, and the bus ends after both.
  FixtureTree folder_;
  PrivateBus bus_{folder_};
  NotificationServerState state_;
  std::optional<BusPeer> server_;
  FreedesktopNotifications center_{BusAddress::at(BusAddress::Kind::session, bus_.address())};
  const DesktopNotification alert_{"this-mac.cpuHot", "CPU is hot", "95 °C <for> 5 min & more",
                                   {{"machine", "this-mac"}}, true};
};

TEST_F(NotificationsTest, PermissionFollowsWhetherAServerIsThereAndReportsClicks) {
  bool granted = true;
  // A marker no answer would give, since nullopt already means "no error". Likewise granted starts
  // as true, so that false proves the callback ran.
  std::optional<std::string> error = "unset";
  center_.requestAuthorization([&](bool g, NotificationCenter::ErrorText e) {
    granted = g;
    error = e;
  });
  ASSERT_TRUE(runEventsUntil([&] { return error != "unset"; }));
  EXPECT_FALSE(granted) << "no server on the bus";
  EXPECT_TRUE(error && !error->empty()) << "no server answered the question: the bus tells why";
  EXPECT_EQ(status(), NotificationAuthorization::unreachable);

  startServer();
  EXPECT_EQ(status(), NotificationAuthorization::authorized);
  // Changed while the server is running, so the next status has to come from a new look at the
  // capabilities and not from the earlier authorized answer.
  server_->run([&](sd_bus*) { state_.capabilities = {"body"}; });
  EXPECT_EQ(status(), NotificationAuthorization::provisional) << "shown, but clicks never come back";
}

TEST_F(NotificationsTest, APostCarriesTheTextsSoundDefaultActionAndEscapedBody) {
  startServer();
  DesktopNotification silent = alert_;
  silent.identifier = "recorded-run-slowdown";
  silent.plays = false;
  ASSERT_EQ(post(alert_), std::nullopt);
  ASSERT_EQ(post(silent), std::nullopt);
  const auto calls = shown();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].app, "Vorbel");
  EXPECT_EQ(calls[0].summary, "CPU is hot");
  // Only <, > and & are replaced; the degree sign passes through as it is.
  EXPECT_EQ(calls[0].body, "95 °C &lt;for&gt; 5 min &amp; more");
  EXPECT_EQ(calls[0].actions, (std::vector<std::string>{"default", "Open"}));
  // The whole map is compared, so an additional hint fails too. Values are recorded as type
  // letter, colon and value: "s:" for a string, "b:1" for a true boolean.
  EXPECT_EQ(calls[0].hints, (std::map<std::string, std::string>{{"desktop-entry", "s:com.kelmora.vorbel"},
                                                                 {"sound-name", "s:message-new-instant"}}));
  EXPECT_EQ(calls[1].hints.at("suppress-sound"), "b:1");
  EXPECT_EQ(calls[1].hints.count("sound-name"), 0u);
}

TEST_F(NotificationsTest, AServerWithoutMarkupOrActionsGetsThePlainBodyAndNoAction) {
  state_.capabilities = {"body"};
  startServer();
  ASSERT_EQ(post(alert_), std::nullopt);
  const auto calls = shown();
  ASSERT_EQ(calls.size(), 1u);
  // The body still holds the bare <for> and &, because a server without markup would show the
  // entities literally.
  EXPECT_EQ(calls[0].body, alert_.body);
  EXPECT_TRUE(calls[0].actions.empty());
}

TEST_F(NotificationsTest, APostUnderAShownIdentifierReplacesItUntilTheServerClosesIt) {
  startServer();
  DesktopNotification other = alert_;
  other.identifier = "this-mac.memory";
  ASSERT_EQ(post(alert_), std::nullopt);
  ASSERT_EQ(post(other), std::nullopt);
  ASSERT_EQ(post(alert_), std::nullopt);
  serverSays("NotificationClosed", "uu", 7, nullptr);
  status();  // its answer comes after the signal, so the signal has been handled
  ASSERT_EQ(post(alert_), std::nullopt);
  std::vector<std::uint32_t> replaces;
  for (const Shown& s : shown()) replaces.push_back(s.replaces);
  // The first posts of both identifiers replace nothing (0, 0). The second post of alert_ names
  // its shown id, 7. After the server closed 7 that id is forgotten, so the last post starts anew
  // with 0.
  EXPECT_EQ(replaces, (std::vector<std::uint32_t>{0, 0, 7, 0}));
}

TEST_F(NotificationsTest, ARefusedPostAnswersTheServersError) {
  state_.refusal = "org.freedesktop.Notifications.Error.ExcessNotificationGenerated";
  startServer();
  // The answer is the error's message text, not the D-Bus error name set above.
  EXPECT_EQ(post(alert_), "too many notifications");
}

TEST_F(NotificationsTest, OnlyTheDefaultActionOfOurOwnNotificationFromTheServerIsAClick) {
  startServer();
  std::vector<NotificationClick> clicks;
  center_.setOnClick([&](const NotificationClick& click) { clicks.push_back(click); });
  ASSERT_EQ(post(alert_), std::nullopt);  // shown as id 7

  // Three near misses come before the real click: another action on our id, the default action on
  // an id we never got, and the right id and action from the wrong sender.
  serverSays("ActionInvoked", "us", 7, "snooze");
  serverSays("ActionInvoked", "us", 99, "default");
  {
    // A second connection has its own unique bus name, so its signal differs from a real one only
    // in the sender.
    BusPeer impostor(bus_.address());
    emitSignal(impostor, kNotificationsPath, kNotificationsInterface, "ActionInvoked", "us", 7u, "default");
  }
  serverSays("ActionInvoked", "us", 7, "default");
  status();  // its answer comes after the signals, so they have been handled
  EXPECT_EQ(clicks, (std::vector<NotificationClick>{{"this-mac.cpuHot", {{"machine", "this-mac"}}}}));
}

// Each subscription is a round trip to the bus daemon that the app's start does not wait for:
// the centre follows the server's signals from its first use on, before its first post.
TEST_F(NotificationsTest, TheServersSignalsAreFollowedFromTheFirstUseNotFromTheStart) {
  startServer();
  // Counted after the server has started, so rules already on the bus are in the baseline and only
  // growth from using the centre shows.
  const unsigned built = matchRules();
  std::vector<NotificationClick> clicks;
  center_.setOnClick([&](const NotificationClick& click) { clicks.push_back(click); });
  ASSERT_EQ(post(alert_), std::nullopt);  // shown as id 7
  EXPECT_GT(matchRules(), built) << "subscribed when used, not when built";
  serverSays("ActionInvoked", "us", 7, "default");
  status();  // its answer comes after the signal, so that has been handled
  EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(NotificationsTest, ANotificationTheServerShowsAfterThePostGaveUpCanStillBeClicked) {
  constexpr int answerMillis = 50;
  // A centre of its own with a short answer limit, so the post gives up after 50 ms. status()
  // still asks through center_, which uses the same bus address.
  FreedesktopNotifications center{BusAddress::at(BusAddress::Kind::session, bus_.address()), {}, answerMillis};
  startServer();
  std::vector<NotificationClick> clicks;
  center.setOnClick([&](const NotificationClick& click) { clicks.push_back(click); });
  bool known = false;  // the server's capabilities
  center.authorizationStatus([&](NotificationAuthorization) { known = true; });
  // Settled before the server stalls, so that the notification itself is what goes unanswered and
  // not the question about capabilities.
  ASSERT_TRUE(runEventsUntil([&] { return known; }));

  // The server stops answering for a while, as a busy one does.
  std::promise<void> resume;
  std::promise<void> stopped;
  // post only queues the work; run would wait for it and never reach resume. The future is shared
  // to make the capture copyable, as a std::function requires.
  server_->post([&, held = resume.get_future().share()](sd_bus*) {
    stopped.set_value();
    held.wait();
  });
  // Without this wait the notification could reach the server before it stalls and be answered in
  // time.
  stopped.get_future().wait();
  // Two layers: the outer optional tells whether the callback ran, the inner one whether it
  // brought an error.
  std::optional<NotificationCenter::ErrorText> answer;
  center.add(alert_, [&](NotificationCenter::ErrorText error) { answer = error; });
  ASSERT_TRUE(runEventsUntil([&] { return answer.has_value(); })) << "the post waited for the server";
  EXPECT_TRUE(answer->has_value()) << "an unanswered post counts as failed";

  resume.set_value();
  // The call was already sent, so the server handles it once released, although the centre has
  // reported failure. Calling shown() before resume would block, as it needs the server's thread.
  ASSERT_TRUE(runEventsUntil([&] { return shown().size() == 1; }));
  status();  // its answer comes after the late id, so that has been handled
  serverSays("ActionInvoked", "us", 7, "default");
  status();
  EXPECT_EQ(clicks, (std::vector<NotificationClick>{{"this-mac.cpuHot", {{"machine", "this-mac"}}}}));
}

TEST(NotificationMarkupTest, OnlyTheMarkupCharactersAreEscaped) {
  // Each character is escaped once: "<" gives "&lt;" and not "&amp;lt;", and both kinds of quotes
  // stay.
  EXPECT_EQ(escapeNotificationMarkup("<b>bold</b> & 'quoted' \"text\""),
            "&lt;b&gt;bold&lt;/b&gt; &amp; 'quoted' \"text\"");
  EXPECT_EQ(escapeNotificationMarkup("plain"), "plain");
}

}  // namespace
}  // namespace vorbel
