#pragma once
// One sentence for the processes AI coding tools left running.
#include <optional>
#include <string>

#include "ZidedezUzar/Snapshot/ProcessStats.h"

namespace vorbel {

// "3 leftover processes from A and B, 1.5 GB"; none without leftovers.
std::optional<std::string> leftoverLine(const ProcessStats& processes);

}  // namespace vorbel
