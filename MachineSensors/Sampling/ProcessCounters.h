#pragma once
#include <cstdint>

namespace vorbel {

// The cumulative counters of one process.
struct ProcessCounters {
  std::uint64_t cpuNanoseconds = 0;  // user plus system time
  std::uint64_t physFootprint = 0;   // bytes of memory the process alone holds
  std::uint64_t diskReadBytes = 0;
  std::uint64_t diskWriteBytes = 0;
  std::uint64_t startTime = 0;  // clock ticks after boot
  std::int32_t parent = 0;      // the parent pid, which changes when the parent ends

  bool operator==(const ProcessCounters&) const = default;
};

}  // namespace vorbel
