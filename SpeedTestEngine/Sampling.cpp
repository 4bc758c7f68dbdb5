// The test's clock, the sampler over a data source, the trace collector and the machine facts.
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <time.h>

#include <algorithm>

#include "MachineSensors/Sampling/Linux/KernelFile.h"
#include "MachineSensors/Sampling/Linux/KernelText.h"
#include "MachineSensors/Sampling/ThisMac.h"
#include "SpeedTestEngine/MachineSampler.h"
#include "SpeedTestEngine/SpeedTestClock.h"
#include "SpeedTestEngine/SpeedTestMachine.h"
#include "SpeedTestEngine/TraceCollector.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"

namespace vorbel {

SpeedTestClock SpeedTestClock::live() {
  return {[] {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_RAW, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec);
  }};
}

void SourceSampler::start(Handler handler) {
  Task task([source = source_, handler = std::move(handler)](std::stop_token stop) {
    MachineUpdateStream updates = source->updates();
    while (auto update = updates.next(stop)) {
      if (stop.stop_requested()) return;
      if (update->snapshot) handler(*update->snapshot);
    }
  });
  std::lock_guard lock(mutex_);
  task_ = std::move(task);
}

void SourceSampler::stop() {
  Task task;
  {
    std::lock_guard lock(mutex_);
    task = std::move(task_);
  }
  // Leaving this scope cancels the task and waits for it.
}

void TraceCollector::record(const MetricsSnapshot& snapshot) { record(MachineReadings::of(snapshot)); }

void TraceCollector::record(const MachineReadings& readings) {
  const std::uint64_t elapsed = elapsedMs();
  {
    std::lock_guard lock(openMutex_);
    if (!isOpen_) return;
  }
  std::lock_guard lock(samplesMutex_);
  samples_.push_back({elapsed, readings});
}

std::vector<TraceSample> TraceCollector::finish() {
  {
    std::lock_guard lock(openMutex_);
    isOpen_ = false;
  }
  std::vector<TraceSample> samples;
  {
    std::lock_guard lock(samplesMutex_);
    samples = samples_;
  }
  std::stable_sort(samples.begin(), samples.end(),
                   [](const TraceSample& a, const TraceSample& b) { return a.elapsedMs < b.elapsedMs; });
  return samples;
}

namespace {

// "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64"; the parts that can be read.
std::string osVersionText(const std::filesystem::path& root) {
  std::string pretty;
  if (const auto text = readKernelText(root / "etc/os-release")) {
    std::string_view rest = *text;
    while (!rest.empty()) {
      std::string_view line = KernelText::trimmed(KernelText::nextLine(rest));
      if (!line.starts_with("PRETTY_NAME=")) continue;
      line.remove_prefix(12);
      if (line.size() >= 2 && (line.front() == '"' || line.front() == '\'') && line.back() == line.front()) {
        line = line.substr(1, line.size() - 2);
      }
      pretty = std::string(line);
      break;
    }
  }
  utsname system{};
  const std::string kernel = ::uname(&system) == 0 ? std::string(system.sysname) + " " + system.release : "";
  if (pretty.empty()) return kernel;
  return kernel.empty() ? pretty : pretty + ", " + kernel;
}

}  // namespace

std::optional<double> SpeedTestMachine::gibibytes(std::uint64_t bytes) {
  if (bytes == 0) return std::nullopt;
  return static_cast<double>(bytes) / 1073741824.0;
}

SpeedTestMachine SpeedTestMachine::current(const std::function<bool()>& lowPowerMode, const std::filesystem::path& root) {
  SpeedTestMachine machine;
  machine.chip = ThisMac::chipProfile(root).name;
  struct sysinfo info {};
  if (::sysinfo(&info) == 0) {
    machine.ramGiB = gibibytes(static_cast<std::uint64_t>(info.totalram) * info.mem_unit);
  }
  machine.gpuCores = ThisMac::gpuCoreCount();
  machine.osVersion = osVersionText(root);
  machine.lowPowerMode = lowPowerMode ? lowPowerMode() : false;
  return machine;
}

}  // namespace vorbel
