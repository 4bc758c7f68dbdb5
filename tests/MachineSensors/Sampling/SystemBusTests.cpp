// The system-bus clients against a private dbus-daemon and fake logind and power-profiles
// daemons served from a thread. The clients find the bus through DBUS_SYSTEM_BUS_ADDRESS.
#include <gtest/gtest.h>

#include <systemd/sd-bus.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Platform/Base/FakeClock.h"
#include "Support/BusPeer.h"
#include "Support/PrivateBus.h"
#include "Support/ScopedEnvironment.h"
#include "MachineSensors/Sampling/Linux/SystemBus.h"

namespace vorbel {

// This stands outside the unnamed namespace because GoogleTest finds it by argument-dependent
// lookup in Inhibitor's own namespace. Further in it would not be found, and a failed comparison
// would print raw bytes.
void PrintTo(const Inhibitor& row, std::ostream* out) {
  *out << "{" << row.what << ", " << row.who << ", " << row.why << ", " << row.mode << ", "
       << row.uid << ", " << row.pid << "}";
}

namespace {

using testing::BusPeer;
using testing::FixtureTree;
using testing::PrivateBus;
using testing::ScopedEnvironment;

// What the fake daemons answer.
struct FakeState {
  std::vector<Inhibitor> inhibitors;
  std::string profile;
};

// The array is opened and closed even when there are no rows, so an empty list is sent as a valid
// empty array. The first negative result ends the loop and is passed on as the error.
int listInhibitors(sd_bus_message* call, void* userdata, sd_bus_error*) {
  const auto& state = *static_cast<const FakeState*>(userdata);
  return testing::replyWith(call, [&](sd_bus_message* reply) {
    int result = sd_bus_message_open_container(reply, 'a', "(ssssuu)");
    for (const Inhibitor& row : state.inhibitors) {
      if (result < 0) break;
      result = sd_bus_message_append(reply, "(ssssuu)", row.what.c_str(), row.who.c_str(),
                                     row.why.c_str(), row.mode.c_str(), row.uid, row.pid);
    }
    return result >= 0 ? sd_bus_message_close_container(reply) : result;
  });
}

// sd-bus calls this for each read of the property, and the value appended must match the "s"
// declared in the table. The profile is taken from the state at that moment.
int activeProfile(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                  void* userdata, sd_bus_error*) {
  return sd_bus_message_append(reply, "s", static_cast<const FakeState*>(userdata)->profile.c_str());
}

// sd-bus keeps a pointer to a table rather than a copy, so these tables have static lifetime. The
// reply signature here must match what listInhibitors appends.
const sd_bus_vtable logindVTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("ListInhibitors", "", "a(ssssuu)", listInhibitors, 0),
    SD_BUS_VTABLE_END,
};

// Serves both the current and the older name, which differ in name, path and interface but not in
// the property.
const sd_bus_vtable powerProfilesVTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("ActiveProfile", "s", activeProfile, 0, 0),
    SD_BUS_VTABLE_END,
};

// The values index the array in servedAs, so a new or moved daemon must take the same position
// there.
enum class Daemon { logind, powerProfiles, powerProfilesBeforeRename };

// One connection to the private bus owning the names of `daemons`, answered from a thread
// until this object ends or the bus goes away. `state` must not change while it serves.
class FakeServices {
 public:
  FakeServices(const std::string& address, const FakeState& state, const std::vector<Daemon>& daemons)
      : peer_(address) {
    // The cast is there only because sd-bus takes a plain void pointer; both handlers turn it back
    // into a const FakeState. The state has to outlive this object.
    auto* userdata = const_cast<FakeState*>(&state);
    for (const Daemon daemon : daemons) {
      const Served& served = servedAs(daemon);
      peer_.serve(served.path, served.interface, served.vtable, userdata, served.name);
    }
  }

 private:
  struct Served {
    const char* name;
    const char* path;
    const char* interface;
    const sd_bus_vtable* vtable;
  };
  static const Served& servedAs(Daemon daemon) {
    static const Served served[] = {
        {"org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager", logindVTable},
        {"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles",
         "org.freedesktop.UPower.PowerProfiles", powerProfilesVTable},
        {"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles", "net.hadess.PowerProfiles", powerProfilesVTable},
    };
    return served[static_cast<int>(daemon)];
  }

