// The system-bus clients against a private dbus-daemon and fake logind and power-profiles
// daemons served from a thread. The clients find the bus through DBUS_SYSTEM_BUS_ADDRESS.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "FixtureTree.h"
#include "MachineSensors/Sampling/Linux/SystemBus.h"

extern char** environ;

namespace vorbel {

void PrintTo(const Inhibitor& row, std::ostream* out) {
  *out << "{" << row.what << ", " << row.who << ", " << row.why << ", " << row.mode << ", "
       << row.uid << ", " << row.pid << "}";
}

namespace {

using testing::FixtureTree;

// A dbus-daemon of our own on a unix socket in `folder`, allowing everything. A service file
// makes the fake daemons' names activatable, so a call that auto-started a service would leave
// a mark file behind.
class PrivateBus {
 public:
  explicit PrivateBus(FixtureTree& folder) : folder_(folder) {
    const std::string root = folder.root().string();
    folder.write("bus.conf",
                 "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                 "<busconfig>\n"
                 "  <listen>unix:path=" + root + "/bus</listen>\n"
                 "  <auth>EXTERNAL</auth>\n"
                 "  <servicedir>" + root + "/services</servicedir>\n"
                 "  <policy context=\"default\">\n"
                 "    <allow user=\"*\"/>\n"
                 "    <allow own=\"*\"/>\n"
                 "    <allow send_destination=\"*\"/>\n"
                 "    <allow receive_sender=\"*\"/>\n"
                 "  </policy>\n"
                 "</busconfig>\n");
    for (const char* name : {"org.freedesktop.login1", "org.freedesktop.UPower.PowerProfiles",
                             "net.hadess.PowerProfiles"}) {
      folder.write(std::string("services/") + name + ".service",
                   std::string("[D-BUS Service]\nName=") + name + "\nExec=/usr/bin/touch " + root +
                       "/auto-started\n");
    }
    start();
  }
  ~PrivateBus() { stop(); }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  const std::string& address() const { return address_; }
  // The address without the daemon's guid, as a system bus is known: a client that keeps it
  // reaches the daemon again after a restart (a guid would be refused by a new daemon).
  std::string socketAddress() const { return address_.substr(0, address_.find(",guid=")); }
  bool autoStarted() const { return std::filesystem::exists(folder_.root() / "auto-started"); }

  // Starts the daemon on the same socket; returns once it listens (it prints its address then).
  void start() {
    std::filesystem::remove(folder_.root() / "bus");
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    constexpr int addressFd = 3;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], addressFd);
    // What the daemon says goes to a log, shown when it fails to start.
    const std::string log = (folder_.root() / "daemon.log").string();
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    const std::string config = "--config-file=" + (folder_.root() / "bus.conf").string();
    const std::string print = "--print-address=" + std::to_string(addressFd);
    std::vector<char*> argv = {const_cast<char*>("dbus-daemon"), const_cast<char*>("--nofork"),
                               const_cast<char*>("--nopidfile"), const_cast<char*>(config.c_str()),
                               const_cast<char*>(print.c_str()), nullptr};
    const int spawned = ::posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (spawned != 0) pid_ = 0;
    ASSERT_EQ(spawned, 0) << "dbus-daemon could not be started";
    // Blocks until the daemon prints its address, or sees the end when it exits first.
    std::string printed;
    char c = 0;
    while (::read(pipe[0], &c, 1) == 1 && c != '\n') printed += c;
    ::close(pipe[0]);
    ASSERT_FALSE(printed.empty()) << "dbus-daemon printed no address:\n" << daemonLog();
    address_ = printed;
  }

  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
  }

 private:
  std::string daemonLog() const {
    std::ifstream file(folder_.root() / "daemon.log");
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  const FixtureTree& folder_;
  pid_t pid_ = 0;
  std::string address_;
};

