/*
 * Judges a machine's overall heat and names the cause. The snapshot's values are handed to the
 * chip, which takes the hotter die against its own thresholds, then the hotter of memory and
 * thermal pressure, and lets the pressure win only if it is strictly hotter. machineHeat runs the
 * same path and drops the cause.
 */
#include "ZidedezUzar/Board/MachineHeatReading.h"

#include <algorithm>

#include "ZidedezUzar/Board/ChipProfile.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"

namespace vorbel {

namespace {

// A temperature that StatFormat::sane rejects counts as missing, not as calm, so it cannot hide
// the other die's reading.
std::optional<HeatLevel> dieLevel(std::optional<double> temperatureF, const HeatThresholds& at) {
  const auto usable = StatFormat::sane(temperatureF);
  if (!usable) return std::nullopt;
  return at.level(*usable);
}

constexpr HeatLevel memoryHeat(MemoryPressureLevel level) {
  switch (level) {
    case MemoryPressureLevel::normal: return HeatLevel::calm;
    case MemoryPressureLevel::warn: return HeatLevel::warm;
    case MemoryPressureLevel::critical: return HeatLevel::hot;
  }
  // Reached only by a value outside the named cases.
  return HeatLevel::calm;
}

// The hotter of the two pressure readings; thermal pressure wins a tie.
std::optional<MachineHeatReading> pressureReading(std::optional<MemoryPressureLevel> memory,
                                                  std::optional<ThermalPressure> thermal) {
  std::optional<MachineHeatReading> reading;
  if (thermal) reading = MachineHeatReading{heatLevel(*thermal), StatusCause::thermalPressure};
  // Strictly greater keeps thermal pressure on a tie: with both warm the cause stays thermal,
  // while warm thermal and critical memory give hot with memory as the cause.
  if (memory && (!reading || memoryHeat(*memory) > reading->level)) {
    reading = MachineHeatReading{memoryHeat(*memory), StatusCause::memory};
  }
  return reading;
}

}  // namespace

std::optional<HeatLevel> ChipProfile::temperatureHeat(std::optional<double> cpuDieF,
                                                      std::optional<double> gpuDieF) const {
  const auto cpu = dieLevel(cpuDieF, cpuTempF);
  const auto gpu = dieLevel(gpuDieF, gpuTempF);
  // The enumeration's order runs from calm to hot, so the maximum is the hotter die.
  if (cpu && gpu) return std::max(*cpu, *gpu);
  return cpu ? cpu : gpu;
}

std::optional<MachineHeatReading> ChipProfile::machineHeatReading(
    std::optional<double> cpuDieF, std::optional<double> gpuDieF,
    std::optional<MemoryPressureLevel> memoryPressure,
    std::optional<ThermalPressure> thermalPressure) const {
  const auto temperature = temperatureHeat(cpuDieF, gpuDieF);
  const auto pressure = pressureReading(memoryPressure, thermalPressure);
  if (!temperature) {
    // Without a temperature, calm pressure is not enough to call the machine calm; the result is
    // none. Only warm or hot pressure stands alone.
    if (pressure && pressure->level != HeatLevel::calm) return pressure;
    return std::nullopt;
  }
  // On a tie the temperature is named: warm dies with warm pressure report temperature, and warm
  // dies with hot pressure report the pressure's cause.
  if (pressure && pressure->level > *temperature) return pressure;
  return MachineHeatReading{*temperature, StatusCause::temperature};
}

std::optional<MachineHeatReading> machineHeatReading(const MetricsSnapshot& snapshot,
                                                     const ChipProfile& chip) {
  const auto& temperatures = snapshot.temperatures;
  // A missing group of readings is passed on as missing values, so the chip's rules for absent
  // readings apply.
  return chip.machineHeatReading(
      temperatures ? temperatures->cpuDieF : std::nullopt,
      temperatures ? temperatures->gpuDieF : std::nullopt,
      snapshot.memory ? snapshot.memory->pressureLevel : std::nullopt, snapshot.thermalPressure);
}

std::optional<HeatLevel> machineHeat(const MetricsSnapshot& snapshot, const ChipProfile& chip) {
  const auto reading = machineHeatReading(snapshot, chip);
  if (!reading) return std::nullopt;
  return reading->level;
}

}  // namespace vorbel