  BusPeer peer_;
};

class SystemBusTest : public ::testing::Test {
 protected:
  // The order of the members matters: the bus is built in the folder, and the variable takes its
  // value from the bus. They are destroyed in reverse, so the folder outlasts the bus that uses
  // it.
  FixtureTree folder_;
  PrivateBus bus_{folder_, {"org.freedesktop.login1", "org.freedesktop.UPower.PowerProfiles",
                            "net.hadess.PowerProfiles"}};
  // Set before a test body runs, because a client finds the bus through this variable when it
  // connects.
  ScopedEnvironment environment_{"DBUS_SYSTEM_BUS_ADDRESS", bus_.socketAddress()};
};

TEST_F(SystemBusTest, InhibitorsAreDecodedFieldByField) {
  // The rows carry the awkward values: empty strings, text beyond ASCII, and 4294967295, the
  // largest unsigned 32-bit number, which a signed conversion would turn into -1.
  const FakeState state{.inhibitors = {
                            {"sleep", "GNOME Shell", "GNOME needs to lock the screen", "delay", 1000, 1234},
                            {"handle-power-key:handle-suspend-key:handle-lid-switch", "NetworkManager",
                             "", "block", 0, 4294967295u},
                            {"shutdown:sleep:idle", "", "Ünïcode why", "block", 4294967295u, 1},
                        }};
  FakeServices logind(bus_.address(), state, {Daemon::logind});
  LogindClient client;
  EXPECT_EQ(client.listInhibitors(), state.inhibitors);
  EXPECT_EQ(client.listInhibitors(), state.inhibitors) << "asked again on the same connection";
}

TEST_F(SystemBusTest, AnEmptyInhibitorListIsNotNone) {
  const FakeState state;
  FakeServices logind(bus_.address(), state, {Daemon::logind});
  // An empty vector means logind answered that nobody holds an inhibitor, while nullopt means it
  // could not be asked.
  EXPECT_EQ(LogindClient().listInhibitors(), std::vector<Inhibitor>());
}

