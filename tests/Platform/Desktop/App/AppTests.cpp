// The main executor, the quit signals, the single running copy and the platform choice.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "Platform/Desktop/App/DesktopPlatform.h"
#include "Platform/Desktop/App/QtMainExecutor.h"
#include "Platform/Desktop/App/SingleInstance.h"
#include "Platform/Desktop/App/TerminationSignals.h"
#include "Platform/Desktop/QtTestSupport.h"
#include "Support/FixtureTree.h"
#include "Support/ScopedEnvironment.h"

namespace vorbel {
namespace {

using testing::FixtureTree;
using testing::ScopedEnvironment;
using testing::runEventsUntil;

// Work is posted from the main thread, then from a second thread, then from the main thread again,
// and the order and the thread of each run are compared once the event loop has turned.
TEST(QtMainExecutorTest, WorkFromAnyThreadRunsOnTheMainThreadInPostingOrder) {
  QtMainExecutor executor;
  const std::thread::id mainThread = std::this_thread::get_id();
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  // The returned closure holds its own copy of n, since it runs long after record has returned.
  // Neither vector has a lock: work that ran on another thread would touch them unguarded.
  auto record = [&](int n) {
    return [&, n] {
      order.push_back(n);
      threads.push_back(std::this_thread::get_id());
    };
  };
  executor.post(record(1));
  std::thread([&] {
    executor.post(record(2));
    executor.post(record(3));
  }).join();
  // The thread above is joined first, so 4 is certainly posted after 2 and 3; without the join the
  // expected order would not be fixed.
  executor.post(record(4));
  EXPECT_TRUE(order.empty()) << "nothing runs before the event loop turns";
  ASSERT_TRUE(runEventsUntil([&] { return order.size() == 4; }));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
  for (const auto& id : threads) EXPECT_EQ(id, mainThread);
}

TEST(QtMainExecutorTest, WorkPostedToAnEndedExecutorIsDropped) {
  // Declared outside the executor's scope, so that work running too late would still write to a
  // live variable and be noticed.
  bool ran = false;
  {
    QtMainExecutor executor;
    executor.post([&] { ran = true; });
  }
  // Gives anything still queued its chance to run; without this turn of the event loop, ran would
  // be false even if the work had survived its executor.
  testing::drainEvents();
  EXPECT_FALSE(ran);
}

TEST(TerminationSignalsTest, TermIntAndHupReachTheEventLoopAndTheOldHandlersComeBack) {
  // Passing no new action to sigaction only reads the present one. It has to be read before the
  // watcher exists, to have something to compare with afterwards.
  struct sigaction before {};
  ::sigaction(SIGTERM, nullptr, &before);
  {
    std::vector<int> received;
    TerminationSignals watch([&](int signal) { received.push_back(signal); });
    // An assertion rather than an expectation: without a watcher in place, the SIGTERM raised next
    // would by default end the whole test process.
    ASSERT_TRUE(watch.active());
    ::raise(SIGTERM);
    ::raise(SIGINT);
    ::raise(SIGHUP);
    // The callback is reached through the event loop, not from inside raise, so the signals are
    // waited for and may then be compared in the order they were raised.
    ASSERT_TRUE(runEventsUntil([&] { return received.size() == 3; }));
    EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGINT, SIGHUP}));

    // Made while watch is still alive in the same scope; it must report itself inactive and leave
    // the first one's handlers alone.
    TerminationSignals second([](int) {});
    EXPECT_FALSE(second.active()) << "one watcher at a time";
  }
  // Read after the scope has ended both watchers, the inactive one first, so this is the action
  // they left behind.
  struct sigaction after {};
  ::sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

class SingleInstanceTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so the folder holding the socket is set
  // up again each time.
  FixtureTree folder_;
};

TEST_F(SingleInstanceTest, ALaterLaunchAsksTheRunningCopyToReopenAndEnds) {
  int reopened = 0;
  SingleInstance first(folder_.root(), "vorbel", [&] { ++reopened; });
  ASSERT_EQ(first.role(), SingleInstance::Role::primary);

  // The first copy outlives both launches while each later one ends with its round. The count must
  // reach 1 and then 2, which shows that the running copy goes on listening after it has answered
  // once.
  for (int launch = 1; launch <= 2; ++launch) {
    SingleInstance later(folder_.root(), "vorbel", [] { ADD_FAILURE() << "a later copy is never asked"; });
    EXPECT_EQ(later.role(), SingleInstance::Role::secondary);
    EXPECT_TRUE(runEventsUntil([&] { return reopened == launch; })) << "launch " << launch;
  }
}