// Points the system bus at `address` for the life of this object.
class SystemBusAddress {
 public:
  explicit SystemBusAddress(const std::string& address) {
    if (const char* old = std::getenv(variable)) old_ = old;
    ::setenv(variable, address.c_str(), 1);
  }
  ~SystemBusAddress() {
    if (old_) ::setenv(variable, old_->c_str(), 1);
    else ::unsetenv(variable);
  }

 private:
  static constexpr const char* variable = "DBUS_SYSTEM_BUS_ADDRESS";
  std::optional<std::string> old_;
};

// What the fake daemons answer.
struct FakeState {
  std::vector<Inhibitor> inhibitors;
  std::string profile;
};

int listInhibitors(sd_bus_message* call, void* userdata, sd_bus_error*) {
  const auto& state = *static_cast<const FakeState*>(userdata);
  sd_bus_message* reply = nullptr;
  int result = sd_bus_message_new_method_return(call, &reply);
  if (result >= 0) result = sd_bus_message_open_container(reply, 'a', "(ssssuu)");
  for (const Inhibitor& row : state.inhibitors) {
    if (result < 0) break;
    result = sd_bus_message_append(reply, "(ssssuu)", row.what.c_str(), row.who.c_str(),
                                   row.why.c_str(), row.mode.c_str(), row.uid, row.pid);
  }
  if (result >= 0) result = sd_bus_message_close_container(reply);
  if (result >= 0) result = sd_bus_send(nullptr, reply, nullptr);
  sd_bus_message_unref(reply);
  return result;
}

int activeProfile(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                  void* userdata, sd_bus_error*) {
  return sd_bus_message_append(reply, "s", static_cast<const FakeState*>(userdata)->profile.c_str());
}

const sd_bus_vtable logindVTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("ListInhibitors", "", "a(ssssuu)", listInhibitors, 0),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable powerProfilesVTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("ActiveProfile", "s", activeProfile, 0, 0),
    SD_BUS_VTABLE_END,
};

enum class Daemon { logind, powerProfiles, powerProfilesBeforeRename };

// One connection to the private bus owning the names of `daemons`, answered from a thread
// until this object ends or the bus goes away. `state` must not change while it serves.
class FakeServices {
 public:
  FakeServices(const std::string& address, const FakeState& state, std::vector<Daemon> daemons)
      : state_(state) {
    EXPECT_GE(sd_bus_new(&bus_), 0);
    EXPECT_GE(sd_bus_set_address(bus_, address.c_str()), 0);
    EXPECT_GE(sd_bus_set_bus_client(bus_, 1), 0);
    EXPECT_GE(sd_bus_start(bus_), 0);
    for (const Daemon daemon : daemons) serve(daemon);
    stop_ = ::eventfd(0, EFD_CLOEXEC);
    // The bus is handed over: from here only the thread touches it.
    thread_ = std::thread([this] { run(); });
  }
  ~FakeServices() {
    const std::uint64_t one = 1;
    EXPECT_EQ(::write(stop_, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    thread_.join();
    ::close(stop_);
    sd_bus_flush_close_unref(bus_);
  }
  FakeServices(const FakeServices&) = delete;
  FakeServices& operator=(const FakeServices&) = delete;

 private:
  // Adds the daemon's object and owns its name; the name is ours once the call returns.
  void serve(Daemon daemon) {
    auto* userdata = const_cast<FakeState*>(&state_);
    if (daemon == Daemon::logind) {
      EXPECT_GE(sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/login1",
                                         "org.freedesktop.login1.Manager", logindVTable, userdata),
                0);
      EXPECT_GE(sd_bus_request_name(bus_, "org.freedesktop.login1", 0), 0);
    } else if (daemon == Daemon::powerProfiles) {
      EXPECT_GE(sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/UPower/PowerProfiles",
                                         "org.freedesktop.UPower.PowerProfiles",
                                         powerProfilesVTable, userdata),
                0);
      EXPECT_GE(sd_bus_request_name(bus_, "org.freedesktop.UPower.PowerProfiles", 0), 0);
    } else {
      EXPECT_GE(sd_bus_add_object_vtable(bus_, nullptr, "/net/hadess/PowerProfiles",
                                         "net.hadess.PowerProfiles", powerProfilesVTable, userdata),
                0);
      EXPECT_GE(sd_bus_request_name(bus_, "net.hadess.PowerProfiles", 0), 0);
    }
  }

