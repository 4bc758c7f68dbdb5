#pragma once
// A chip's constants for judging its readings: heat thresholds, power limits, core counts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZidedezUzar/Snapshot/ClockSlowdown.h"
#include "ZidedezUzar/Snapshot/CoreType.h"
#include "ZidedezUzar/Board/HeatThresholds.h"
#include "ZidedezUzar/Board/MachineHeatReading.h"
#include "ZidedezUzar/Snapshot/MemoryPressureLevel.h"
#include "ZidedezUzar/Snapshot/ThermalPressure.h"
#include "ZidedezUzar/Snapshot/ThermalState.h"

namespace vorbel {

struct ChipProfile {
  // A clock counts as lowered only this far below full speed, and only while this busy.
  static constexpr double throttleMarginMHz = 200;
  static constexpr double busyLoad = 0.5;

  std::string name;
  HeatThresholds cpuTempF;
  HeatThresholds gpuTempF;
  std::optional<double> cpuPackageLimitWatts;
  std::optional<double> gpuLimitWatts;
  std::optional<std::int64_t> superCores;
  std::optional<std::int64_t> performanceCores;
  std::optional<std::int64_t> efficiencyCores;
  std::optional<std::int64_t> totalCores;
  std::optional<double> superFullSpeedMHz;
  std::optional<std::uint64_t> gpuWorkingSetBytes;

  // Why a busy clock runs below full speed, or none when it does not.
  static std::optional<ClockSlowdown> slowdown(std::optional<double> load,
                                               std::optional<double> clockMHz,
                                               std::optional<double> fullSpeedMHz,
                                               std::optional<ThermalPressure> thermalPressure,
                                               std::optional<ThermalState> thermalState,
                                               std::optional<bool> lowPowerMode);

  // One performance level of the processor as the system reports it.
  struct PerfLevel {
    std::string name;  // "Super", "Performance", "Efficiency", or anything else
    std::int64_t cores = 0;
  };

  // The fallback for a chip the table does not list, and the table (built once).
  static const ChipProfile& unknown();
  static const std::vector<ChipProfile>& m1ToM4();
  static const ChipProfile& m5Pro();
  static const ChipProfile& m6();
  static const std::vector<ChipProfile>& known();  // m5Pro, m6, then m1ToM4

  // The profile of a chip as the system reports it: the table row with exactly this name (or
  // the fallback) for thresholds and limits, the reported name, and core counts taken only
  // from the reported levels.
  static ChipProfile matching(std::string_view name, const std::vector<PerfLevel>& levels,
                              std::optional<std::int64_t> totalCores);

  // The classes whose count is present (a count of 0 included), super first.
  std::vector<CoreType> coreClasses() const;
  bool hasCoreClasses() const { return !coreClasses().empty(); }
  // The count of a class; for `general`, the total when the profile has no classes.
  std::optional<std::int64_t> coreCount(CoreType type) const;

  // The higher level of the usable die temperatures under the chip's thresholds; none when
  // neither is usable.
  std::optional<HeatLevel> temperatureHeat(std::optional<double> cpuDieF,
                                           std::optional<double> gpuDieF) const;
  // The machine's overall heat: the temperature's, unless a pressure reading is strictly
  // hotter; without temperatures, a warm or hot pressure reading (thermal pressure wins ties).
  std::optional<MachineHeatReading> machineHeatReading(
      std::optional<double> cpuDieF, std::optional<double> gpuDieF,
      std::optional<MemoryPressureLevel> memoryPressure,
      std::optional<ThermalPressure> thermalPressure) const;

  bool operator==(const ChipProfile&) const = default;
};

}  // namespace vorbel
