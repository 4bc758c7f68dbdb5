// links: zidedez_uzar
// The history's costs: recording one sample, and saving and loading a full history file
// (2,880 minutes and 720 hours of 60 series).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Platform/Base/MainExecutor.h"
#include "ZidedezUzar/History/HistoryFile.h"
#include "ZidedezUzar/History/HistoryStore.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"

namespace vorbel {
namespace {

using std::chrono::milliseconds;

// A machine reporting 60 series: 19 cores in two clusters, two fans and every other part.
MetricsSnapshot busySnapshot(WallTime time) {
  MetricsSnapshot s;
  s.timestamp = time;
  s.temperatures = TemperatureStats{150.0, 140.0, {}};
  CPUStats cpu;
  for (int i = 0; i < 19; ++i) {
    // The loads climb with the index, from 0.00 on core 0 to 0.18 on core 18; cores 0 to 11 are
    // performance cores and 12 to 18 efficiency cores.
    cpu.cores.push_back({i, i < 12 ? CoreType::performanceCore : CoreType::efficiencyCore,
                         0.01 * i, std::nullopt});
  }
  cpu.clusters = {{"P", CoreType::performanceCore, {}, 0.4, 3000.0, 4000.0},
                  {"E", CoreType::efficiencyCore, {}, 0.2, 1000.0, 2000.0}};
  s.cpu = cpu;
  s.thermalState = ThermalState::nominal;
  s.thermalPressure = ThermalPressure::nominal;
  s.lowPowerMode = false;
  s.gpu = GPUStats{0.4, 900.0, 1400.0, 1024, std::nullopt};
  s.power = PowerStats{1.0, 2.0, 0.1, 0.5, 3.1};
  s.memory = MemoryStats{MemoryPressureLevel::normal, 0.3, 16, 10, 6, 3, 1, 4, 2};
  s.swap = SwapStats{5, 8};
  s.swapActivity = SwapActivity{7};
  s.network = NetworkStats{100, 200};
  s.diskActivity = DiskActivity{300, 400};
  s.battery = BatteryStats{-12.0, std::nullopt, true};
  // The vector is made with one element so that the next line has a runner to index.
  s.runners = std::vector<RunnerState>(1);
  (*s.runners)[0].tokensPerSecond = 30;
  s.fans = std::vector<FanReading>{{0, 1200, std::nullopt, std::nullopt},
                                   {1, 1300, std::nullopt, std::nullopt}};
  return s;
}

// Appends 43,200 consecutive minutes, oldest first, and rolls up at each hour's end as it goes,
// which makes 720 roll-ups. The save benchmark's counters show how many minutes and hours the
// history then holds.
MinuteHistory fullHistory() {
  MinuteHistory history;
  // This start is 40 minutes into an hour, so the first roll-up comes after only 20 minutes and
  // the last 40 minutes are appended without one.
  const std::int64_t first = 28'000'000;
  for (std::int64_t m = first; m < first + 30 * 1440; ++m) {
    SeriesStats stats;
    for (int k = 0; k < 60; ++k) {
      // Values run from 0 to 96 and wrap, differing between neighbouring series and minutes: at
      // the first minute series 0 gets 77, series 19 gets 96 and series 20 gets 0.
      const double v = static_cast<double>((m + k) % 97);
      stats.push_back({SeriesKey::coreLoad(k), {v, v - 1, v + 1}});
    }
    history.append(m, stats);
    // The argument is the number of the hour about to begin: minute 28,000,019 ends hour 466,666,
    // so 466,667 is passed.
    if (m % 60 == 59) history.rollUpHours(m / 60 + 1);
  }
  return history;
}

void BM_RecordOneSample(benchmark::State& state) {
  HistoryStore store(MachineID::thisMac(), std::nullopt, [] { return WallTime{}; }, {});
  MetricsSnapshot snapshot = busySnapshot(WallTime(milliseconds(1'700'000'000'000)));
  state.counters["series"] = static_cast<double>(SeriesKey::samples(snapshot).size());
  for (auto _ : state) {
    // Only the time moves on; the readings are built once, outside the timing. The start is 20
    // seconds into a minute, so the 40th sample is the first to enter a new one.
    snapshot.timestamp += milliseconds(1000);  // a minute closes every 60 samples
    store.record(snapshot);
  }
}
BENCHMARK(BM_RecordOneSample);

std::filesystem::path benchFile() {
  // The process id keeps simultaneous runs apart, while the save and load benchmarks of one
  // process share the same path.
  return std::filesystem::temp_directory_path() / ("vorbel-bench-" + std::to_string(::getpid())) /
         "history-bench.bin";
}

void BM_SaveFullHistory(benchmark::State& state) {
  const MinuteHistory history = fullHistory();
  const HistoryFile file(benchFile());
  for (auto _ : state) {
    // A true result from save means failure.
    if (file.save(history)) state.SkipWithError("save failed");
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file.path()));
  state.counters["minutes"] = static_cast<double>(history.minutes().count());
  state.counters["hours"] = static_cast<double>(history.hours().hours().count());
}
BENCHMARK(BM_SaveFullHistory)->Unit(benchmark::kMillisecond);

void BM_EncodeFullHistory(benchmark::State& state) {
  const MinuteHistory history = fullHistory();
  // Encodes without going through HistoryFile, for comparison with the save; DoNotOptimize keeps
  // the unused result from being dropped.
  for (auto _ : state) benchmark::DoNotOptimize(history.encoded());
}
BENCHMARK(BM_EncodeFullHistory)->Unit(benchmark::kMillisecond);

void BM_LoadFullHistory(benchmark::State& state) {
  const HistoryFile file(benchFile());
  // Each call writes its own file before the timed loop, so loading doesn't depend on the save
  // benchmark having run.
  if (file.save(fullHistory())) state.SkipWithError("save failed");
  for (auto _ : state) {
    auto result = file.load(false);
    if (!result.history) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(result);
  }
  // Removes the whole per-process directory, including a file left there by the save benchmark.
  std::filesystem::remove_all(file.path().parent_path());
}
BENCHMARK(BM_LoadFullHistory)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorbel
