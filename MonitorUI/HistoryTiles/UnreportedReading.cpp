#include "MonitorUI/HistoryTiles/UnreportedReading.h"

#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Text.h"

#include <limits>

namespace vorbel {

namespace {

bool gives(UnreportedReading reading, const MetricsSnapshot& s) {
  switch (reading) {
    case UnreportedReading::gpuUse: return s.gpu && s.gpu->load;
    case UnreportedReading::chipPower: return s.power && s.power->packageWatts;
    case UnreportedReading::cpuTemperature: return s.temperatures && s.temperatures->cpuDieF;
  }
  return true;
}

}  // namespace

bool isUnreported(UnreportedReading reading, const MachineEntry& entry) {
  if (!entry.snapshot) return false;
  const MetricsSnapshot& s = *entry.snapshot;
  const bool settled = s.processes && !s.processes->topByCPU.empty();
  return settled && !gives(reading, s);
}

bool isUnreported(UnreportedReading reading, const std::optional<MachineEntry>& entry) {
  return entry && isUnreported(reading, *entry);
}

std::string unreportedText(UnreportedReading reading) {
  switch (reading) {
    case UnreportedReading::gpuUse: return "GPU use is not reported on this computer";
    case UnreportedReading::chipPower: return "Chip power is not reported on this computer";
    case UnreportedReading::cpuTemperature: return "CPU temperature is not reported on this computer";
  }
  return {};
}

View unreportedNote(UnreportedReading reading, double height, const EnvironmentValues& environment) {
  const DetailChartSize size = environment.get<DetailChartSizeKey>();
  return Text(unreportedText(reading))
      .font(Font::system(size.text(13), FontWeight::medium))
      .foregroundColor(Theme::colors(environment).off)
      .multilineTextAlignment(TextAlignment::center)
      .frame(FlexibleFrame{.maxWidth = std::numeric_limits<double>::infinity(),
                           .minHeight = height,
                           .idealHeight = height,
                           .maxHeight = height});
}

}  // namespace vorbel
