// links: machine_sensors
// The /proc/diskstats and /proc/net/dev parsers on any bytes: every name they give must be a
// word of the text, and net/dev names usable as a folder name; the rates between the counters
// and themselves must be computable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "MachineSensors/Sampling/ActivityReaders.h"

namespace {

template <class Counters>
std::map<std::string, Counters> counterMap(const std::vector<vorbel::CounterLine<Counters>>& lines,
                                           std::string_view text) {
  std::map<std::string, Counters> map;
  for (const auto& [name, counters] : lines) {
    if (name.empty() || name.data() < text.data() ||
        name.data() + name.size() > text.data() + text.size()) {
      std::abort();
    }
    if (counters) map[std::string(name)] = *counters;
  }
  return map;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto disks = counterMap(vorbel::parseDiskstats(text), text);
  (void)vorbel::diskActivityBetween(disks, disks, 1.0);

  const auto lines = vorbel::parseNetDev(text);
  for (const auto& line : lines) {
    if (line.name.find('/') != std::string_view::npos || line.name == "." || line.name == "..") {
      std::abort();
    }
  }
  const auto interfaces = counterMap(lines, text);
  (void)vorbel::networkBetween(interfaces, interfaces, 1.0);
  return 0;
}
