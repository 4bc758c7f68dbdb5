// links: machine_sensors
// The /proc/stat CPU line parser on any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "MachineSensors/Sampling/Linux/ProcStat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)vorbel::parseProcStatTicks(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
