// Discovery over this machine's real process table and sockets, with stand-in runner processes
// that name themselves, start children and hand their listeners down.
#include <gtest/gtest.h>

#include <algorithm>

#include "MachineSensors/Ollama/Linux/OllamaProcesses.h"
#include "MachineSensors/Runners/LlamaServerPoller.h"
#include "MachineSensors/Runners/RunnerModelReaders.h"
#include "MachineSensors/Runners/RunnerScanner.h"
#include "Support/LoopbackPeers.h"

namespace vorbel {
namespace {

using testing::FakeRunnerProcess;

RunnerScanner liveScanner(int ollamaPort, std::vector<std::int64_t> extraPorts = {}) {
  RunnerProcessSystem system = liveRunnerProcessSystem();
  // Answering false for every process keeps the result independent of what is installed on the
  // machine. The Ollama engine below is started without an idle option and still comes out with
  // sleepsWhenIdle true.
  system.bundledDefault = [](std::int32_t, std::uint64_t) { return false; };
  // Both functions hold their own copies of the ports, since they are called during a scan, after
  // this function's parameters are gone.
  return RunnerScanner(ProcessFilter::standard(), std::move(system), [ollamaPort] { return ollamaPort; },
                       [extraPorts] { return extraPorts; });
}

// A scan sees every process on the machine, including real runners that happen to be running, so
// each test keeps only the entries of its own pids. Order and duplicates are kept, so comparing
// the result also checks the scanner's order.
template <class T>
std::vector<T> ofProcesses(const std::vector<T>& items, const std::set<std::int32_t>& pids) {
  std::vector<T> mine;
  std::copy_if(items.begin(), items.end(), std::back_inserter(mine), [&](const T& item) { return pids.contains(item.pid); });
  return mine;
}

TEST(RunnerDiscoveryLiveTests, FindsStandInRunnersAndTheirChildren) {
  // LM Studio hands its listener down to its engine; Ollama starts its engine on a port of its
  // own; a stand-alone llama-server listens on [::1] only; another program owns an extra port.
  FakeRunnerProcess studio({"--name", "LM Studio", "--inherit", "--bind", "127.0.0.1", "--bind", "::1",
                            "--child", "--name", "llama-server", "--bind", "none"});
  FakeRunnerProcess ollama({"--name", "ollama", "--child", "--name", "llama-server", "--args", "--model", "m", "--offline"});
  FakeRunnerProcess alone({"--name", "llama-server", "--bind", "::1", "--args", "--sleep-idle-seconds", "30"});
  FakeRunnerProcess mine({"--name", "myserver"});
  // The child is read as processes()[1] below, so the test has to stop here if either parent did
  // not report one.
  ASSERT_EQ(studio.processes().size(), 2u);
  ASSERT_EQ(ollama.processes().size(), 2u);
  const std::int32_t studioPID = studio.processes()[0].pid, studioEngine = studio.processes()[1].pid;
  const std::int32_t ollamaPID = ollama.processes()[0].pid, ollamaEngine = ollama.processes()[1].pid;
  const std::set<std::int32_t> ours{studioPID, studioEngine, ollamaPID, ollamaEngine, alone.pid(), mine.pid()};

  RunnerScanner scanner = liveScanner(ollama.port(), {mine.port()});
  const RunnerScan scan = scanner.scan(true);

  // The engine binds no port itself and is found as the child that holds LM Studio's listener. A
  // missing entry makes at() throw, which fails the test.
  EXPECT_EQ(scan.lmStudioEngines.at(studioPID), std::vector<std::int32_t>{studioEngine});
  EXPECT_TRUE(scan.ollamaPIDs.contains(ollamaPID) && scan.ollamaPIDs.contains(ollamaEngine));
  const auto engines = ofProcesses(scan.ollamaEngines, ours);
  ASSERT_EQ(engines.size(), 1u);
  EXPECT_EQ(engines[0].pid, ollamaEngine);
  EXPECT_EQ(engines[0].port, ollama.processes()[1].ports[0]);
  EXPECT_EQ(engines[0].supervisor, ollamaPID);
  EXPECT_TRUE(engines[0].sleepsWhenIdle);  // its default could not be confirmed

  // Three of the processes are named llama-server, but the two started by LM Studio and Ollama
  // must not be listed here. Counting them as servers of their own would report the same work
  // twice.
  const auto servers = ofProcesses(scan.llamaServers, ours);
  ASSERT_EQ(servers.size(), 1u);
  EXPECT_EQ(servers[0].pid, alone.pid());
  EXPECT_EQ(servers[0].port, alone.port());
  EXPECT_EQ(servers[0].host, OllamaHost::ipv6);
  EXPECT_TRUE(servers[0].sleepsWhenIdle);
  // A pid can be used again after its process ends, so the start time is compared too.
  EXPECT_EQ(servers[0].startedAt, readRunnerProcessInfo(alone.pid())->startedAt);

  // Ollama, its engine and the llama-server processes are already known for what they are, so only
  // LM Studio and the extra port's owner are left to be fingerprinted.
  const auto candidates = ofProcesses(scan.candidates, ours);
  const auto started = [](std::int32_t pid) { return readRunnerProcessInfo(pid)->startedAt; };
  const int studioPorts[] = {studio.processes()[0].ports[0], studio.processes()[0].ports[1]};
  std::vector<RunnerCandidate> expected{
      {studioPID, std::min(studioPorts[0], studioPorts[1]), started(studioPID), RunnerKind::lmStudio,
       studioPorts[0] < studioPorts[1] ? OllamaHost::ipv4 : OllamaHost::ipv6},
      {studioPID, std::max(studioPorts[0], studioPorts[1]), started(studioPID), RunnerKind::lmStudio,
       studioPorts[0] < studioPorts[1] ? OllamaHost::ipv6 : OllamaHost::ipv4},
      {mine.pid(), mine.port(), started(mine.pid()), std::nullopt, OllamaHost::ipv4},
  };
  // Pids are known only at run time, so the extra port's owner may come before or after LM Studio,
  // and the comparison depends on order.
  std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
  EXPECT_EQ(candidates, expected);
}

// Takes the scan's result straight into the model reader. The id "/m/Tiny.gguf" must lose its
// folder and its extension to become "Tiny", and the size of 7 comes from the entry's meta object.
TEST(RunnerDiscoveryLiveTests, AServerOnIPv6OnlyGetsItsModelsRead) {
  FakeRunnerProcess alone({"--name", "llama-server", "--bind", "::1", "--route", "/props=200 {}",
                           "--route", R"(/v1/models=200 {"data":[{"id":"/m/Tiny.gguf","meta":{"size":7}}]})"});
  // This test starts no Ollama; 11434 is merely its usual port.
  RunnerScanner scanner = liveScanner(11434);
  const auto servers = ofProcesses(scanner.scan(true).llamaServers, {alone.pid()});
  ASSERT_EQ(servers.size(), 1u);
  // Port and host both come from the scan, so a scanner that reported the wrong address family
  // would make the read below fail.
  const RunnerModelTarget target{RunnerKind::llamaServer, *servers[0].port, servers[0].host};
  OllamaModel tiny;
  tiny.name = "Tiny";
  tiny.sizeBytes = 7;
  EXPECT_EQ(readRunnerModels(target, std::stop_token()), RunnerModelsReply::of({tiny}));
}

TEST(RunnerDiscoveryLiveTests, AnEngineIsAskedOnlyOverAConnectionPinnedToIt) {
  // The digest has the length of a SHA-256 in hex. It appears both in Ollama's /api/ps answer and
  // in the engine record, so the two name the same model.
  const std::string digest(64, 'e');
  const std::string slots = R"(/slots=200 [{"id":0,"is_processing":false}])";
  FakeRunnerProcess ollama({"--name", "ollama",
                            "--route", R"(/api/ps=200 {"models":[{"runner":"llamacpp","digest":")" + digest + R"("}]})",
                            "--child", "--name", "llama-server", "--route", R"(/health=200 {"status":"ok"})",
                            "--route", R"(/props=200 {"is_sleeping":false,"total_slots":1})", "--route", slots});
  ASSERT_EQ(ollama.processes().size(), 2u);
  const auto& engineListed = ollama.processes()[1];
  // The record is filled in by hand from the running processes instead of by a scan, so that the
  // copy further down can differ in chosen fields only.
  LlamaServerProcess engine{.pid = engineListed.pid,
                            .port = engineListed.ports[0],
                            .supervisor = ollama.pid(),
                            .supervisorPort = ollama.port(),
                            .startedAt = readRunnerProcessInfo(engineListed.pid)->startedAt,
                            .modelDigest = digest};
  const auto client = LlamaServerPoller::liveClients()(engine, [] { return true; });
  EXPECT_TRUE(client.health());
  EXPECT_EQ(client.props(), (LlamaPropsReply{LlamaPropsReply::Kind::awakeWithSlots, 1}));
  EXPECT_EQ(client.slots(), (LlamaSlotsReply{LlamaSlotsReply::Kind::slots, {{0, false, 0, std::nullopt, true}}}));

  // The same answers from a process that is not the engine Ollama started are never read.
  FakeRunnerProcess impostor({"--name", "llama-server", "--route", R"(/health=200 {"status":"ok"})"});
  // The copy keeps Ollama as supervisor and the same digest, while pid, port and start time are
  // truly the impostor's. What is left to tell them apart is that Ollama did not start this
  // process.
  LlamaServerProcess posing = engine;
  posing.pid = impostor.pid();
  posing.port = impostor.port();
  posing.startedAt = readRunnerProcessInfo(impostor.pid())->startedAt;
  // The impostor would answer /health with ok, so false here means its answer was not accepted,
  // not that the server was down.
  EXPECT_FALSE(LlamaServerPoller::liveClients()(posing, [] { return true; }).health());
  // Nor once the poller no longer wants it.
  EXPECT_FALSE(LlamaServerPoller::liveClients()(engine, [] { return false; }).health());
}

}  // namespace
}  // namespace vorbel
