// links: machine_sensors
// Looking for the user's Ollama on its port, as each 5 s poll does before it asks anything: on
// this machine, where nothing listens there (the usual case while Ollama is not running).
#include <benchmark/benchmark.h>

#include "MachineSensors/Ollama/OllamaLocalServer.h"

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

}  // namespace
