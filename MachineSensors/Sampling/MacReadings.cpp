/*
 * Assembles one snapshot from the raw readings of a tick. Most parts are copied as they are, but
 * the CPU and GPU parts each merge two sources: IOReport adds clocks and load to what the memory
 * readers found. Whatever a reader could not deliver stays absent in the snapshot instead of
 * becoming zero.
 */
#include "MachineSensors/Sampling/MacReadings.h"

#include <set>

namespace vorbel {
namespace {

// Without any core there is no CPU part, even if IOReport has clocks. Clocks are matched by core
// index, not by position: with clocks for cores 0 and 2, core 1 keeps the clock value it came
// with.
std::optional<CPUStats> cpuPart(const std::optional<CPUMemoryReading>& cpuMemory,
                                const std::optional<IOReportReading>& ioReport) {
  if (!cpuMemory || cpuMemory->cores.empty()) return std::nullopt;
  std::vector<CoreStats> cores = cpuMemory->cores;
  if (ioReport && !ioReport->coreClocksMHz.empty()) {
    for (CoreStats& core : cores) {
      const auto clock = ioReport->coreClocksMHz.find(core.index);
      if (clock != ioReport->coreClocksMHz.end()) core.clockMHz = clock->second;
    }
  }
  // Without IOReport the cluster list is empty and the cores go in unchanged.
  return CPUStats::fromClusterClocks(std::move(cores),
                                     ioReport ? ioReport->clusterClocks : std::vector<ClusterClock>{});
}

// Either source is enough. With IOReport alone its GPU stats pass through whole; with memory alone
// load and clocks keep their defaults; with both, only the load and the two clocks are taken from
// IOReport.
std::optional<GPUStats> gpuPart(const std::optional<GPUMemoryReading>& gpuMemory,
                                const std::optional<IOReportReading>& ioReport) {
  const std::optional<GPUStats> fromIOReport = ioReport ? ioReport->gpu : std::nullopt;
  if (!gpuMemory) return fromIOReport;
  GPUStats gpu;
  if (fromIOReport) {
    gpu.load = fromIOReport->load;
    gpu.clockMHz = fromIOReport->clockMHz;
    gpu.maxClockMHz = fromIOReport->maxClockMHz;
  }
  gpu.memoryUsedBytes = gpuMemory->usedBytes;
  gpu.memoryLimitBytes = gpuMemory->limitBytes;
  return gpu;
}

// The kinds of runner found this tick, each once in the kinds' own order; absent without any.
std::optional<std::vector<RunnerKind>> kindsOf(const std::optional<std::vector<RunnerState>>& runners) {
  if (!runners || runners->empty()) return std::nullopt;
  // The set both sorts and drops repeats: three runners of two kinds give two entries.
  std::set<RunnerKind> kinds;
  for (const RunnerState& runner : *runners) kinds.insert(runner.kind);
  return std::vector<RunnerKind>(kinds.begin(), kinds.end());
}

// True when held, else absent: a snapshot never says "not held" explicitly.
std::optional<bool> heldFlag(IOReportParts held, IOReportParts part) {
  if (held.contains(part)) return true;
  return std::nullopt;
}

}  // namespace

MetricsSnapshot MacReadings::snapshot(WallTime at, const MachineID& machineID) const {
  MetricsSnapshot snapshot;
  snapshot.timestamp = at;
  snapshot.machineID = machineID;
  snapshot.cpu = cpuPart(cpuMemory, ioReport);
  snapshot.temperatures = temperatures;
  snapshot.fans = fans;
  // Power may still be absent here, as a reading can exist without it.
  if (ioReport) snapshot.power = ioReport->power;
  snapshot.gpu = gpuPart(gpuMemory, ioReport);
  if (cpuMemory) {
    snapshot.memory = cpuMemory->memory;
    snapshot.swap = cpuMemory->swap;
  }
  snapshot.network = network;
  snapshot.disk = disk;
  snapshot.processes = processes;
  snapshot.ollama = ollama;
  // The reason is passed on only when there are no stats, so a snapshot does not carry both.
  if (!ollama) snapshot.ollamaAbsence = ollamaAbsence;
  snapshot.runners = runners;
  snapshot.runnersSeen = kindsOf(runners);
  snapshot.thermalState = thermalState;
  snapshot.thermalPressure = thermalPressure;
  snapshot.swapActivity = swapActivity;
  snapshot.diskActivity = diskActivity;
  snapshot.battery = battery;
  snapshot.lowPowerMode = lowPowerMode;
  snapshot.powerAndGPUHeld = heldFlag(ioReportHeld, IOReportParts::powerAndGPU());
  snapshot.cpuClocksHeld = heldFlag(ioReportHeld, IOReportParts::cpuClocks());
  return snapshot;
}

}  // namespace vorbel
