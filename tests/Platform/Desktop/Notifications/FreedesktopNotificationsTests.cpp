// The notification centre against a fake org.freedesktop.Notifications server on a private
// session bus.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Desktop/Notifications/FreedesktopNotifications.h"
#include "Platform/Desktop/QtTestSupport.h"
#include "Support/BusPeer.h"
#include "Support/PrivateBus.h"

namespace vorbel {
namespace {

using testing::BusPeer;
using testing::FixtureTree;
using testing::PrivateBus;
using testing::runEventsUntil;

constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";

// What the fake server was asked to show. Hints are kept as text ("b:1", "s:name").
struct Shown {
  std::string app;
  std::uint32_t replaces = 0;
  std::string summary;
  std::string body;
  std::vector<std::string> actions;
  std::map<std::string, std::string> hints;
};

struct ServerState {
  std::vector<std::string> capabilities{"actions", "body", "body-markup"};
  std::vector<Shown> shown;
  std::uint32_t nextId = 7;
  const char* refusal = nullptr;  // an error name to answer Notify with
};

int getCapabilities(sd_bus_message* call, void* userdata, sd_bus_error*) {
  const auto& state = *static_cast<ServerState*>(userdata);
  std::vector<char*> list;
  for (const std::string& c : state.capabilities) list.push_back(const_cast<char*>(c.c_str()));
  list.push_back(nullptr);
  return testing::replyWith(call, [&](sd_bus_message* reply) { return sd_bus_message_append_strv(reply, list.data()); });
}

int readHints(sd_bus_message* call, std::map<std::string, std::string>& hints) {
  int result = sd_bus_message_enter_container(call, 'a', "{sv}");
  while (result >= 0 && (result = sd_bus_message_enter_container(call, 'e', "sv")) > 0) {
    const char* key = nullptr;
    const char* contents = nullptr;
    char type = 0;
    sd_bus_message_read(call, "s", &key);
    sd_bus_message_peek_type(call, &type, &contents);
    sd_bus_message_enter_container(call, 'v', contents);
    if (contents[0] == 's') {
      const char* text = nullptr;
      sd_bus_message_read(call, "s", &text);
      hints[key] = std::string("s:") + text;
    } else if (contents[0] == 'b') {
      int flag = 0;
      sd_bus_message_read(call, "b", &flag);
      hints[key] = "b:" + std::to_string(flag);
    } else {
      sd_bus_message_skip(call, contents);
      hints[key] = "?";
    }
    sd_bus_message_exit_container(call);
    result = sd_bus_message_exit_container(call);
  }
  return result < 0 ? result : sd_bus_message_exit_container(call);
}

int notify(sd_bus_message* call, void* userdata, sd_bus_error* error) {
  auto& state = *static_cast<ServerState*>(userdata);
  Shown shown;
  const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
  char** actions = nullptr;
  std::int32_t timeout = 0;
  if (sd_bus_message_read(call, "susss", &app, &shown.replaces, &icon, &summary, &body) < 0 ||
      sd_bus_message_read_strv(call, &actions) < 0 || readHints(call, shown.hints) < 0 ||
      sd_bus_message_read(call, "i", &timeout) < 0) {
    return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "bad Notify");
  }
  shown.app = app;
  shown.summary = summary;
  shown.body = body;
  for (char** a = actions; a && *a; ++a) {
    shown.actions.push_back(*a);
    free(*a);
  }
  free(actions);
  state.shown.push_back(shown);
  if (state.refusal) return sd_bus_error_set(error, state.refusal, "too many notifications");
  const std::uint32_t id = shown.replaces != 0 ? shown.replaces : state.nextId++;
  return sd_bus_reply_method_return(call, "u", id);
}

const sd_bus_vtable serverVTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetCapabilities", "", "as", getCapabilities, 0),
    SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", notify, 0),
    SD_BUS_VTABLE_END,
};

class NotificationsTest : public ::testing::Test {
 protected:
  void startServer() {
    server_.emplace(bus_.address());
    server_->serve(kPath, kInterface, serverVTable, &state_, "org.freedesktop.Notifications");
  }

