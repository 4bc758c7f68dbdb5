// links: machine_sensors
// The runner scan and the process read of one sampling tick over this machine's /proc, with
// 2,000 idle processes more (children of the benchmark, reaped at its end), once with no runner
// at all and once with an idle process named "ollama" (the tests' stand-in runner), which makes
// the scan look at every process. Both share one listing per tick, as the sampler's do.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <memory>
#include <vector>

#include "MachineSensors/Ollama/Linux/OllamaProcesses.h"
#include "MachineSensors/Runners/RunnerScanner.h"
#include "MachineSensors/Sampling/Linux/DescriptorBudget.h"
#include "MachineSensors/Sampling/Linux/ProcessListing.h"
#include "MachineSensors/Sampling/ProcessReader.h"
#include "MachineSensors/Sampling/TopListDemand.h"
#ifdef VORBEL_FAKE_RUNNER
#include "tests/Support/FakeRunnerProcess.h"
#endif

namespace {

using namespace vorbel;

// Idle children that wait on a pipe and end when it closes.
class IdleProcesses {
 public:
  explicit IdleProcesses(int count) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return;
    for (int i = 0; i < count; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::close(pipe[1]);  // the end comes when the benchmark closes its own
        char byte;
        while (::read(pipe[0], &byte, 1) > 0) {
        }
        ::_exit(0);
      }
      if (pid > 0) children_.push_back(pid);
    }
    ::close(pipe[0]);
    release_ = pipe[1];
  }
  ~IdleProcesses() {
    ::close(release_);
    for (const pid_t pid : children_) ::waitpid(pid, nullptr, 0);
  }

 private:
  std::vector<pid_t> children_;
  int release_ = -1;
};

IdleProcesses& idleProcesses() {
  static IdleProcesses processes(2000);
  return processes;
}

double threadMicros() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

std::unique_ptr<RunnerScanner> liveScanner(std::shared_ptr<ProcessListing> processes) {
  return std::make_unique<RunnerScanner>(ProcessFilter::standard(), liveRunnerProcessSystem(std::move(processes)),
                                         [] { return 11434; }, [] { return std::vector<std::int64_t>{}; });
}

// The tick's two walks through the processes: the runner scan, then the process read (the
// top lists hidden, as while no dropdown is open).
void scanTick(benchmark::State& state) {
  idleProcesses();
#ifdef VORBEL_FAKE_RUNNER
  std::unique_ptr<testing::FakeRunnerProcess> ollama;
  if (state.range(0) != 0) ollama = std::make_unique<testing::FakeRunnerProcess>(std::vector<std::string>{});
#else
  if (state.range(0) != 0) state.SkipWithError("the stand-in runner program was not built");
#endif
  auto processes = std::make_shared<ProcessListing>();
  auto scanner = liveScanner(processes);
  auto reader = ProcessReader::make(std::make_shared<TopListDemand>(false), "/", nullptr, processes);
  scanner->scan(true);
  reader->read();  // the first read resolves every identity; later reads are the steady state
  // CPU time of this thread, kernel time included: what the tick costs, whatever else the
  // machine runs.
  double scanning = 0, reading = 0;
  for (auto _ : state) {
    const ProcessListing::Tick tick(*processes);
    const double start = threadMicros();
    benchmark::DoNotOptimize(scanner->scan(true));
    const double scanned = threadMicros();
    benchmark::DoNotOptimize(reader->read());
    scanning += scanned - start;
    reading += threadMicros() - scanned;
  }
  const double ticks = static_cast<double>(state.iterations());
  state.counters["scan_us"] = scanning / ticks;
  state.counters["read_us"] = reading / ticks;
  state.counters["processes"] = static_cast<double>(reader->cachedIdentities());
  state.counters["kept_files"] = static_cast<double>(DescriptorBudget::shared().used());
  state.counters["kept_limit"] = static_cast<double>(DescriptorBudget::shared().limit());
}
BENCHMARK(scanTick)->Name("BM_ScanTick")->ArgName("ollama")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
