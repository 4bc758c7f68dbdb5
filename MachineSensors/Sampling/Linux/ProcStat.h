#pragma once
// Per-CPU time counters from /proc/stat.
#include <optional>
#include <string_view>
#include <vector>

#include "MachineSensors/Sampling/CPUTicks.h"

namespace vorbel {

// One entry per "cpuN" line, in file order. Interrupt and soft-interrupt time count as system
// time; I/O wait (idle, but it may go backwards) and stolen time (busy) are kept apart. Guest
// time is already part of user and nice time. None when a CPU line is malformed.
std::optional<std::vector<CPUTicks>> parseProcStatTicks(std::string_view text);

}  // namespace vorbel
