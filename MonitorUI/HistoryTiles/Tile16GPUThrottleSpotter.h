#pragma once
// The GPU's throttle spotter: the throttle chart for the GPU.
#include "MonitorUI/HistoryTiles/Tile09ThrottleChart.h"

namespace vorbel {

struct Tile16GPUThrottleSpotter {
  Tile09ThrottleChart chart;
  Tile16GPUThrottleSpotter(const std::optional<MachineEntry>& entry, std::shared_ptr<const HistoryStore> history)
      : chart(Tile09ThrottlePart::gpu, entry, std::move(history)) {}
  View body() const { return chart; }
  bool operator==(const Tile16GPUThrottleSpotter&) const = default;
};

}  // namespace vorbel
