/*
 * Flattens a snapshot into one record of optional readings. Measured doubles pass through
 * StatFormat::sane on the way, while enumerations, the power mode flag and the swap size are taken
 * without it. A missing part leaves its fields empty.
 */
#include "ZidedezUzar/Board/MachineReadings.h"

#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"
#include "ZidedezUzar/Snapshot/Units.h"

namespace vorbel {

MachineReadings MachineReadings::of(const MetricsSnapshot& s) {
  using StatFormat::sane;
  // The member pointer lets one helper serve parts of different types, checking that the part
  // exists before reading from it.
  const auto part = [](const auto& optionalPart, auto member) -> std::optional<double> {
    if (!optionalPart) return std::nullopt;
    return sane((*optionalPart).*member);
  };
  MachineReadings r;
  if (s.cpu) r.cpuLoad = sane(s.cpu->averageLoad());
  r.gpuLoad = part(s.gpu, &GPUStats::load);
  r.cpuClockMHz = sane(s.throttle().cpuClockMHz);
  r.gpuClockMHz = part(s.gpu, &GPUStats::clockMHz);
  r.cpuDieF = part(s.temperatures, &TemperatureStats::cpuDieF);
  r.gpuDieF = part(s.temperatures, &TemperatureStats::gpuDieF);
  r.cpuWatts = part(s.power, &PowerStats::cpuWatts);
  r.gpuWatts = part(s.power, &PowerStats::gpuWatts);
  r.packageWatts = part(s.power, &PowerStats::packageWatts);
  r.thermalPressure = s.thermalPressure;
  r.lowPowerMode = s.lowPowerMode;
  r.memoryPressure = part(s.memory, &MemoryStats::pressure);
  if (s.memory) r.memoryPressureLevel = s.memory->pressureLevel;
  // Converted to double before dividing, so fractions of a GiB are kept: half a GiB gives 0.5.
  if (s.swap) r.swapUsedGiB = static_cast<double>(s.swap->usedBytes) / Units::bytesPerGiB;
  if (s.swapActivity) r.swapWriteBytesPerSecond = sane(s.swapActivity->writeBytesPerSecond);
  return r;
}

}  // namespace vorbel
