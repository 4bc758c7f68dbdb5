// links: machine_sensors
// The process read, the heaviest part of the sampling tick: fixture trees of 500 and 2,000
// processes, one with a GPU whose clients some processes hold, and every process of this
// machine. "Hidden" cases read as the app does while no top list is on screen.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "MachineSensors/Sampling/Linux/DRMHolders.h"
#include "MachineSensors/Sampling/ProcessReader.h"
#include "MachineSensors/Sampling/TopListDemand.h"

namespace {

namespace fs = std::filesystem;

class ProcessTree {
 public:
  // Every `gpuEvery`-th process holds a DRM render node (none when 0).
  ProcessTree(int count, int gpuEvery) {
    std::string pattern = (fs::temp_directory_path() / "vorbel-bench-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    if (gpuEvery > 0) {
      write(root_ / "sys/class/drm/card0/device/uevent", "DRIVER=i915\nPCI_SLOT_NAME=0000:00:02.0\n");
      fs::create_directories(root_ / "sys/class/drm/renderD128");
    }
    for (int pid = 2; pid < count + 2; ++pid) addProcess(pid, gpuEvery);
  }
  ProcessTree(const ProcessTree&) = delete;
  ProcessTree& operator=(const ProcessTree&) = delete;
  ~ProcessTree() {
    std::error_code error;
    fs::remove_all(root_, error);
  }
  const fs::path& root() const { return root_; }

  // The process `pid`, started at tick `pid`.
  void addProcess(int pid, int gpuEvery = 0) {
    const std::string uid = std::to_string(::getuid());
    const fs::path dir = root_ / "proc" / std::to_string(pid);
    fs::create_directories(dir / "fd");
    fs::create_directories(dir / "fdinfo");
    const int parent = pid < 12 ? 1 : 2 + pid % 10;
    const std::string comm = "proc" + std::to_string(pid % 40);
    write(dir / "stat", std::to_string(pid) + " (" + comm + ") S " + std::to_string(parent) +
                            " 1 1 0 -1 0 0 0 0 0 " + std::to_string(pid * 7) +
                            " 3 0 0 20 0 1 0 " + std::to_string(pid) + " 1000 10\n");
    write(dir / "statm", "10000 3000 1000 1 0 500 0\n");
    write(dir / "io", "rchar: 1\nwchar: 1\nsyscr: 1\nsyscw: 1\nread_bytes: 4096\nwrite_bytes: 0\ncancelled_write_bytes: 0\n");
    write(dir / "status", "Name:\t" + comm + "\nPPid:\t" + std::to_string(parent) + "\nUid:\t" + uid + "\t" +
                              uid + "\t" + uid + "\t" + uid + "\nVmRSS:\t1000 kB\n");
    write(dir / "comm", comm + "\n");
    write(dir / "cmdline", std::string("/usr/bin/") + comm + '\0' + "-c" + '\0' + "unit.cpp" + '\0');
    write(dir / "cgroup", "0::/user.slice/user@1000.service/app.slice/app-" + comm + "-1.scope\n");
    fs::create_symlink("/usr/bin/" + comm, dir / "exe");
    for (int fd = 0; fd < 8; ++fd) {
      fs::create_symlink("/dev/null", dir / "fd" / std::to_string(fd));
      write(dir / "fdinfo" / std::to_string(fd), "pos:\t0\nflags:\t0100002\nmnt_id:\t25\nino:\t5\n");
    }
    if (gpuEvery > 0 && pid % gpuEvery == 0) {
      fs::create_symlink("/dev/dri/renderD128", dir / "fd/8");
      write(dir / "fdinfo/8", "pos:\t0\nflags:\t02100002\nmnt_id:\t25\nino:\t900\n"
                              "drm-driver:\ti915\ndrm-pdev:\t0000:00:02.0\ndrm-client-id:\t" +
                                  std::to_string(pid) + "\ndrm-engine-render:\t" +
                                  std::to_string(pid * 1000) + " ns\ndrm-resident-system0:\t4096 KiB\n");
    }
  }
  void removeProcess(int pid) { fs::remove_all(root_ / "proc" / std::to_string(pid)); }

 private:
  static void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
  fs::path root_;
};

// With no demand box the reader reads everything (disk bytes, GPU time), as the speed test's
// source does; with a box whose lists are hidden it reads what the app needs then.
void readProcesses(benchmark::State& state, const fs::path& root, bool listsHidden) {
  auto demand = listsHidden ? std::make_shared<vorbel::TopListDemand>(false) : nullptr;
  auto reader = vorbel::ProcessReader::make(demand, root);
  reader->read();  // the first read resolves every identity; later reads are the steady state
  std::size_t processes = 0;
  for (auto _ : state) {
    auto stats = reader->read();
    benchmark::DoNotOptimize(stats);
  }
  processes = reader->cachedIdentities();
  state.counters["processes"] = static_cast<double>(processes);
  state.counters["perProcess"] = benchmark::Counter(
      static_cast<double>(processes) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ProcessReadFixture(benchmark::State& state) {
  static std::map<int, std::unique_ptr<ProcessTree>> trees;
  const int count = static_cast<int>(state.range(0));
  auto& tree = trees[count];
  if (!tree) tree = std::make_unique<ProcessTree>(count, 0);
  readProcesses(state, tree->root(), state.range(1) != 0);
}
BENCHMARK(BM_ProcessReadFixture)
    ->ArgNames({"processes", "hidden"})
    ->Args({500, 0})
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// 2,000 processes of which 100 end before each read and 100 new ones start, as on a machine
// that builds: the new processes' owners, counters and names are read.
void BM_ProcessReadFixtureNewProcesses(benchmark::State& state) {
  constexpr int count = 2000, turnover = 100;
  ProcessTree tree(count, 0);
  auto reader = vorbel::ProcessReader::make(nullptr, tree.root());
  reader->read();
  int oldest = 2, next = count + 2;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < turnover; ++i) {
      tree.removeProcess(oldest++);
      tree.addProcess(next++);
    }
    state.ResumeTiming();
    auto stats = reader->read();
    benchmark::DoNotOptimize(stats);
  }
  state.counters["newPerRead"] = turnover;
}
BENCHMARK(BM_ProcessReadFixtureNewProcesses)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// 500 processes, every tenth holding the GPU: the per-process GPU time walk shows.
void BM_ProcessReadFixtureWithGPU(benchmark::State& state) {
  static const ProcessTree tree(500, 10);
  readProcesses(state, tree.root(), false);
}
BENCHMARK(BM_ProcessReadFixtureWithGPU)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The GPU memory in use on a card without its own memory counter: the clients' resident memory,
// between two walks through the descriptors.
void BM_GPUMemoryReadFixture(benchmark::State& state) {
  static const ProcessTree tree(500, 10);
  vorbel::DRMHolders holders(tree.root(), vorbel::SuspendingClock::shared());
  holders.residentBytes("0000:00:02.0");
  for (auto _ : state) benchmark::DoNotOptimize(holders.residentBytes("0000:00:02.0"));
}
BENCHMARK(BM_GPUMemoryReadFixture)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ProcessReadLive(benchmark::State& state) { readProcesses(state, "/", state.range(0) != 0); }
BENCHMARK(BM_ProcessReadLive)
    ->ArgName("hidden")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