TEST_F(SystemBusTest, ActiveProfileComesFromWhicheverNameTheDaemonOwns) {
  struct Case {
    const char* label;
    std::vector<Daemon> daemons;
    std::string profile;
  };
  // With both names owned, either one may answer, since both serve the same state.
  const Case cases[] = {
      {"current name only", {Daemon::powerProfiles}, "performance"},
      {"older name only", {Daemon::powerProfilesBeforeRename}, "power-saver"},
      {"both names", {Daemon::powerProfiles, Daemon::powerProfilesBeforeRename}, "balanced"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    const FakeState state{.profile = test.profile};
    FakeServices daemon(bus_.address(), state, test.daemons);
    PowerProfilesClient client;
    EXPECT_EQ(client.activeProfile(), test.profile);
    EXPECT_EQ(client.activeProfile(), test.profile) << "asked again on the same connection";
  }
}

TEST_F(SystemBusTest, ActiveProfileFollowsTheDaemonFromOneNameToTheOther) {
  // One client lives through both daemons. The inner scope ends the older service before the
  // current one starts, so the client has to find the other name and cannot stay with the one that
  // worked before.
  PowerProfilesClient client;
  {
    const FakeState state{.profile = "power-saver"};
    FakeServices older(bus_.address(), state, {Daemon::powerProfilesBeforeRename});
    EXPECT_EQ(client.activeProfile(), "power-saver");
  }
  const FakeState state{.profile = "performance"};
  FakeServices current(bus_.address(), state, {Daemon::powerProfiles});
  EXPECT_EQ(client.activeProfile(), "performance");
}

TEST_F(SystemBusTest, NoServiceOnTheBusGivesNoneAndStartsNothing) {
  // The bus is running here but no fake daemon owns a name, so the clients can connect and it is
  // the service that is missing.
  PowerProfilesClient profiles;
  LogindClient logind;
  EXPECT_EQ(profiles.activeProfile(), std::nullopt);
  EXPECT_EQ(logind.listInhibitors(), std::nullopt);
  // An auto-started service would have run (and exited) before the daemon answered the call.
  EXPECT_FALSE(bus_.autoStarted());
}

TEST_F(SystemBusTest, NoBusAtAllGivesNone) {
  // Stopped before either client exists, so this covers a first connection that fails, not one
  // that is lost.
  bus_.stop();
  EXPECT_EQ(PowerProfilesClient().activeProfile(), std::nullopt);
  EXPECT_EQ(LogindClient().listInhibitors(), std::nullopt);
}

TEST_F(SystemBusTest, ClientsReconnectAfterTheBusComesBack) {
  const FakeState state{.inhibitors = {{"idle", "Firefox", "Playing video", "block", 1000, 77}},
                        .profile = "balanced"};
  // The fake clock lets the retry wait pass without sleeping. The clients are declared outside the
  // scope below so that they outlive the first bus and its services.
  FakeClock clock;
  LogindClient logind(clock);
  PowerProfilesClient profiles(clock);
  {
    FakeServices daemons(bus_.address(), state, {Daemon::logind, Daemon::powerProfiles});
    // These have to succeed first: only a client with a working connection can lose it when the
    // bus stops.
    ASSERT_EQ(logind.listInhibitors(), state.inhibitors);
    ASSERT_EQ(profiles.activeProfile(), "balanced");
    bus_.stop();
  }
  EXPECT_EQ(logind.listInhibitors(), std::nullopt);
  EXPECT_EQ(profiles.activeProfile(), std::nullopt);
  // The clock has not moved since the loss, so this second round falls within the wait.
  EXPECT_EQ(logind.listInhibitors(), std::nullopt);
  EXPECT_EQ(profiles.activeProfile(), std::nullopt);

  // The variable with the address is not set again, so the restarted bus must be reachable where
  // the first one was. The fake services need a new connection, as theirs ended with the old bus.
  bus_.start();
  FakeServices daemons(bus_.address(), state, {Daemon::logind, Daemon::powerProfiles});
  // The clients wait before reaching for the bus again; each waiting call answers none at once.
  clock.advance(systemBusFirstRetryWait);
  EXPECT_EQ(logind.listInhibitors(), state.inhibitors);
  EXPECT_EQ(profiles.activeProfile(), "balanced");
}

// A bus that went away is not reached for on every call (a sampler asks every second): the
// wait doubles with each failed attempt and starts again from the first once a call went through.
TEST_F(SystemBusTest, ALostBusIsReachedForAgainAfterAWaitThatGrowsWhileItStaysAway) {
  const FakeState state{.inhibitors = {{"idle", "Firefox", "Playing video", "block", 1000, 77}}};
  FakeClock clock;
  // The same client serves all three cases. The call that succeeds at the end of one resets the
  // wait, so the next starts from the first wait again.
  LogindClient logind(clock);
  struct Case {
    const char* what;
    int attemptsWhileAway;  // calls after the waits while the bus is still away
    Duration wait;          // the wait after the last of them
  };
  // Each failed attempt doubles the wait: none leaves it at one first wait, one makes it 2, and
  // two make it 4.
  for (const Case& c : {Case{"lost during a call", 0, systemBusFirstRetryWait},
                        Case{"and still away at the next attempt", 1, 2 * systemBusFirstRetryWait},
                        Case{"and at two more", 2, 4 * systemBusFirstRetryWait}}) {
    SCOPED_TRACE(c.what);
    {
      FakeServices daemons(bus_.address(), state, {Daemon::logind});
      ASSERT_EQ(logind.listInhibitors(), state.inhibitors);
      bus_.stop();
    }
    EXPECT_EQ(logind.listInhibitors(), std::nullopt);
    for (int attempt = 0; attempt < c.attemptsWhileAway; ++attempt) {
      // Advances by exactly the wait in force, 1 and then 2 first waits, so each call is a real
      // attempt that fails and doubles the next wait, not one answered during a wait.
      clock.advance(systemBusFirstRetryWait * (1 << attempt));
      EXPECT_EQ(logind.listInhibitors(), std::nullopt);
    }
    bus_.start();
    FakeServices daemons(bus_.address(), state, {Daemon::logind});
    // The bus is already back, so none at one second short proves that the client did not try.
    // That early call must not restart the wait either, or the call one second later would fail
    // too.
    clock.advance(c.wait - std::chrono::seconds(1));
    EXPECT_EQ(logind.listInhibitors(), std::nullopt) << "back before the wait ended";
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(logind.listInhibitors(), state.inhibitors);
  }
}

}  // namespace
}  // namespace vorbel
