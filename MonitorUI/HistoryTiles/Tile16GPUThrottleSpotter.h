#pragma once
// The GPU's throttle spotter: the throttle chart for the GPU.
#include "MonitorUI/HistoryTiles/Tile09ThrottleChart.h"

namespace vorbel {

struct Tile16GPUThrottleSpotter {
  std::optional<MachineEntry> entry;
  std::shared_ptr<const HistoryStore> history;
  View body() const { return Tile09ThrottleChart{Tile09ThrottlePart::gpu, entry, history}; }
  bool operator==(const Tile16GPUThrottleSpotter&) const = default;
};

}  // namespace vorbel
