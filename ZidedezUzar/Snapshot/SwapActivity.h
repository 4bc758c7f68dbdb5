#pragma once

namespace vorbel {

// Bytes written out to swap per second since the previous reading.
struct SwapActivity {
  double writeBytesPerSecond = 0;

  bool operator==(const SwapActivity&) const = default;
};

}  // namespace vorbel
