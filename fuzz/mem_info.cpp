// links: machine_sensors
// The /proc/meminfo and /proc/pressure/memory parsers on any bytes, with the memory and swap
// figures made from what they found.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "MachineSensors/Sampling/Linux/MemInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const vorbel::MemInfo info = vorbel::parseMemInfo(text);
  (void)vorbel::memoryStats(info, vorbel::parseMemoryPressureLevel(text));
  (void)vorbel::swapStats(info);
  return 0;
}