// Connections of this user that never send their line cannot pile up: a few wait at once, the
// one that waited longest giving way to a new one, and each is dropped once its wait is over.
TEST_F(SingleInstanceTest, ConnectionsThatSendNothingAreCappedAndDroppedAfterTheirWait) {
  // Collects the timeouts instead of starting timers, so the test itself decides when a
  // connection's wait is over.
  std::vector<std::function<void()>> waits;
  int reopened = 0;
  SingleInstance first(folder_.root(), "vorbel", [&] { ++reopened; },
                       [&](std::chrono::milliseconds delay, std::function<void()> work) {
                         EXPECT_EQ(delay, SingleInstance::requestWait);
                         waits.push_back(std::move(work));
                       });
  ASSERT_EQ(first.role(), SingleInstance::Role::primary);
  const std::string path = (folder_.root() / "vorbel.socket").string();
  // The kernel completes a connection to a listening socket before it is accepted, so this
  // blocking connect returns without the event loop turning, as long as the backlog has room.
  const auto connectIdle = [&] {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copying at most one byte less than the field holds leaves the zero from address{} as the
    // terminator.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return fd;
  };
  // Without blocking, recv gives 0 once the other end has closed, and -1 while the connection is
  // open with nothing to read; only the first counts as closed.
  const auto closedByServer = [](int fd) {
    char byte = 0;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
  };
  std::vector<int> idle;
  // Two more than may wait. Were maxWaiting 4, six would connect, idle[0] and idle[1] would give
  // way, and idle[2] to idle[5] would stay open.
  for (std::size_t i = 0; i < SingleInstance::maxWaiting + 2; ++i) idle.push_back(connectIdle());
  // Each accepted connection schedules one wait, those that later give way included, so an equal
  // count means that all of them have been accepted.
  ASSERT_TRUE(runEventsUntil([&] { return waits.size() == idle.size(); }));
  ASSERT_TRUE(runEventsUntil([&] { return closedByServer(idle[0]) && closedByServer(idle[1]); }));
  for (std::size_t i = 2; i < idle.size(); ++i) EXPECT_FALSE(closedByServer(idle[i])) << i;

  // A later launch still gets through.
  SingleInstance later(folder_.root(), "vorbel", [] {});
  // The idle connections still fill every waiting place here, so the launch has to push one out to
  // be heard.
  EXPECT_EQ(later.role(), SingleInstance::Role::secondary);
  EXPECT_TRUE(runEventsUntil([&] { return reopened == 1; }));

  // Their wait is over.
  for (const auto& wait : std::vector<std::function<void()>>(waits)) wait();
  // The waits of connections dropped earlier have been run too, and must do no harm although their
  // connection is gone.
  EXPECT_TRUE(runEventsUntil([&] { return std::all_of(idle.begin(), idle.end(), closedByServer); }));
  for (int fd : idle) ::close(fd);
}

TEST_F(SingleInstanceTest, TheSocketOfACopyThatCrashedIsTakenOver) {
  // A socket file nobody listens on, as a crash leaves it.
  const std::string path = (folder_.root() / "vorbel.socket").string();
  // Binding creates the socket file and closing the descriptor does not remove it. As listen is
  // never called, a connection to it is refused, which tells a leftover from a running copy.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);

  SingleInstance copy(folder_.root(), "vorbel", [] {});
  EXPECT_EQ(copy.role(), SingleInstance::Role::primary);
}

// A listener of another account at the socket path is neither told of the launch nor makes it end.
TEST_F(SingleInstanceTest, AListenerOfAnotherAccountIsNotAsked) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to listen as another account";
  // The modes set below let the other account pass through the fixture's root and create its own
  // socket in the shared folder.
  const std::filesystem::path shared = folder_.root() / "shared";
  std::filesystem::create_directory(shared);
  ::chmod(folder_.root().c_str(), 0711);
  ::chmod(shared.c_str(), 01777);
  const std::string path = (shared / "vorbel.socket").string();
  // The child writes one byte here once it listens, so the parent does not try the socket too
  // early.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t other = ::fork();
  ASSERT_GE(other, 0);
  // The group is given up before the user, since setgid would fail once root is gone. The child
  // leaves only through _exit, so it neither returns into GoogleTest nor runs destructors on what
  // it shares with the parent.
  if (other == 0) {
    // The other account listens and never accepts: the kernel still completes connections.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) ::_exit(1);
    (void)!::write(ready[1], "1", 1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char byte = 0;
  // The parent has closed its own writing end, so a child that ended early makes this read return
  // 0 instead of blocking for ever.
  const bool listening = ::read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);
  SingleInstance copy(shared, "vorbel", [] {});
  ::kill(other, SIGKILL);
  ::waitpid(other, nullptr, 0);
  // Checked only after the child has been killed and reaped, so that a failure leaves no process
  // behind. Either role but secondary passes.
  ASSERT_TRUE(listening);
  EXPECT_NE(copy.role(), SingleInstance::Role::secondary);
}

