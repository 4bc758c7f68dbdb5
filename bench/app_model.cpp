// links: monitor_model
// The app model's costs per sample: one alert evaluation of a busy machine with every alert on,
// and one update's way from a source's stream through the main executor onto the board, into
// the history and past the handlers.
#include <benchmark/benchmark.h>

#include "MonitorModel/AlertDecider.h"
#include "MonitorModel/AppModel.h"
#include "tests/MonitorModel/ModelFakes.h"

namespace vorbel {
namespace {

using namespace std::chrono_literals;

// Sample times in whole seconds on a fixed base: t = 3 gives 1,731,622,403,000 ms, so successive t
// are exactly one second apart and no run depends on the real clock.
WallTime second(std::int64_t t) { return WallTime(std::chrono::milliseconds(1'731'622'400'000 + t * 1000)); }

// A machine with 12 cores, 20 apps, two runners and every part the families read.
MetricsSnapshot busySnapshot(std::int64_t t) {
  MetricsSnapshot s;
  s.timestamp = second(t);
  s.machineID = MachineID::thisMac();
  s.temperatures = TemperatureStats{185.0, 175.0, {}};
  CPUStats cpu;
  for (int i = 0; i < 12; ++i) cpu.cores.push_back({i, CoreType::performanceCore, 0.6, std::nullopt});
  s.cpu = cpu;
  MemoryStats memory;
  memory.pressureLevel = MemoryPressureLevel::warn;
  memory.pressure = 0.72;
  memory.totalBytes = 64ull << 30;
  memory.usedBytes = 58ull << 30;
  s.memory = memory;
  s.disk = DiskStats{30'000'000'000, 1'000'000'000'000, second(t), std::nullopt};
  s.swapActivity = SwapActivity{2e6};
  ProcessStats processes;
  for (int i = 0; i < 20; ++i) {
    ProcessUsage app;
    app.pid = 100 + i;
    app.name = "App " + std::to_string(i);
    // Both the app's place and the sample time raise the figure, so no two samples are alike: app
    // 0 holds 1.00 GB at t = 0 and 1.03 GB at t = 1, app 19 holds 1.57 GB at t = 0. It grows for
    // as long as the run lasts.
    app.memoryBytes = 1'000'000'000ull + static_cast<std::uint64_t>(i + t) * 30'000'000ull;
    processes.topByMemory.push_back(app);
  }
  processes.readAt = second(t);
  s.processes = processes;
  OllamaModel model;
  model.name = "llama3:8b";
  model.sizeBytes = 4'900'000'000;
  s.ollama = OllamaStats{{model}};
  s.runners = std::vector<RunnerState>{{RunnerKind::lmStudio, RunnerStatus::generating}};
  s.thermalPressure = ThermalPressure::moderate;
  return s;
}

void BM_AlertEvaluation(benchmark::State& state) {
  MachineInfo info{MachineID::thisMac(), "Studio", "", ChipProfile::m5Pro()};
  AlertFlags flags{true, true, floatingPanelWarningsNotifiedByDefault(), {}, true,
                   localAIAlertsNotifiedByDefault(), true};
  // Eight rules on one stat, each with its own id and a threshold from 50 to 57, so each
  // evaluation has several user rules to go through.
  for (int i = 0; i < 8; ++i) {
    flags.rules.push_back(AlertRule::make(Uuid::random(), AlertRule::Stat::cpuLoad, std::nullopt,
                                          AlertRule::Direction::above, 50 + i, 10));
  }
  // One decider serves the whole run, so whatever it keeps from one sample is there for the next.
  AlertDecider decider;
  std::int64_t t = 0;
  for (auto _ : state) {
    // Building the snapshot allocates strings and vectors, so it stays off the clock; the entry is
    // still destroyed on it, at the end of the loop body.
    state.PauseTiming();
    const MachineEntry entry{info, MachineStatus::live, busySnapshot(t), Instant(std::chrono::seconds(t))};
    state.ResumeTiming();
    // The entry was heard at the very instant passed as now, so its age is zero in each iteration.
    benchmark::DoNotOptimize(decider.alerts(entry, Instant(std::chrono::seconds(t)), flags));
    ++t;
  }
}
BENCHMARK(BM_AlertEvaluation);

void BM_UpdateThroughTheMainExecutor(benchmark::State& state) {
  ManualExecutor executor;
  auto source = std::make_shared<testing::FakeSource>(MachineInfo{MachineID::thisMac(), "Studio", "", ChipProfile::m5Pro()});
  AppModel model({source}, [](const std::string&) { return std::nullopt; },
                 ContinuousClock::shared(), executor, SystemWallClock::shared(),
                 [] { return std::string("UTC"); });
  int handled = 0;
  // Four handlers share one counter, so a single board change adds 4 to it.
  for (int i = 0; i < 4; ++i) model.onBoardChange([&] { ++handled; });
  model.start();
  std::int64_t t = 0;
  for (auto _ : state) {
    state.PauseTiming();
    MachineUpdate update{MachineID::thisMac(), MachineStatus::live, busySnapshot(t++)};
    state.ResumeTiming();
    source->send(std::move(update));
    // Waiting first ensures there is a task to run. The loop counts on one task per update: a
    // second one would stay queued and be run in the next iteration's place.
    executor.waitForWork();
    executor.runOne();
  }
  // The handlers hold a reference to `handled`, which is declared after the model and so destroyed
  // before it; the model is stopped while the counter still exists.
  model.stop();
  benchmark::DoNotOptimize(handled);
}
BENCHMARK(BM_UpdateThroughTheMainExecutor);

}  // namespace
}  // namespace vorbel
