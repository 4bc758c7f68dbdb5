// links: machine_sensors
// The DRM fdinfo parser on any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "MachineSensors/Sampling/Linux/DRMFdinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (const auto client =
          vorbel::parseDRMFdinfo(std::string_view(reinterpret_cast<const char*>(data), size))) {
    (void)client->identity();
  }
  return 0;
}
