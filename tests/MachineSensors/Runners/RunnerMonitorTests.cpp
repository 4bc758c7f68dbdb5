// The runner monitor over a scripted scan, scripted GPU times and real pollers driven by fake
// clocks with scripted answers.
#include "MachineSensors/Runners/RunnerMonitor.h"

#include <gtest/gtest.h>

#include <mutex>

#include "MachineSensors/Ollama/OllamaSwitch.h"
#include "PollerDriving.h"

namespace vorbel {
namespace {

using namespace std::chrono_literals;
using Route = LlamaServerClient::Route;
using Status = RunnerStatus;
using testing::awaitPause;

const std::string kDigest(64, 'd');
const std::string kOk = R"({"status":"ok"})";

std::string slotsDecoding(int decoded) {
  return R"([{"id":0,"is_processing":true,"id_task":1,"next_token":[{"n_decoded":)" + std::to_string(decoded) + "}]}]";
}

OllamaModel ollamaModel(std::string name, std::uint64_t vram = 0, std::optional<OllamaRunner> runner = std::nullopt) {
  OllamaModel model;
  model.name = std::move(name);
  model.sizeBytes = 1000;
  model.vramBytes = vram;
  model.runner = runner;
  if (runner == OllamaRunner::llamacpp) model.digest = kDigest;
  return model;
}

// Everything the monitor reads, scripted by the test; the pollers' clocks move together.
struct Rig {
  std::shared_ptr<OllamaSwitch> ollamaSwitch = std::make_shared<OllamaSwitch>(true);
  std::mutex mutex;
  RunnerScan scan;
  std::vector<bool> scansWithOllama;
  std::map<std::int32_t, std::uint64_t> gpuCounters;
  bool gpuReadable = true;
  std::vector<std::set<std::int32_t>> gpuAsked;
  std::uint64_t uptime = 0;
  std::map<int, std::map<Route, HttpAnswer>> servers;  // by port
  std::map<std::int64_t, RunnerVerdict> verdicts;      // by port
  std::map<RunnerModelTarget, std::optional<RunnerModelsReply>> models;
  std::map<std::int32_t, RegionReading> regions;
  FakeClock clock;
  std::unique_ptr<RunnerMonitor> monitor;

  Rig() {
    RunnerMonitor::Parts parts;
    parts.consent = RunnerMonitor::consentOf(ollamaSwitch);
    parts.scan = [this] {
      scansWithOllama.push_back(ollamaSwitch->isOn());
      return scan;
    };
    parts.gpuTime = [this](const std::set<std::int32_t>& pids) -> std::optional<std::map<std::int32_t, std::uint64_t>> {
      gpuAsked.push_back(pids);
      if (!gpuReadable) return std::nullopt;
      std::map<std::int32_t, std::uint64_t> read;
      for (const std::int32_t pid : pids) {
        if (gpuCounters.contains(pid)) read[pid] = gpuCounters[pid];
      }
      return read;
    };
    parts.now = [this] { return uptime; };
    parts.servers = std::make_unique<LlamaServerPoller>(
        clock, RunnerMonitor::wantedBy(parts.consent),
        [this](const LlamaServerProcess& process, LlamaServerPoller::IsCurrent) {
          LlamaServerClient client;
          client.supervised = process.supervisor.has_value();
          client.expectedDigest = process.modelDigest;
          client.fetch = [this, process](Route route, std::stop_token) -> std::optional<HttpAnswer> {
            std::lock_guard lock(mutex);
            const int port = route == Route::residency ? *process.supervisorPort : *process.port;
            const auto found = servers[port].find(route);
            return found == servers[port].end() ? std::nullopt : std::optional(found->second);
          };
          return client;
        },
        LlamaServerPoller::Timing{1s, 5s, 5s});
    parts.identities = std::make_unique<RunnerFingerprintPoller>(5s, clock, [this](const RunnerCandidate& c, std::stop_token) {
      std::lock_guard lock(mutex);
      const auto found = verdicts.find(c.port);
      return found == verdicts.end() ? std::optional(RunnerVerdict::notRunner()) : std::optional(found->second);
    });
    parts.models = std::make_unique<RunnerModelPoller>(5s, clock, [this](const RunnerModelTarget& target, std::stop_token) {
      std::lock_guard lock(mutex);
      const auto found = models.find(target);
      return found == models.end() ? std::nullopt : found->second;
    });
    parts.memory = std::make_unique<RunnerMemoryPoller>(
        clock, ProcessFilter{{"studio"}, nullptr, std::set<std::uint32_t>{}},
        [](std::int32_t) { return std::optional(ProcessOwner{{501, 501}, 1}); },
        [this](std::int32_t pid) -> std::optional<RegionReading> {
          std::lock_guard lock(mutex);
          return regions.contains(pid) ? std::optional(regions[pid]) : std::nullopt;
        });
    monitor = std::make_unique<RunnerMonitor>(std::move(parts));
    // The four tasks' first passes, on no targets.
    EXPECT_TRUE(clock.waitForSleepers(4));
  }