TEST_F(SingleInstanceTest, OnlyAPrivateRuntimeFolderIsUsed) {
  const std::filesystem::path runtime = folder_.root() / "runtime";
  std::filesystem::create_directory(runtime);
  ScopedEnvironment runtimeFolder("XDG_RUNTIME_DIR", runtime.string());
  // The fallback folder is made under the temporary folder, so this keeps it inside the fixture.
  ScopedEnvironment temporary("TMPDIR", folder_.root().string());
  ::chmod(runtime.c_str(), 0700);
  EXPECT_EQ(SingleInstance::defaultFolder(), runtime);
  ::chmod(runtime.c_str(), 01777);
  // Mode 01777 lets other accounts write to the runtime folder, so it is passed over for a folder
  // of the app's own.
  const auto own = SingleInstance::defaultFolder();
  ASSERT_TRUE(own);
  EXPECT_EQ(own->parent_path(), folder_.root());
  struct stat info {};
  ASSERT_EQ(::stat(own->c_str(), &info), 0);
  // The mask leaves out the file type and the sticky bit and keeps the permissions: the owner
  // alone may enter.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(SingleInstanceTest, AFolderThatCannotHoldTheSocketLeavesTheCopyOnItsOwn) {
  // The folder is never created, so no socket can be bound in it. That must not be taken for
  // secondary, which would mean that another copy is running.
  SingleInstance copy(folder_.root() / "missing", "vorbel", [] {});
  EXPECT_EQ(copy.role(), SingleInstance::Role::unavailable);
}

TEST(DesktopPlatformTest, XcbWheneverThereIsAnXDisplayUnlessTheUserChoseAndNoneWithoutADisplay) {
  using Env = std::optional<std::string>;
  struct Case {
    const char* label;
    Env requested, display, wayland;
    PlatformChoice expected;
  };
  // A requested platform comes first and gives nullopt, as there is nothing to override. Otherwise
  // an X display gives xcb even beside Wayland, and Wayland alone gives a list that Qt tries in
  // order. The third flag is set only when there is neither a request nor a display.
  const Case cases[] = {
      {"X11 session", {}, ":0", {}, {"xcb", false}},
      {"Wayland with XWayland", {}, ":0", "wayland-0", {"xcb", false}},
      {"Wayland only", {}, {}, "wayland-0", {"wayland;offscreen", true}},
      {"user chose Wayland", "wayland", ":0", "wayland-0", {std::nullopt, true}},
      {"user chose offscreen", "offscreen", ":0", {}, {std::nullopt, false}},
      {"no display at all", {}, {}, {}, {std::nullopt, false, true}},
      {"no display, but the user chose offscreen", "offscreen", {}, {}, {std::nullopt, false, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(choosePlatform(c.requested, c.display, c.wayland), c.expected) << c.label;
  }
}

// Only where the app chose Wayland for itself and Qt fell back does the app say why it cannot start.
TEST(DesktopPlatformTest, AWaylandSessionWhereQtCannotShowWindowsIsNamedPlainly) {
  // This choice is "wayland;offscreen", so Qt ending up on offscreen means that its Wayland plugin
  // did not start. The three cases without a text are Wayland working, offscreen asked for by the
  // user, and xcb.
  const PlatformChoice waylandOnly = choosePlatform({}, {}, "wayland-0");
  const auto says = unreachableDisplayText(waylandOnly, "offscreen");
  ASSERT_TRUE(says.has_value());
  EXPECT_NE(says->find("qt6-wayland"), std::string::npos) << *says;
  EXPECT_NE(says->find("XWayland"), std::string::npos) << *says;
  EXPECT_EQ(unreachableDisplayText(waylandOnly, "wayland"), std::nullopt);
  EXPECT_EQ(unreachableDisplayText(choosePlatform("offscreen", {}, "wayland-0"), "offscreen"), std::nullopt);
  EXPECT_EQ(unreachableDisplayText(choosePlatform({}, ":0", "wayland-0"), "xcb"), std::nullopt);
}

// The most send buffer the kernel grants a process without privileges: twice the limit it reads.
int grantableSendBuffer(int asked) {
  // Stays 0 if the limit cannot be read. Linux doubles the size it is asked for, to cover its own
  // bookkeeping: a limit of 212992 with a larger request gives 425984.
  int limit = 0;
  std::ifstream("/proc/sys/net/core/wmem_max") >> limit;
  return 2 * std::min(asked, limit);
}

// A loopback display connection whose server does not read yet: once widened, a whole detail
// window's picture is written without waiting, as far as the kernel's limit allows.
TEST(DesktopPlatformTest, TheDisplaySocketTakesAWholeWindowsPictureWithoutWaiting) {
  int sockets[2];
  // Nobody reads the other end, so a full buffer has to make write fail instead of blocking the
  // test.
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, sockets), 0);
  EXPECT_EQ(widenSendBuffer(sockets[0], kDisplaySendBuffer), grantableSendBuffer(kDisplaySendBuffer));
  const std::vector<char> picture(1000 * 700 * 4);
  // The picture is 2,800,000 bytes and the bookkeeping counts against the buffer too, so the
  // writing is tried only where at least 5,600,000 are granted. With a grant of 425984 it is left
  // out.
  if (grantableSendBuffer(kDisplaySendBuffer) >= 2 * int(picture.size())) {
    std::size_t written = 0;
    while (written < picture.size()) {
      const ssize_t n = ::write(sockets[0], picture.data() + written, picture.size() - written);
      if (n <= 0) break;  // full: the painting thread would wait here
      written += std::size_t(n);
    }
    EXPECT_EQ(written, picture.size());
  }
  ::close(sockets[0]);
  ::close(sockets[1]);
}

}  // namespace
}  // namespace vorbel
