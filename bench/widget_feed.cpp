// links: zidedez_uzar
// The widget feed's cost on the app's main thread: making the shared snapshot file from a
// board and a full history (12 hours of one-second samples of a 19-core machine), and making
// plus writing it atomically.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "ZidedezUzar/History/HistoryStore.h"
#include "ZidedezUzar/WidgetFeed/SharedSnapshotStore.h"

namespace vorbel {
namespace {

using std::chrono::milliseconds;

// Times one fixed feed built from synthetic samples. busySnapshot makes each sample from a time
// and a number, Feed records them into a history store and puts one live reading on the board, and
// both benchmarks share that Feed. The clock stands still at this value, so sample times, the
// store's clock and the file's time agree on every run.
const WallTime now{milliseconds(1'793'736'000'000)};

MetricsSnapshot busySnapshot(WallTime time, int second) {
  MetricsSnapshot s;
  s.timestamp = time;
  s.machineID = MachineID::thisMac();
  const double load = 0.01 * (second % 97);
  CPUStats cpu;
  // Cores 0 to 11 are performance cores and 12 to 18 efficiency cores, all at the same load.
  for (int i = 0; i < 19; ++i) cpu.cores.push_back({i, i < 12 ? CoreType::performanceCore : CoreType::efficiencyCore, load, 3000.0});
  s.cpu = cpu;
  s.temperatures = TemperatureStats{150.0 + second % 30, 140.0, {}};
  s.gpu = GPUStats{load, 900.0, 1400.0, 1024, std::nullopt};
  s.power = PowerStats{1.0, 2.0, 0.1, 0.5, 3.1 + load};
  s.memory = MemoryStats{MemoryPressureLevel::normal, 0.3, 16, 10, 6, 3, 1, 4, 2};
  return s;
}

struct Feed {
  MachineBoard board{{MachineInfo::demo()}, Instant{}};
  std::unordered_map<MachineID, std::shared_ptr<const HistoryStore>> histories;

  Feed() {
    auto store = std::make_shared<HistoryStore>(MachineID::thisMac(), std::nullopt, [] { return now; }, HistoryStore::dayBeforeIn(""));
    // Runs oldest first, from t = -43200 to -1, so 43,200 samples go in and the last is one second
    // before now; the board gets the reading at now itself.
    for (int t = -12 * 3600; t < 0; ++t) store->record(busySnapshot(now + std::chrono::seconds(t), t));
    board.apply({MachineID::thisMac(), MachineStatus::live, busySnapshot(now, 0)}, Instant{});
    histories.emplace(MachineID::thisMac(), store);
  }
  static const Feed& shared() {
    // Built on the first call and then kept, so filling the history stays out of the timed loops.
    static const Feed feed;
    return feed;
  }
};

void BM_MakeFeedFile(benchmark::State& state) {
  const Feed& feed = Feed::shared();
  for (auto _ : state) benchmark::DoNotOptimize(SharedSnapshotFile::make(feed.board, feed.histories, {}, now));
}
BENCHMARK(BM_MakeFeedFile)->Unit(benchmark::kMicrosecond);

void BM_MakeAndWriteFeedFile(benchmark::State& state) {
  const Feed& feed = Feed::shared();
  // The process id in the folder name keeps benchmark processes running side by side out of each
  // other's files.
  const SharedSnapshotStore store{std::filesystem::temp_directory_path() / ("vorbel-bench-feed-" + std::to_string(::getpid()))};
  for (auto _ : state) {
    const auto file = SharedSnapshotFile::make(feed.board, feed.histories, {}, now);
    // A true result from write counts as a failure, as does a missing file.
    if (!file || store.write(*file)) state.SkipWithError("no file written");
  }
  // The size has to be read before the folder is removed below.
  state.counters["bytes"] = double(std::filesystem::file_size(store.fileURL()));
  std::filesystem::remove_all(store.directory);
}
BENCHMARK(BM_MakeAndWriteFeedFile)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorbel
