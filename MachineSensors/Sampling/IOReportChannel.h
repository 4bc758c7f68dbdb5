#pragma once
// One channel of an IOReport sample or of the difference of two samples: a simple channel
// carries an integer value, a state channel the time spent in each of its states.
#include <cstdint>
#include <string>
#include <vector>

namespace vorbel {

struct IOReportState {
  std::string name;
  std::int64_t residency = 0;  // ticks spent in the state
  bool operator==(const IOReportState&) const = default;
};

struct IOReportChannel {
  std::string group;
  std::string subgroup;
  std::string name;
  std::string unit;  // "mJ", "uJ", "nJ" for energies
  std::int64_t value = 0;  // 0 for state channels
  std::vector<IOReportState> states;  // empty for simple channels
  bool operator==(const IOReportChannel&) const = default;
};

using IOReportSample = std::vector<IOReportChannel>;

}  // namespace vorbel