  std::vector<Shown> shown() {
    std::vector<Shown> copy;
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

  NotificationAuthorization status() {
    std::optional<NotificationAuthorization> answer;
    center_.authorizationStatus([&](NotificationAuthorization a) { answer = a; });
    EXPECT_TRUE(runEventsUntil([&] { return answer.has_value(); }));
    return answer.value_or(NotificationAuthorization::denied);
  }

  void serverSays(const char* member, const char* signature, std::uint32_t id, const char* action) {
    server_->run([&](sd_bus* bus) {
      if (action) EXPECT_GE(sd_bus_emit_signal(bus, kPath, kInterface, member, signature, id, action), 0);
      else EXPECT_GE(sd_bus_emit_signal(bus, kPath, kInterface, member, signature, id, 2u), 0);
    });
  }

  FixtureTree folder_;
  PrivateBus bus_{folder_};
  ServerState state_;
  std::optional<BusPeer> server_;
  FreedesktopNotifications center_{BusAddress::at(BusAddress::Kind::session, bus_.address())};
  const DesktopNotification alert_{"this-mac.cpuHot", "CPU is hot", "95 °C <for> 5 min & more",
                                   {{"machine", "this-mac"}}, true};
};

TEST_F(NotificationsTest, PermissionFollowsWhetherAServerIsThereAndReportsClicks) {
  bool granted = true;
  std::optional<std::string> error = "unset";
  center_.requestAuthorization([&](bool g, NotificationCenter::ErrorText e) {
    granted = g;
    error = e;
  });
  ASSERT_TRUE(runEventsUntil([&] { return error != "unset"; }));
  EXPECT_FALSE(granted) << "no server on the bus";
  EXPECT_EQ(error, std::nullopt) << "a missing server is an answer, not a failure";
  EXPECT_EQ(status(), NotificationAuthorization::notDetermined);

  startServer();
  EXPECT_EQ(status(), NotificationAuthorization::authorized);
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
  EXPECT_EQ(calls[0].body, "95 °C &lt;for&gt; 5 min &amp; more");
  EXPECT_EQ(calls[0].actions, (std::vector<std::string>{"default", "Open"}));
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
  EXPECT_EQ(replaces, (std::vector<std::uint32_t>{0, 0, 7, 0}));
}

TEST_F(NotificationsTest, ARefusedPostAnswersTheServersError) {
  state_.refusal = "org.freedesktop.Notifications.Error.ExcessNotificationGenerated";
  startServer();
  EXPECT_EQ(post(alert_), "too many notifications");
}

TEST_F(NotificationsTest, OnlyTheDefaultActionOfOurOwnNotificationFromTheServerIsAClick) {
  startServer();
  std::vector<NotificationClick> clicks;
  center_.setOnClick([&](const NotificationClick& click) { clicks.push_back(click); });
  ASSERT_EQ(post(alert_), std::nullopt);  // shown as id 7

  serverSays("ActionInvoked", "us", 7, "snooze");
  serverSays("ActionInvoked", "us", 99, "default");
  {
    BusPeer impostor(bus_.address());
    emitSignal(impostor, kPath, kInterface, "ActionInvoked", "us", 7u, "default");
  }
  serverSays("ActionInvoked", "us", 7, "default");
  status();  // its answer comes after the signals, so they have been handled
  EXPECT_EQ(clicks, (std::vector<NotificationClick>{{"this-mac.cpuHot", {{"machine", "this-mac"}}}}));
}

TEST(NotificationMarkupTest, OnlyTheMarkupCharactersAreEscaped) {
  EXPECT_EQ(escapeNotificationMarkup("<b>bold</b> & 'quoted' \"text\""),
            "&lt;b&gt;bold&lt;/b&gt; &amp; 'quoted' \"text\"");
  EXPECT_EQ(escapeNotificationMarkup("plain"), "plain");
}

}  // namespace
}  // namespace vorbel
