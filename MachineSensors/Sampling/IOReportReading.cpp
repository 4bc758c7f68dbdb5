/*
 * Cuts a decoded reading down to the parts asked for and joins the readings of several sources
 * into one, handling power with GPU, and cluster with core clocks, as two units that are blanked
 * or copied whole.
 */
#include "MachineSensors/Sampling/IOReportReading.h"

namespace vorbel {

IOReportReading IOReportReading::restricted(IOReportParts parts) const {
  IOReportReading reading = *this;
  if (!parts.contains(IOReportParts::powerAndGPU())) {
    reading.power.reset();
    reading.gpu.reset();
  }
  if (!parts.contains(IOReportParts::cpuClocks())) {
    reading.clusterClocks.clear();
    reading.coreClocksMHz.clear();
  }
  return reading;
}

std::optional<IOReportReading> IOReportReading::merged(
    const std::vector<std::pair<IOReportParts, std::optional<IOReportReading>>>& readings) {
  std::optional<IOReportReading> result;
  for (const auto& [parts, reading] : readings) {
    if (!reading) continue;
    if (!result) result.emplace();
    // A reading that covers these parts but holds no power or GPU still replaces an earlier value
    // with none.
    if (parts.contains(IOReportParts::powerAndGPU())) {
      result->power = reading->power;
      result->gpu = reading->gpu;
    }
    if (parts.contains(IOReportParts::cpuClocks())) {
      result->clusterClocks = reading->clusterClocks;
      result->coreClocksMHz = reading->coreClocksMHz;
    }
  }
  return result;
}

}  // namespace vorbel
