// links: machine_sensors
// The parsers of a process's /proc files on any bytes: the whole input as a status file and as
// an smaps_rollup file, and split at NUL bytes into the texts of stat, statm and io.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "MachineSensors/Sampling/ProcessFilter.h"
#include "MachineSensors/Sampling/ProcessSystem.h"

namespace {

std::string_view nextPart(std::string_view& rest) {
  const std::size_t end = rest.find('\0');
  const std::string_view part = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  (void)vorbel::parseProcessOwner(rest);
  (void)vorbel::parseProportionalFootprint(rest);
  const std::string_view stat = nextPart(rest);
  const std::string_view statm = nextPart(rest);
  (void)vorbel::parseProcessCounters(stat, statm, rest);
  (void)vorbel::parseStartTime(stat);
  return 0;
}
