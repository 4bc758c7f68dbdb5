// links: machine_sensors
// The runner monitor's share of a sampling tick on this machine: with no runner running, and
// with three stand-in runners (a llama-server, LM Studio and oMLX) once they are discovered.
// Every fifth sample rescans the process table, as the sampler's ticks do.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "MachineSensors/Ollama/OllamaSwitch.h"
#include "MachineSensors/Runners/RunnerMonitor.h"
#include "MachineSensors/Sampling/ExtraPortsBox.h"
#ifdef VORBEL_FAKE_RUNNER
#include "tests/Support/FakeRunnerProcess.h"
#endif

namespace {

using namespace vorbel;

// Times every sample, and apart from that the samples that rescan (every fifth) and the others.
void sampleTicks(benchmark::State& state, RunnerMonitor& monitor) {
  std::size_t runners = 0;
  std::int64_t tick = 0;
  double scanning = 0, other = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::vector<RunnerState> states = monitor.sample(std::nullopt);
    const double micros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    (tick++ % RunnerMonitor::rescanEvery == 0 ? scanning : other) += micros;
    runners = states.size();
    benchmark::DoNotOptimize(states);
  }
  const double scans = static_cast<double>((tick + RunnerMonitor::rescanEvery - 1) / RunnerMonitor::rescanEvery);
  state.counters["runners"] = static_cast<double>(runners);
  state.counters["rescan_us"] = scans > 0 ? scanning / scans : 0;
  state.counters["other_us"] = tick > scans ? other / (static_cast<double>(tick) - scans) : 0;
}

void BM_RunnerMonitorWithNoRunner(benchmark::State& state) {
  RunnerMonitor monitor(std::make_shared<OllamaSwitch>(false), std::make_shared<ExtraPortsBox>());
  sampleTicks(state, monitor);
}
BENCHMARK(BM_RunnerMonitorWithNoRunner)->Unit(benchmark::kMicrosecond);

void BM_RunnerMonitorWithThreeRunners(benchmark::State& state) {
#ifdef VORBEL_FAKE_RUNNER
  using testing::FakeRunnerProcess;
  FakeRunnerProcess llama({"--name", "llama-server", "--route", R"(/health=200 {"status":"ok"})",
                           "--route", "/props=200 {}", "--route", R"(/slots=200 [{"id":0,"is_processing":false}])",
                           "--route", R"(/v1/models=200 {"data":[{"id":"/m/Qwen3-8B.gguf","meta":{"size":5}}]})"});
  FakeRunnerProcess studio({"--name", "LM Studio", "--route",
                            R"(/api/v1/models=200 {"models":[{"key":"qwen","loaded_instances":[{}]}]})"});
  FakeRunnerProcess omlx({"--name", "omlx-server", "--route", R"(/api/status=200 {"active_requests":0,"models_loaded":1})",
                          "--route", R"(/v1/models/status=200 {"models":[{"id":"q","loaded":true}]})"});
  RunnerMonitor monitor(std::make_shared<OllamaSwitch>(false), std::make_shared<ExtraPortsBox>());
  // The pollers find the runners within a few of their 5 s passes.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int samples = 1;
  while (monitor.sample(std::nullopt).size() < 3 && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ++samples;
  }
  // Timing starts on a sample that rescans, as with a fresh monitor.
  for (; samples % RunnerMonitor::rescanEvery != 0; ++samples) monitor.sample(std::nullopt);
  sampleTicks(state, monitor);
#else
  state.SkipWithError("the stand-in runner program was not built");
#endif
}
BENCHMARK(BM_RunnerMonitorWithThreeRunners)->Unit(benchmark::kMicrosecond);

}  // namespace
