#pragma once

namespace vorbel {

// Disk traffic in bytes per second since the previous reading.
struct DiskActivity {
  double readBytesPerSecond = 0;
  double writeBytesPerSecond = 0;

  bool operator==(const DiskActivity&) const = default;
};

}  // namespace vorbel
