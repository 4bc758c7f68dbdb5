// links: machine_sensors
// Feeds arbitrary bytes to the reply head parser of the pinned Ollama connection.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "MachineSensors/Ollama/HttpHead.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view head(reinterpret_cast<const char*>(data), size);
  if (const auto parsed = vorbel::HttpHead::parse(head)) {
    if (parsed->status < 100 || parsed->status > 599) __builtin_trap();
  }
  return 0;
}