  // Lets every poller run one pass with the targets the last sample gave.
  void settle() {
    const std::size_t before = clock.sleeps().size();
    clock.advance(5s);
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    // Four pauses of 5 s asked since the advance: every task has finished its pass.
    while (std::chrono::steady_clock::now() < giveUp) {
      const auto sleeps = clock.sleeps();
      const auto pauses = std::count_if(sleeps.begin() + static_cast<std::ptrdiff_t>(before), sleeps.end(),
                                        [&](const FakeClock::Sleep& s) { return s.deadline - clock.now() == 5s; });
      if (pauses == 4 && clock.sleeperCount() == 4) return;
      std::this_thread::yield();
    }
    ADD_FAILURE() << "the pollers did not settle";
  }

  std::vector<RunnerState> sample(const std::optional<OllamaStats>& ollama) {
    uptime += 1'000'000'000;
    return monitor->sample(ollama);
  }
};

LlamaServerProcess server(std::int32_t pid, int port, OllamaHost host = OllamaHost::ipv4) {
  return {.pid = pid, .port = port, .startedAt = 100, .host = host};
}

TEST(RunnerMonitorTests, MergesEveryRunnersStateInOrder) {
  Rig rig;
  rig.scan.ollamaPIDs = {30};
  rig.scan.llamaServers = {server(40, 8080, OllamaHost::ipv6), server(41, 8081)};
  rig.scan.candidates = {{10, 1234, 100, RunnerKind::lmStudio, OllamaHost::ipv4},
                         {11, 9000, 100, std::nullopt, OllamaHost::ipv4}};
  rig.scan.lmStudioEngines = {{10, {12}}};
  rig.servers[8080] = {{Route::health, {200, kOk}}, {Route::props, {200, "{}"}}, {Route::slots, {200, slotsDecoding(5)}}};
  rig.servers[8081] = {{Route::health, {200, kOk}}, {Route::props, {200, "{}"}}, {Route::slots, {200, slotsDecoding(0)}}};
  rig.verdicts[1234] = RunnerVerdict::runner(RunnerKind::lmStudio);
  rig.verdicts[9000] = RunnerVerdict::locked(RunnerKind::omlx);
  const OllamaModel loaded{.name = "qwen"};
  // The server on [::1] only is read on its own address; a refusal does not hide its state.
  rig.models[{RunnerKind::llamaServer, 8080, OllamaHost::ipv6}] = RunnerModelsReply::of({loaded});
  rig.models[{RunnerKind::llamaServer, 8081, OllamaHost::ipv4}] = RunnerModelsReply::refused();
  rig.models[{RunnerKind::lmStudio, 1234, OllamaHost::ipv4}] = RunnerModelsReply::of({loaded, loaded});
  rig.regions[10] = {false, 1, {{{1, 1}, {"a.gguf", 10}}}};
  rig.regions[12] = {false, 2, {{{1, 2}, {"b.gguf", 20}}}};
  rig.regions[11] = {false, 3, {}};

  std::vector<RunnerState> states = rig.sample(OllamaStats{});
  EXPECT_EQ(states.size(), 3u);  // Ollama and the two servers, nothing answered yet
  rig.settle();  // fingerprints: the discovered runners become targets of the next sample
  rig.sample(OllamaStats{});
  rig.settle();
  states = rig.sample(OllamaStats{});

  ASSERT_EQ(states.size(), 5u);
  EXPECT_EQ(states[0], (RunnerState{RunnerKind::ollama, Status::idle, std::nullopt, {}, std::nullopt}));
  EXPECT_EQ(states[1].kind, RunnerKind::llamaServer);
  EXPECT_EQ(states[1].status, Status::generating);
  EXPECT_EQ(states[1].models, std::vector<OllamaModel>{loaded});
  EXPECT_EQ(states[2].status, Status::processingPrompt);  // the model read's 401 leaves it as it is
  EXPECT_TRUE(states[2].models.empty());
  EXPECT_EQ(states[3], (RunnerState{RunnerKind::lmStudio, Status::unknown, std::nullopt, {loaded, loaded},
                                    RunnerMemory::held({3, {{"b.gguf", 20}, {"a.gguf", 10}}})}));
  // A locked runner shows no models, while its memory is still read.
  EXPECT_EQ(states[4], (RunnerState{RunnerKind::omlx, Status::locked, std::nullopt, {}, RunnerMemory::held({3, {}})}));
  EXPECT_TRUE(rig.gpuAsked.empty());  // nobody needed GPU time
}

TEST(RunnerMonitorTests, RescansEveryFifthSampleAndOnEveryChange) {
  Rig rig;
  rig.scan.ollamaPIDs = {30};  // something is found: no back-off
  const OllamaStats two{{ollamaModel("a"), ollamaModel("b")}};
  for (int i = 0; i < 7; ++i) rig.sample(two);
  EXPECT_EQ(rig.scansWithOllama.size(), 2u);  // ticks 0 and 5
  rig.sample(OllamaStats{{ollamaModel("a")}});  // Ollama's single model changed
  EXPECT_EQ(rig.scansWithOllama.size(), 3u);
  rig.ollamaSwitch->set(false);
  EXPECT_TRUE(rig.sample(OllamaStats{{ollamaModel("a")}}).empty());  // no Ollama state while off
  rig.ollamaSwitch->set(true);
  rig.sample(OllamaStats{{ollamaModel("a")}});  // off and on again: a new session
  EXPECT_EQ(rig.scansWithOllama, (std::vector<bool>{true, true, true, false, true}));
  rig.sample(OllamaStats{{ollamaModel("a")}});  // tick 10
  EXPECT_EQ(rig.scansWithOllama.size(), 5u);
  for (int i = 0; i < 4; ++i) rig.sample(OllamaStats{{ollamaModel("a")}});  // tick 14: five after the last
  EXPECT_EQ(rig.scansWithOllama.size(), 6u);
}

// While no runner is found the scans come less and less often (most machines run none); the
// first scan that finds one brings back the usual pace.
TEST(RunnerMonitorTests, BacksOffWhileNoRunnerIsFound) {
  EXPECT_EQ(RunnerMonitor::rescanInterval(1), 5);
  EXPECT_EQ(RunnerMonitor::rescanInterval(2), 10);
  EXPECT_EQ(RunnerMonitor::rescanInterval(3), 20);
  EXPECT_EQ(RunnerMonitor::rescanInterval(9), RunnerMonitor::rescanAtMost);
  Rig rig;
  std::vector<int> scannedAt;
  for (int tick = 0; tick < 70; ++tick) {
    const std::size_t before = rig.scansWithOllama.size();
    if (tick == 40) rig.scan.llamaServers = {server(50, 8080)};  // a runner starts
    rig.sample(std::nullopt);
    if (rig.scansWithOllama.size() > before) scannedAt.push_back(tick);
  }
  EXPECT_EQ(scannedAt, (std::vector<int>{0, 5, 15, 35, 65}));
  Rig found;
  found.scan.llamaServers = {server(50, 8080)};
  for (int tick = 0; tick < 11; ++tick) found.sample(std::nullopt);
  EXPECT_EQ(found.scansWithOllama.size(), 3u);  // ticks 0, 5 and 10
}

TEST(RunnerMonitorTests, OllamasStatusFromGPUTimeOrItsEngine) {
  Rig rig;
  rig.scan.ollamaPIDs = {30, 31};
  rig.scan.ollamaEngines = {LlamaServerProcess{.pid = 31, .port = 40001, .supervisor = 30, .supervisorPort = 11434}};
  rig.regions[30] = {false, 5, {}};
  const auto states = [&](const OllamaStats& stats) { return rig.sample(stats); };

  // Models loaded, none in GPU memory: unknown; Ollama's processes are not asked for GPU time.
  EXPECT_EQ(states(OllamaStats{{ollamaModel("a")}}).front().status, Status::unknown);
  EXPECT_TRUE(rig.gpuAsked.empty());

  // In GPU memory, on another runner: GPU time decides, two busy samples in a row.
  const OllamaStats onGPU{{ollamaModel("a", 500, OllamaRunner::mlx)}};
  std::vector<Status> statuses;
  for (int i = 0; i < 3; ++i) {
    rig.gpuCounters[30] += 600'000'000;  // 60 % of each second
    statuses.push_back(states(onGPU).front().status);
  }
  EXPECT_EQ(statuses, (std::vector<Status>{Status::unknown, Status::unknown, Status::busy}));
  EXPECT_EQ(rig.gpuAsked.back(), (std::set<std::int32_t>{30, 31}));
  rig.gpuReadable = false;
  EXPECT_EQ(states(onGPU).front().status, Status::unknown);

  // One model on the llama.cpp runner and one engine: the engine's own answer wins.
  rig.gpuReadable = true;
  rig.servers[40001] = {{Route::health, {200, kOk}},
                        {Route::props, {200, R"({"is_sleeping":false,"total_slots":1})"}},
                        {Route::slots, {200, slotsDecoding(3)}}};
  rig.servers[11434] = {{Route::residency, {200, R"({"models":[{"runner":"llamacpp","digest":")" + kDigest + R"("}]})"}}};
  const OllamaStats onEngine{{ollamaModel("a", 500, OllamaRunner::llamacpp)}};
  states(onEngine);  // a new session: rescans and hands the engine to the poller
  rig.settle();
  const RunnerState ollama = states(onEngine).front();
  EXPECT_EQ(ollama.status, Status::generating);
  EXPECT_EQ(ollama.memory, RunnerMemory::held({5, {}}));

  // Two engines found: none is watched, GPU time decides again.
  rig.scan.ollamaEngines.push_back(LlamaServerProcess{.pid = 32, .port = 40002, .supervisor = 30, .supervisorPort = 11434});
  rig.sample(OllamaStats{});  // a change: rescan
  EXPECT_NE(states(onEngine).front().status, Status::generating);
}

TEST(RunnerMonitorTests, OllamaWithoutProcessesCannotBeSeenAndOffLeavesItOut) {
  Rig rig;
  EXPECT_EQ(rig.sample(OllamaStats{}).front().memory, RunnerMemory::cannotSee());
  rig.scan.ollamaPIDs = {30};
  rig.ollamaSwitch->set(false);
  EXPECT_TRUE(rig.sample(OllamaStats{{ollamaModel("a", 100)}}).empty());
  EXPECT_TRUE(rig.gpuAsked.empty());  // Ollama's processes are left out of the GPU set
  EXPECT_TRUE(rig.sample(std::nullopt).empty());
}

TEST(RunnerMonitorTests, AServerLeftToGPUTimeIsJudgedByItsShare) {
  Rig rig;
  rig.scan.llamaServers = {server(40, 8080)};
  rig.servers[8080] = {{Route::health, {200, kOk}}, {Route::props, {200, R"({"is_sleeping":true})"}}};
  rig.sample(std::nullopt);
  rig.settle();
  EXPECT_EQ(rig.sample(std::nullopt).front().status, Status::sleeping);
  rig.servers[8080] = {{Route::props, {200, "{}"}}};  // awake again: its GPU time decides
  rig.settle();
  std::vector<Status> statuses;
  for (int i = 0; i < 3; ++i) {
    rig.gpuCounters[40] += 100'000'000;
    statuses.push_back(rig.sample(std::nullopt).front().status);
  }
  EXPECT_EQ(statuses, (std::vector<Status>{Status::unknown, Status::unknown, Status::busy}));
  EXPECT_EQ(rig.gpuAsked.back(), std::set<std::int32_t>{40});
}

}  // namespace
}  // namespace vorbel
