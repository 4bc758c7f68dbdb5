/*
 * Draws thermal pressure, battery time and Low Power Mode from a snapshot and words them for the
 * cells. The hottest temperature is worked out separately, since it also needs the chip's own
 * temperature limits.
 */
#include "ZidedezUzar/Layouts/FloatingPanelPowerReading.h"

#include <utility>

#include "ZidedezUzar/Board/ChipProfile.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"
#include "ZidedezUzar/Snapshot/StatReading.h"

namespace vorbel {

namespace {

std::optional<FloatingPanelPowerReading::TimeLeft> timeLeft(const std::optional<BatteryStats>& battery) {
  using Reading = FloatingPanelPowerReading;
  if (!battery) return std::nullopt;
  // Plugged in is tested first, so an estimate still present while on mains power is not shown.
  // isOnBattery may be unknown, which equals neither true nor false: an estimate is then still
  // used, and without one there is nothing to say.
  if (battery->isOnBattery == false) return Reading::PluggedIn{};
  if (battery->secondsToEmpty) return Reading::Left{*battery->secondsToEmpty};
  if (battery->isOnBattery == true) return Reading::Estimating{};
  return std::nullopt;
}

}  // namespace

FloatingPanelPowerReading::FloatingPanelPowerReading(const MetricsSnapshot& snapshot)
    : thermalPressure(snapshot.thermalPressure),
      timeLeft(vorbel::timeLeft(snapshot.battery)),
      lowPowerMode(snapshot.lowPowerMode) {}

std::string_view FloatingPanelPowerReading::thermalWord(ThermalPressure pressure) {
  switch (pressure) {
    case ThermalPressure::nominal: return "OK";
    case ThermalPressure::moderate: return "Moderate";
    case ThermalPressure::heavy: return "Heavy";
    case ThermalPressure::trapping:
    case ThermalPressure::sleeping: return "Critical";
  }
  // Reached only by a value outside the enumerators.
  return "OK";
}

std::string FloatingPanelPowerReading::thermalText(ThermalPressure pressure) {
  return "Thermal " + std::string(thermalWord(pressure));
}

std::optional<std::string> FloatingPanelPowerReading::timeLeftText(const TimeLeft& timeLeft) {
  if (std::holds_alternative<PluggedIn>(timeLeft)) return "Plugged in";
  if (std::holds_alternative<Estimating>(timeLeft)) return "Estimating";
  return StatFormat::timeLeftText(std::get<Left>(timeLeft).seconds);
}

std::string_view FloatingPanelPowerReading::lowPowerModeText(bool isOn) {
  return isOn ? "Low Power Mode on" : "Low Power Mode off";
}

StatReading FloatingPanelPowerReading::hottestTemperature(const MetricsSnapshot& snapshot,
                                                          const ChipProfile& chip) {
  std::optional<double> cpu;
  std::optional<double> gpu;
  if (snapshot.temperatures) {
    cpu = snapshot.temperatures->cpuDieF;
    gpu = snapshot.temperatures->gpuDieF;
  }
  std::optional<StatReading> hottest;
  for (const StatReading& reading : {StatReading::temperature(cpu, chip.cpuTempF),
                                     StatReading::temperature(gpu, chip.gpuTempF)}) {
    if (!reading.value) continue;
    // Pairs compare by level first, so a cooler die at a higher heat level beats a warmer one at a
    // lower level. A reading without a level ranks as calm.
    const auto rank = [](const StatReading& r) {
      return std::pair(r.level.value_or(HeatLevel::calm), *r.value);
    };
    // Strictly greater keeps the earlier reading on a tie, and the CPU comes first in the list.
    if (!hottest || rank(reading) > rank(*hottest)) hottest = reading;
  }
  return hottest.value_or(StatReading::missing());
}

}  // namespace vorbel
