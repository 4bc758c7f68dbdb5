// links: zidedez_uzar
// Encoding and decoding a full snapshot as the widget feed does: 16 cores in 3 clusters, every
// part present, 5 apps in each top list, 3 runners.
#include <benchmark/benchmark.h>

#include "Platform/Base/Json.h"
#include "ZidedezUzar/Snapshot/SnapshotCoding.h"

namespace {

using namespace vorbel;
using std::chrono::milliseconds;

// The ids run from firstPid to firstPid + 4, so lists whose bases are 100 apart, as in
// fullSnapshot, share no id. The names and bundle ids depend on i alone and repeat from list to
// list.
std::vector<ProcessUsage> fiveApps(std::int32_t firstPid) {
  std::vector<ProcessUsage> apps;
  for (std::int32_t i = 0; i < 5; ++i) {
    // The ull suffix makes the product 64-bit: at i = 4 it is 5,368,709,120, and in 32-bit int it
    // would already overflow at i = 1. The figures that are plain multiples of i are zero for the
    // first app.
    apps.push_back({firstPid + i, "App " + std::to_string(i), "com.example.app" + std::to_string(i),
                    12.5 * i, 1'073'741'824ull * (i + 1), 1500.5 * i, 250.25 * i, 0.05 * i, i + 1});
  }
  return apps;
}

MetricsSnapshot fullSnapshot() {
  std::vector<CoreStats> cores;
  for (std::int64_t i = 0; i < 16; ++i) {
    // Ids 0 to 3, 4 to 11 and 12 to 15 get the three types in turn; the cluster lists below name
    // the same ids, so change both together.
    const CoreType type = i < 4 ? CoreType::superCore
                                : (i < 12 ? CoreType::performanceCore : CoreType::efficiencyCore);
    cores.push_back({i, type, 0.0625 * static_cast<double>(i), 3000.0 + static_cast<double>(i)});
  }
  // Fixed times, not the clock, keep the snapshot's times the same from run to run.
  MetricsSnapshot s{WallTime(milliseconds(1'767'259'805'123)), MachineID::thisMac()};
  // The cores are moved from here, so the local vector must not be read afterwards.
  s.cpu = CPUStats::fromClusterClocks(
      std::move(cores), {{"S0", CoreType::superCore, {0, 1, 2, 3}, 4100.5, 4608},
                         {"P0", CoreType::performanceCore, {4, 5, 6, 7, 8, 9, 10, 11}, 3228.5, 4056},
                         {"E0", CoreType::efficiencyCore, {12, 13, 14, 15}, 1020.5, 2064}});
  s.temperatures = TemperatureStats{151.3, 140.9, {{"SSD", 98.6}, {"Battery", 88.1}, {"Palm rest", 84.2}}};
  s.fans = std::vector<FanReading>{{0, 1234.5, 1000, 4900}, {1, 1301.25, 1000, 4900}};
  s.power = PowerStats{12.5, 8.25, 0.75, 1.5, 21.5};
  s.gpu = GPUStats{0.45, 1100, 1398, 6'000'000'000, 27'000'000'000};
  s.memory = MemoryStats{MemoryPressureLevel::normal, 0.31, 38'654'705'664, 20'000'000'000,
                         12'000'000'000, 4'000'000'000, 4'000'000'000, 10'000'000'000, 8'000'000'000};
  s.swap = SwapStats{1'073'741'824, 4'294'967'296};
  s.network = NetworkStats{125'000.5, 12'000.25};
  // This time is 5.123 s before the snapshot's own; the one in the process part is 123 ms before
  // it.
  s.disk = DiskStats{412'000'000'000, 994'000'000'000, WallTime(milliseconds(1'767'259'800'000)),
                     401'000'000'000};
  s.processes = ProcessStats{fiveApps(100), fiveApps(200), fiveApps(300), {{"claude", 3, 2'000'000}},
                             fiveApps(400), WallTime(milliseconds(1'767'259'805'000)),
                             std::vector<AlertApp>{{"Mail", "com.apple.mail"}, {"builder"}}};
  s.ollama = OllamaStats{{{"llama3.1:8b", 6'000'000'000, 6'000'000'000,
                           WallTime(milliseconds(1'767'260'105'000)), 8192, OllamaRunner::llamacpp,
                           "Q4_K_M", "8.0B", "gguf", "llama"}}};
  // The idle runner is given no third value, unlike the other two, so both shapes of entry are
  // coded.
  s.runners = std::vector<RunnerState>{{RunnerKind::llamaServer, RunnerStatus::generating, 41.7},
                                       {RunnerKind::lmStudio, RunnerStatus::idle},
                                       {RunnerKind::mlxVlm, RunnerStatus::sleeping, 3.5}};
  s.thermalState = ThermalState::fair;
  s.thermalPressure = ThermalPressure::moderate;
  s.swapActivity = SwapActivity{1'500'000};
  s.diskActivity = DiskActivity{25'000'000, 3'000'000};
  s.battery = BatteryStats{-18.9, 7500, true};
  s.lowPowerMode = false;
  s.powerAndGPUHeld = true;
  s.cpuClocksHeld = true;
  return s;
}

void BM_EncodeFullSnapshot(benchmark::State& state) {
  // Built once outside the loop, so only the encoding is timed.
  const MetricsSnapshot snapshot = fullSnapshot();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto text = SnapshotCoding::encode(snapshot);
    bytes = text->size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeFullSnapshot);

void BM_DecodeFullSnapshot(benchmark::State& state) {
  // The text is copied out of the temporary result, so it outlives this statement and every
  // iteration decodes the same bytes.
  const std::string text = *SnapshotCoding::encode(fullSnapshot());
  for (auto _ : state) {
    auto snapshot = SnapshotCoding::decodeSnapshot(text);
    if (!snapshot) state.SkipWithError("decoding failed");
    benchmark::DoNotOptimize(snapshot);
  }
  // Iterations times the text's length lets the library report decoding as bytes per second.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeFullSnapshot);

// Hostile input: 7 MiB of "[" under the standard limits (within the size allowed, far too
// deep) is refused before the parser builds any level.
void BM_ParseDeeplyNestedText(benchmark::State& state) {
  // Parentheses select the count-and-character constructor: 7 << 20 is 7,340,032 brackets, none of
  // them closed.
  const std::string text(7 << 20, '[');
  for (auto _ : state) {
    auto document = parseJson(text);
    // Here a refusal is the expected result, so a parsed document marks the run as failed.
    if (document) state.SkipWithError("parsing succeeded");
    benchmark::DoNotOptimize(document);
  }
}
BENCHMARK(BM_ParseDeeplyNestedText)->Unit(benchmark::kMillisecond);

}  // namespace
