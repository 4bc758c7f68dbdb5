// The fingerprint poller's passes over a fake clock, with a scripted fingerprint.
#include "MachineSensors/Runners/RunnerFingerprintPoller.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "PollerDriving.h"

namespace vorbel {
namespace {

using namespace std::chrono_literals;
using testing::awaitPause;
using testing::runPass;

// Answers each port with its scripted verdict, after its scripted time on the clock, and
// records the ports asked.
struct ScriptedFingerprint {
  std::mutex mutex;
  std::map<std::int64_t, std::optional<RunnerVerdict>> verdicts;
  std::map<std::int64_t, Duration> takes;
  FakeClock* clock = nullptr;
  std::vector<std::int64_t> asked;

  RunnerFingerprintPoller::Fingerprint function() {
    return [this](const RunnerCandidate& candidate, std::stop_token) {
      if (const auto took = takes.find(candidate.port); took != takes.end()) clock->advance(took->second);
      std::lock_guard lock(mutex);
      asked.push_back(candidate.port);
      const auto found = verdicts.find(candidate.port);
      return found == verdicts.end() ? std::optional(RunnerVerdict::notRunner()) : found->second;
    };
  }
  std::vector<std::int64_t> takeAsked() {
    std::lock_guard lock(mutex);
    return std::exchange(asked, {});
  }
};

std::vector<RunnerCandidate> candidatesOf(std::int32_t pid, std::vector<std::int64_t> ports) {
  std::vector<RunnerCandidate> candidates;
  for (const std::int64_t port : ports) candidates.push_back({pid, port, 100, std::nullopt, OllamaHost::ipv4});
  return candidates;
}

TEST(RunnerFingerprintPollerTests, AsksAtMostFourPortsAndStopsOnceIdentified) {
  FakeClock clock;
  ScriptedFingerprint script;
  script.verdicts[8001] = RunnerVerdict::runner(RunnerKind::lmStudio);
  RunnerFingerprintPoller poller(5s, clock, script.function());
  ASSERT_TRUE(awaitPause(clock, 0, {5s}));  // the first pass ran on no targets
  poller.setTargets(candidatesOf(7, {9000, 8000, 8001, 8002, 8003}));
  ASSERT_TRUE(runPass(clock, 5s, {5s}));
  EXPECT_EQ(script.takeAsked(), (std::vector<std::int64_t>{8000, 8001}));
  EXPECT_EQ(poller.runners(), (std::vector<DiscoveredRunner>{{7, 8001, RunnerKind::lmStudio, false, OllamaHost::ipv4}}));
  ASSERT_TRUE(runPass(clock, 5s, {5s}));
  EXPECT_TRUE(script.takeAsked().empty());  // identified: never asked again

  // A process that is no runner has only its four lowest ports asked.
  poller.setTargets(candidatesOf(9, {9000, 8000, 8002, 8003, 8004}));
  ASSERT_TRUE(runPass(clock, 5s, {5s}));
  EXPECT_EQ(script.takeAsked(), (std::vector<std::int64_t>{8000, 8002, 8003, 8004}));
  EXPECT_TRUE(poller.runners().empty());
}

TEST(RunnerFingerprintPollerTests, LeavesAPortThatIsNoRunnerAloneForAMinute) {
  FakeClock clock;
  ScriptedFingerprint script;
  script.verdicts[7100] = std::nullopt;  // never answers: asked every pass
  RunnerFingerprintPoller poller(5s, clock, script.function());
  ASSERT_TRUE(awaitPause(clock, 0, {5s}));
  poller.setTargets({candidatesOf(1, {7000})[0], candidatesOf(2, {7100})[0]});
  std::vector<int> askedAt;
  for (int pass = 1; pass <= 13; ++pass) {
    ASSERT_TRUE(runPass(clock, 5s, {5s}));
    const auto asked = script.takeAsked();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), 7100), 1) << pass;
    if (std::count(asked.begin(), asked.end(), 7000) > 0) askedAt.push_back(pass);
  }
  EXPECT_EQ(askedAt, (std::vector<int>{1, 13}));  // 60 s after the first probe

  // A candidate that leaves and comes back is asked at once.
  poller.setTargets({});
  ASSERT_TRUE(runPass(clock, 5s, {5s}));
  poller.setTargets(candidatesOf(1, {7000}));
  ASSERT_TRUE(runPass(clock, 5s, {5s}));
  EXPECT_EQ(script.takeAsked(), (std::vector<std::int64_t>{7000}));
}

TEST(RunnerFingerprintPollerTests, APassIsBoundedAndTheNextOneGoesOnWhereItStopped) {
  FakeClock clock;
  ScriptedFingerprint script;
  script.clock = &clock;
  script.verdicts[7000] = script.verdicts[7100] = std::nullopt;  // hung: asked again every pass
  script.takes[7000] = script.takes[7100] = 8s;
  script.verdicts[7200] = RunnerVerdict::runner(RunnerKind::llamaServer);
  RunnerFingerprintPoller poller(5s, clock, script.function());
  ASSERT_TRUE(awaitPause(clock, 0, {5s}));
  poller.setTargets({candidatesOf(1, {7000})[0], candidatesOf(2, {7100})[0], candidatesOf(3, {7200})[0]});
  ASSERT_TRUE(runPass(clock, 5s, {5s}));
  EXPECT_EQ(script.takeAsked(), (std::vector<std::int64_t>{7000, 7100}));
  EXPECT_TRUE(poller.runners().empty());
  ASSERT_TRUE(runPass(clock, 5s, {5s}));
  EXPECT_EQ(script.takeAsked(), (std::vector<std::int64_t>{7200, 7000, 7100}));
  EXPECT_EQ(poller.runners(), (std::vector<DiscoveredRunner>{{3, 7200, RunnerKind::llamaServer, false, OllamaHost::ipv4}}));
}

TEST(RunnerFingerprintPollerTests, AVerdictLivesAsLongAsItsCandidate) {
  FakeClock clock;
  ScriptedFingerprint script;
  script.verdicts[8080] = RunnerVerdict::runner(RunnerKind::llamaServer);
  script.verdicts[1234] = RunnerVerdict::locked(RunnerKind::lmStudio);
  RunnerFingerprintPoller poller(5s, clock, script.function());
  ASSERT_TRUE(awaitPause(clock, 0, {5s}));
  // One server answering on both loopback addresses, a locked LM Studio, and a second process
  // of the same kind on the same port.
  std::vector<RunnerCandidate> targets{{20, 8080, 100, std::nullopt, OllamaHost::ipv6},
                                       {20, 8080, 100, std::nullopt, OllamaHost::ipv4},
                                       {5, 1234, 100, RunnerKind::lmStudio, OllamaHost::ipv4},
                                       {30, 8080, 100, std::nullopt, OllamaHost::ipv4}};
  poller.setTargets(targets);
  ASSERT_TRUE(runPass(clock, 5s, {5s}));
  // Once one address of pid 20 is identified, its other one is not asked.
  EXPECT_EQ(script.takeAsked(), (std::vector<std::int64_t>{1234, 8080, 8080}));
  const std::vector<DiscoveredRunner> runners = poller.runners();
  EXPECT_EQ(runners, (std::vector<DiscoveredRunner>{{5, 1234, RunnerKind::lmStudio, true, OllamaHost::ipv4},
                                                    {20, 8080, RunnerKind::llamaServer, false, OllamaHost::ipv6},
                                                    {30, 8080, RunnerKind::llamaServer, false, OllamaHost::ipv4}}));
  EXPECT_EQ(uniqueByKindAndPort(runners),
            (std::vector<DiscoveredRunner>{{5, 1234, RunnerKind::lmStudio, true, OllamaHost::ipv4},
                                           {20, 8080, RunnerKind::llamaServer, false, OllamaHost::ipv6}}));
  // A restarted process is a new candidate: its old verdict is not reported.
  targets[0].startedAt = 200;
  poller.setTargets({targets[0]});
  EXPECT_TRUE(poller.runners().empty());
}

}  // namespace
}  // namespace vorbel
