#pragma once
// One decoded IOReport interval: component power, GPU load and clocks, and CPU clocks.
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "ZidedezUzar/Snapshot/ClusterClock.h"
#include "ZidedezUzar/Snapshot/GPUStats.h"
#include "ZidedezUzar/History/IOReportParts.h"
#include "ZidedezUzar/Snapshot/PowerStats.h"

namespace vorbel {

struct IOReportReading {
  std::optional<PowerStats> power;
  std::optional<GPUStats> gpu;  // load and clocks; the memory fields stay absent here
  std::vector<ClusterClock> clusterClocks;
  std::map<std::int64_t, double> coreClocksMHz;  // by logical CPU number

  // The reading with the parts not in `parts` blanked.
  IOReportReading restricted(IOReportParts parts) const;
  // The readings of several sources put together; a later source's parts override an
  // earlier one's. None when no reading is present.
  static std::optional<IOReportReading> merged(
      const std::vector<std::pair<IOReportParts, std::optional<IOReportReading>>>& readings);

  bool operator==(const IOReportReading&) const = default;
};

}  // namespace vorbel
