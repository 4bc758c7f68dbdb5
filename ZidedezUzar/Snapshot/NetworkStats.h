#pragma once

namespace vorbel {

// Network traffic in bytes per second since the previous reading.
struct NetworkStats {
  double bytesInPerSecond = 0;
  double bytesOutPerSecond = 0;

  bool operator==(const NetworkStats&) const = default;
};

}  // namespace vorbel
