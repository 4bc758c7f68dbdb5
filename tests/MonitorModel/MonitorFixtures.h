#pragma once
// Machines, snapshots and instants for the app model tests.
#include <chrono>
#include <optional>
#include <string>

#include "ZidedezUzar/Board/MachineEntry.h"
#include "ZidedezUzar/Board/MachineInfo.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"

namespace vorbel::testing {

// Second `t` of a test on the wall clock (2024-11-14 22:13:20 UTC) and the continuous clock.
inline WallTime wallAt(double t) {
  return WallTime(std::chrono::milliseconds(1'731'622'400'000 + static_cast<std::int64_t>(t * 1000)));
}
inline Instant instantAt(double t) {
  return Instant(std::chrono::milliseconds(1'000'000 + static_cast<std::int64_t>(t * 1000)));
}

// A machine named "Studio" whose CPU is warm from 180 °F and hot from 200 °F, its GPU 170 and 190.
inline MachineInfo studio(MachineID id = MachineID::thisMac()) {
  ChipProfile chip = ChipProfile::unknown();
  chip.name = "M4 Pro";
  chip.cpuTempF = {180, 200};
  chip.gpuTempF = {170, 190};
  return {std::move(id), "Studio", "Mac Studio \u00B7 M4 Pro", chip};
}

inline MetricsSnapshot snapshotAt(double t, MachineID id = MachineID::thisMac()) {
  MetricsSnapshot snapshot;
  snapshot.timestamp = wallAt(t);
  snapshot.machineID = std::move(id);
  return snapshot;
}

inline MachineEntry liveEntry(const MachineInfo& info, MetricsSnapshot snapshot, double t) {
  return {info, MachineStatus::live, std::move(snapshot), instantAt(t)};
}

inline MemoryStats memoryAt(std::optional<MemoryPressureLevel> level,
                            std::optional<double> pressure = std::nullopt) {
  MemoryStats memory;
  memory.pressureLevel = level;
  memory.pressure = pressure;
  memory.totalBytes = 64'000'000'000;
  memory.usedBytes = 59'000'000'000;
  return memory;
}

// A model held wholly in GPU memory.
inline OllamaModel model(std::string name, std::uint64_t sizeBytes) {
  OllamaModel loaded;
  loaded.name = std::move(name);
  loaded.sizeBytes = sizeBytes;
  loaded.vramBytes = sizeBytes;
  return loaded;
}

inline RunnerState runner(RunnerKind kind, RunnerStatus status,
                          std::vector<OllamaModel> models = {}) {
  RunnerState state;
  state.kind = kind;
  state.status = status;
  state.models = std::move(models);
  return state;
}

}  // namespace vorbel::testing
