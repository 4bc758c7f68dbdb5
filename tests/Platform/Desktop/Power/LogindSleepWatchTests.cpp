// Sleep and wake against a fake logind (system bus) and screen saver (session bus), each on a
// private dbus-daemon.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>

#include <optional>
#include <string>
#include <vector>

#include "Platform/Desktop/Power/LogindSleepWatch.h"
#include "Platform/Desktop/QtTestSupport.h"
#include "Support/BusPeer.h"
#include "Support/PrivateBus.h"

namespace vorbel {
namespace {

using testing::BusPeer;
using testing::FixtureTree;
using testing::PrivateBus;
using testing::runEventsUntil;

constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";

// Hands out the write end of a pipe per Inhibit call and keeps the read ends: a read end
// reports a hang-up once the client has closed its lock.
struct FakeLogind {
  std::vector<std::string> requests;  // "what|who|mode"
  std::vector<int> readEnds;

  ~FakeLogind() {
    for (int fd : readEnds) ::close(fd);
  }
  int held() const {
    int count = 0;
    for (int fd : readEnds) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 0) == 0) ++count;  // no hang-up: someone still holds the write end
    }
    return count;
  }
};

int inhibit(sd_bus_message* call, void* userdata, sd_bus_error*) {
  auto& logind = *static_cast<FakeLogind*>(userdata);
  const char *what = nullptr, *who = nullptr, *why = nullptr, *mode = nullptr;
  sd_bus_message_read(call, "ssss", &what, &who, &why, &mode);
  logind.requests.push_back(std::string(what) + "|" + who + "|" + mode);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return -errno;
  logind.readEnds.push_back(fds[0]);
  const int result = sd_bus_reply_method_return(call, "h", fds[1]);  // the reply holds a copy
  ::close(fds[1]);
  return result;
}

const sd_bus_vtable logindVTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Inhibit", "ssss", "h", inhibit, 0),
    SD_BUS_VTABLE_END,
};

class SleepWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    logindPeer_.serve(kLogindPath, kManager, logindVTable, &logind_, "org.freedesktop.login1");
  }

  int heldLocks() {
    int held = 0;
    logindPeer_.run([&](sd_bus*) { held = logind_.held(); });
    return held;
  }

  void prepareForSleep(bool sleeping) {
    emitSignal(logindPeer_, kLogindPath, kManager, "PrepareForSleep", "b", int(sleeping));
  }

  FixtureTree systemFolder_, sessionFolder_;
  PrivateBus system_{systemFolder_};
  PrivateBus session_{sessionFolder_};
  FakeLogind logind_;
  BusPeer logindPeer_{system_.address()};
  BusPeer sessionPeer_{session_.address()};
};

TEST_F(SleepWatchTest, SleepWaitsForTheCallbackThenTheLockIsLetGoAndTakenAgainOnWake) {
  LogindSleepWatch watch(BusAddress::at(BusAddress::Kind::system, system_.address()),
                         BusAddress::at(BusAddress::Kind::session, session_.address()));
  std::vector<std::string> events;
  watch.setOnWillSleep([&] { events.push_back(heldLocks() == 1 ? "will sleep, lock held" : "will sleep, no lock"); });
  watch.setOnDidWake([&] { events.push_back("did wake"); });
  ASSERT_TRUE(runEventsUntil([&] { return watch.holdsSleepDelay(); }));
  std::vector<std::string> requests;
  logindPeer_.run([&](sd_bus*) { requests = logind_.requests; });
  EXPECT_EQ(requests, (std::vector<std::string>{"sleep|Vorbel|delay"}));

  prepareForSleep(true);
  ASSERT_TRUE(runEventsUntil([&] { return !events.empty(); }));
  EXPECT_FALSE(watch.holdsSleepDelay());
  EXPECT_EQ(heldLocks(), 0) << "sleep may go on";

  prepareForSleep(false);
  ASSERT_TRUE(runEventsUntil([&] { return watch.holdsSleepDelay(); }));
  EXPECT_EQ(heldLocks(), 1);
  EXPECT_EQ(events, (std::vector<std::string>{"will sleep, lock held", "did wake"}));
}

// Connecting, subscribing and the lock are round trips to the bus daemons that the app's start
// need not wait for: a watch asks for the lock when it is first given a callback. Both watches
// share one connection, so a request of the first would reach logind before the second's.
TEST_F(SleepWatchTest, TheLockIsAskedForAtTheFirstCallbackNotWhenBuilt) {
  const auto system = BusAddress::at(BusAddress::Kind::system, system_.address());
  const auto session = BusAddress::at(BusAddress::Kind::session, session_.address());
  LogindSleepWatch unheard(system, session);
  LogindSleepWatch heard(system, session);
  heard.setOnWillSleep([] {});
  ASSERT_TRUE(runEventsUntil([&] { return heard.holdsSleepDelay(); }));
  EXPECT_FALSE(unheard.holdsSleepDelay());
  EXPECT_EQ(heldLocks(), 1);
}

TEST_F(SleepWatchTest, ScreensWakeWhenEitherScreenSaverGoesAway) {
  LogindSleepWatch watch(BusAddress::at(BusAddress::Kind::system, system_.address()),
                         BusAddress::at(BusAddress::Kind::session, session_.address()));
  int woke = 0;
  watch.setOnScreensDidWake([&] { ++woke; });
  ASSERT_TRUE(runEventsUntil([&] { return watch.holdsSleepDelay(); }));  // set up and answered
  emitSignal(sessionPeer_, "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", "b", 1);
  emitSignal(sessionPeer_, "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", "b", 0);
  ASSERT_TRUE(runEventsUntil([&] { return woke == 1; }));
  emitSignal(sessionPeer_, "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", "ActiveChanged", "b", 0);
  EXPECT_TRUE(runEventsUntil([&] { return woke == 2; }));
}

TEST_F(SleepWatchTest, WithoutLogindThereIsNoLockAndNothingBreaks) {
  FixtureTree emptyFolder;
  PrivateBus empty(emptyFolder);
  LogindSleepWatch watch(BusAddress::at(BusAddress::Kind::system, empty.address()),
                         BusAddress::at(BusAddress::Kind::session, session_.address()));
  bool woke = false;
  watch.setOnDidWake([&] { woke = true; });
  testing::drainEvents();
  EXPECT_FALSE(watch.holdsSleepDelay());
  EXPECT_FALSE(woke);
}

}  // namespace
}  // namespace vorbel
