// links: machine_sensors
// The process read, the heaviest part of the sampling tick: 500 processes on a fixture tree,
// and every process of this machine.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "MachineSensors/Sampling/ProcessReader.h"

namespace {

namespace fs = std::filesystem;

class ProcessTree {
 public:
  explicit ProcessTree(int count) {
    std::string pattern = (fs::temp_directory_path() / "vorbel-bench-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    const std::string uid = std::to_string(::getuid());
    for (int pid = 2; pid < count + 2; ++pid) {
      const fs::path dir = root_ / "proc" / std::to_string(pid);
      fs::create_directories(dir / "fd");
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
      write(dir / "cgroup", "0::/user.slice/user@1000.service/app.slice/app-" + comm + "-1.scope\n");
      fs::create_symlink("/usr/bin/" + comm, dir / "exe");
      fs::create_symlink("/dev/null", dir / "fd/0");
    }
  }
  ~ProcessTree() {
    std::error_code error;
    fs::remove_all(root_, error);
  }
  const fs::path& root() const { return root_; }

 private:
  static void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
  fs::path root_;
};

void readProcesses(benchmark::State& state, const fs::path& root) {
  auto reader = vorbel::ProcessReader::make(nullptr, root);
  reader->read();  // the first read resolves every identity; later reads are the steady state
  for (auto _ : state) benchmark::DoNotOptimize(reader->read());
}

void BM_ProcessReadFixture500(benchmark::State& state) {
  static const ProcessTree tree(500);
  readProcesses(state, tree.root());
}
BENCHMARK(BM_ProcessReadFixture500)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ProcessReadLive(benchmark::State& state) { readProcesses(state, "/"); }
BENCHMARK(BM_ProcessReadLive)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
