// The main executor, the quit signals, the single running copy and the platform choice.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <thread>
#include <vector>

#include "Platform/Desktop/App/DesktopPlatform.h"
#include "Platform/Desktop/App/QtMainExecutor.h"
#include "Platform/Desktop/App/SingleInstance.h"
#include "Platform/Desktop/App/TerminationSignals.h"
#include "Platform/Desktop/QtTestSupport.h"
#include "Support/FixtureTree.h"

namespace vorbel {
namespace {

using testing::FixtureTree;
using testing::runEventsUntil;

TEST(QtMainExecutorTest, WorkFromAnyThreadRunsOnTheMainThreadInPostingOrder) {
  QtMainExecutor executor;
  const std::thread::id mainThread = std::this_thread::get_id();
  std::vector<int> order;
  std::vector<std::thread::id> threads;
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
  executor.post(record(4));
  EXPECT_TRUE(order.empty()) << "nothing runs before the event loop turns";
  ASSERT_TRUE(runEventsUntil([&] { return order.size() == 4; }));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
  for (const auto& id : threads) EXPECT_EQ(id, mainThread);
}

TEST(QtMainExecutorTest, WorkPostedToAnEndedExecutorIsDropped) {
  bool ran = false;
  {
    QtMainExecutor executor;
    executor.post([&] { ran = true; });
  }
  testing::drainEvents();
  EXPECT_FALSE(ran);
}

TEST(TerminationSignalsTest, TermAndIntReachTheEventLoopAndTheOldHandlersComeBack) {
  struct sigaction before {};
  ::sigaction(SIGTERM, nullptr, &before);
  {
    std::vector<int> received;
    TerminationSignals watch([&](int signal) { received.push_back(signal); });
    ASSERT_TRUE(watch.active());
    ::raise(SIGTERM);
    ::raise(SIGINT);
    ASSERT_TRUE(runEventsUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGINT}));

    TerminationSignals second([](int) {});
    EXPECT_FALSE(second.active()) << "one watcher at a time";
  }
  struct sigaction after {};
  ::sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

class SingleInstanceTest : public ::testing::Test {
 protected:
  FixtureTree folder_;
};

TEST_F(SingleInstanceTest, ALaterLaunchAsksTheRunningCopyToReopenAndEnds) {
  int reopened = 0;
  SingleInstance first(folder_.root(), "vorbel", [&] { ++reopened; });
  ASSERT_EQ(first.role(), SingleInstance::Role::primary);

  for (int launch = 1; launch <= 2; ++launch) {
    SingleInstance later(folder_.root(), "vorbel", [] { ADD_FAILURE() << "a later copy is never asked"; });
    EXPECT_EQ(later.role(), SingleInstance::Role::secondary);
    EXPECT_TRUE(runEventsUntil([&] { return reopened == launch; })) << "launch " << launch;
  }
}

TEST_F(SingleInstanceTest, TheSocketOfACopyThatCrashedIsTakenOver) {
  // A socket file nobody listens on, as a crash leaves it.
  const std::string path = (folder_.root() / "vorbel.socket").string();
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);

  SingleInstance copy(folder_.root(), "vorbel", [] {});
  EXPECT_EQ(copy.role(), SingleInstance::Role::primary);
}

TEST_F(SingleInstanceTest, AFolderThatCannotHoldTheSocketLeavesTheCopyOnItsOwn) {
  SingleInstance copy(folder_.root() / "missing", "vorbel", [] {});
  EXPECT_EQ(copy.role(), SingleInstance::Role::unavailable);
}

TEST(DesktopPlatformTest, XcbWheneverThereIsAnXDisplayUnlessTheUserChose) {
  using Env = std::optional<std::string>;
  struct Case {
    const char* label;
    Env requested, display, wayland;
    PlatformChoice expected;
  };
  const Case cases[] = {
      {"X11 session", {}, ":0", {}, {"xcb", false}},
      {"Wayland with XWayland", {}, ":0", "wayland-0", {"xcb", false}},
      {"Wayland only", {}, {}, "wayland-0", {std::nullopt, true}},
      {"user chose Wayland", "wayland", ":0", "wayland-0", {std::nullopt, true}},
      {"user chose offscreen", "offscreen", ":0", {}, {std::nullopt, false}},
      {"no display at all", {}, {}, {}, {std::nullopt, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(choosePlatform(c.requested, c.display, c.wayland), c.expected) << c.label;
  }
}

}  // namespace
}  // namespace vorbel
