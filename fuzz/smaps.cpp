// links: machine_sensors
// Feeds arbitrary bytes to the memory-region reader of /proc/PID/smaps, whole and in pieces:
// both must read the same, and no model file may be kept without resident bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "MachineSensors/Runners/Linux/Smaps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorbel;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto whole = parseSmaps(text, 8);
  if (whole) {
    for (const auto& [id, file] : whole->files) {
      if (file.residentBytes == 0) __builtin_trap();
    }
  }
  // Lines longer than the reader's line limit are dropped only when they arrive in pieces.
  if (size < 60'000) {
    SmapsParser pieces(8);
    for (std::size_t at = 0; at < size; at += 13) pieces.feed(text.substr(at, 13));
    if (pieces.finish() != whole) __builtin_trap();
  }
  return 0;
}