  void run() {
    while (true) {
      int result = 0;
      while ((result = sd_bus_process(bus_, nullptr)) > 0) {
      }
      if (result < 0) return;  // the bus went away
      pollfd fds[] = {{sd_bus_get_fd(bus_), static_cast<short>(sd_bus_get_events(bus_)), 0},
                      {stop_, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
      if (fds[1].revents) return;
    }
  }

  const FakeState& state_;
  sd_bus* bus_ = nullptr;
  int stop_ = -1;
  std::thread thread_;
};

class SystemBusTest : public ::testing::Test {
 protected:
  FixtureTree folder_;
  PrivateBus bus_{folder_};
  SystemBusAddress environment_{bus_.socketAddress()};
};

TEST_F(SystemBusTest, InhibitorsAreDecodedFieldByField) {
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
  EXPECT_EQ(LogindClient().listInhibitors(), std::vector<Inhibitor>());
}

TEST_F(SystemBusTest, ActiveProfileComesFromWhicheverNameTheDaemonOwns) {
  struct Case {
    const char* label;
    std::vector<Daemon> daemons;
    std::string profile;
  };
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
  PowerProfilesClient profiles;
  LogindClient logind;
  EXPECT_EQ(profiles.activeProfile(), std::nullopt);
  EXPECT_EQ(logind.listInhibitors(), std::nullopt);
  // An auto-started service would have run (and exited) before the daemon answered the call.
  EXPECT_FALSE(bus_.autoStarted());
}

TEST_F(SystemBusTest, NoBusAtAllGivesNone) {
  bus_.stop();
  EXPECT_EQ(PowerProfilesClient().activeProfile(), std::nullopt);
  EXPECT_EQ(LogindClient().listInhibitors(), std::nullopt);
}

TEST_F(SystemBusTest, ClientsReconnectAfterTheBusComesBack) {
  const FakeState state{.inhibitors = {{"idle", "Firefox", "Playing video", "block", 1000, 77}},
                        .profile = "balanced"};
  LogindClient logind;
  PowerProfilesClient profiles;
  {
    FakeServices daemons(bus_.address(), state, {Daemon::logind, Daemon::powerProfiles});
    ASSERT_EQ(logind.listInhibitors(), state.inhibitors);
    ASSERT_EQ(profiles.activeProfile(), "balanced");
    bus_.stop();
  }
  EXPECT_EQ(logind.listInhibitors(), std::nullopt);
  EXPECT_EQ(profiles.activeProfile(), std::nullopt);
  EXPECT_EQ(logind.listInhibitors(), std::nullopt);
  EXPECT_EQ(profiles.activeProfile(), std::nullopt);

  bus_.start();
  FakeServices daemons(bus_.address(), state, {Daemon::logind, Daemon::powerProfiles});
  // The clients wait a number of calls before reaching for the bus again; each waiting call
  // answers none at once.
  constexpr int callsAllowed = 100;
  std::optional<std::vector<Inhibitor>> inhibitors;
  for (int call = 0; call < callsAllowed && !inhibitors; ++call) inhibitors = logind.listInhibitors();
  EXPECT_EQ(inhibitors, state.inhibitors);
  std::optional<std::string> profile;
  for (int call = 0; call < callsAllowed && !profile; ++call) profile = profiles.activeProfile();
  EXPECT_EQ(profile, "balanced");
}

}  // namespace
}  // namespace vorbel
