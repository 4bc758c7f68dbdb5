#pragma once
// The line above a chart's plot: what it measures, with its symbol, and its time window.
#include "ZidedezUzar/Board/MachineInfo.h"

#include <string>

namespace vorbel {

struct ChartHeader {
  // The Mac symbol of a machine's model line ("Mac mini", "Mac Studio"...); a laptop otherwise.
  static std::string machineSymbol(const MachineInfo& model);
};

}  // namespace vorbel
