// links: machine_sensors
// The parsers of a process's /proc files on any bytes: the whole input as a status file, an
// smaps_rollup file and a cgroup file (with the app ids its unit names), split at NUL bytes into
// the texts of stat, statm and io; and as the desktop entry of the process's app.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "MachineSensors/Sampling/AppInfo.h"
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
  // A candidate becomes a file name in the entry folders.
  if (const auto unit = vorbel::cgroupUnit(rest)) {
    for (const std::string& id : vorbel::appIDCandidates(*unit)) {
      if (!vorbel::isDesktopEntryID(id)) std::abort();
    }
  }
  if (const auto app = vorbel::AppInfo::parse(rest, "org.example.App"); app && app->name.empty()) std::abort();
  const std::string_view stat = nextPart(rest);
  const std::string_view statm = nextPart(rest);
  (void)vorbel::parseProcessCounters(stat, statm, rest);
  (void)vorbel::parseStartTime(stat);
  return 0;
}
