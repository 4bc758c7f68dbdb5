// The model poller's passes over a fake clock, with scripted reads.
#include "MachineSensors/Runners/RunnerModelPoller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "PollerDriving.h"

namespace vorbel {
namespace {

using namespace std::chrono_literals;
using testing::awaitPause;
using testing::runPass;
using Answers = std::map<RunnerModelTarget, RunnerModelsReply>;

const RunnerModelTarget kA{RunnerKind::llamaServer, 8080};
const RunnerModelTarget kB{RunnerKind::lmStudio, 1234};
const RunnerModelsReply kReplyB = RunnerModelsReply::of({OllamaModel{.name = "b"}});

// Blocks until its token is cancelled, as a read of a runner that never answers does.
std::optional<RunnerModelsReply> hang(std::stop_token stop) {
  std::mutex mutex;
  std::condition_variable_any never;
  std::unique_lock lock(mutex);
  never.wait(lock, stop, [] { return false; });
  return RunnerModelsReply::of({});
}

TEST(RunnerModelPollerTests, AReadThatRunsOutOfTimeGivesNoReply) {
  FakeClock clock;
  // A long period, so that replies can age between passes.
  RunnerModelPoller poller(30s, clock, [](const RunnerModelTarget& target, std::stop_token stop) {
    if (target == kA) return hang(stop);
    return std::optional(kReplyB);
  });
  ASSERT_TRUE(awaitPause(clock, 0, {30s}));
  EXPECT_TRUE(poller.currentAnswers().empty());  // an empty list gives an empty map
  poller.setTargets({kA, kB});
  const std::size_t before = clock.sleeps().size();
  clock.advance(30s);
  ASSERT_TRUE(awaitPause(clock, before, {1s}));  // A's limit
  clock.advance(1s);
  ASSERT_TRUE(awaitPause(clock, before + 1, {30s}));
  EXPECT_EQ(poller.currentAnswers(), (Answers{{kB, kReplyB}}));

  // Replies of 12 s and more are not handed out; nor those of targets no longer listed.
  clock.advance(11s);
  EXPECT_EQ(poller.currentAnswers().size(), 1u);
  clock.advance(1s);
  EXPECT_TRUE(poller.currentAnswers().empty());
  poller.setTargets({kB});
  ASSERT_TRUE(runPass(clock, 18s, {30s}));
  EXPECT_EQ(poller.currentAnswers().size(), 1u);
  poller.setTargets({kA});
  EXPECT_TRUE(poller.currentAnswers().empty());
}

TEST(RunnerModelPollerTests, ATargetDroppedDuringAPassEndsIt) {
  FakeClock clock;
  std::atomic<int> reads = 0;
  RunnerModelPoller* self = nullptr;
  RunnerModelPoller poller(5s, clock, [&](const RunnerModelTarget& target, std::stop_token) {
    ++reads;
    if (target == kA) self->setTargets({kA});  // the monitor drops B while A is read
    return std::optional(target == kA ? RunnerModelsReply::refused() : kReplyB);
  });
  self = &poller;
  ASSERT_TRUE(awaitPause(clock, 0, {5s}));
  poller.setTargets({kA, kB});
  ASSERT_TRUE(runPass(clock, 5s, {5s}));
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(poller.currentAnswers(), (Answers{{kA, RunnerModelsReply::refused()}}));
}

}  // namespace
}  // namespace vorbel
