// links: machine_sensors
// Looking for the user's Ollama on its port, as each 5 s poll does before it asks anything: on
// this machine, where nothing listens there (the usual case while Ollama is not running), and
// with a stand-in Ollama running: locating it afresh, finding the remembered one again, and the
// check every request makes that the connection it opened was accepted by that process.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <thread>

#include "MachineSensors/Ollama/LoopbackIdentity.h"
#include "MachineSensors/Ollama/OllamaLocalServer.h"
#include "Platform/Base/FileDescriptor.h"
#ifdef VORBEL_FAKE_RUNNER
#include "tests/Support/FakeRunnerProcess.h"
#endif

namespace {

using namespace vorbel;

void BM_LocateOllamaWithNothingListening(benchmark::State& state) {
  // A port in the range the kernel hands out for outgoing connections: nothing listens there.
  constexpr int port = 61'999;
  for (auto _ : state) {
    auto found = OllamaLocalServer::locate(port);
    if (found) state.SkipWithError("something listens on the benchmark's port");
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_LocateOllamaWithNothingListening)->Unit(benchmark::kMicrosecond);

#ifdef VORBEL_FAKE_RUNNER
using testing::FakeRunnerProcess;

void BM_LocateARunningOllama(benchmark::State& state) {
  FakeRunnerProcess ollama({});
  for (auto _ : state) {
    auto found = OllamaLocalServer::locate(ollama.port());
    if (!found) state.SkipWithError("the stand-in Ollama was not found");
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_LocateARunningOllama)->Unit(benchmark::kMicrosecond);

void BM_FindTheRememberedOllamaAgain(benchmark::State& state) {
  FakeRunnerProcess ollama({});
  const OllamaLocator locate = rememberingLocator([](int port) { return OllamaLocalServer::locate(port); });
  locate(ollama.port());
  for (auto _ : state) {
    auto found = locate(ollama.port());
    if (!found) state.SkipWithError("the stand-in Ollama was not found");
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_FindTheRememberedOllamaAgain)->Unit(benchmark::kMicrosecond);

void BM_CheckTheConnectionToOllama(benchmark::State& state) {
  FakeRunnerProcess ollama({});
  FileDescriptor client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(ollama.port()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(client.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    state.SkipWithError("no connection to the stand-in Ollama");
    return;
  }
  socklen_t length = sizeof address;
  ::getsockname(client.get(), reinterpret_cast<sockaddr*>(&address), &length);
  const std::uint16_t peerPort = ntohs(address.sin_port);
  const LoopbackIdentity identity = LoopbackIdentity::live();
  // The stand-in takes the connection from its queue in its own time.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!identity.isUsersOllama(ollama.pid(), ollama.port(), peerPort) && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  for (auto _ : state) {
    const bool pinned = identity.isUsersOllama(ollama.pid(), ollama.port(), peerPort);
    if (!pinned) state.SkipWithError("the connection was not taken for the stand-in Ollama's");
    benchmark::DoNotOptimize(pinned);
  }
}
BENCHMARK(BM_CheckTheConnectionToOllama)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
