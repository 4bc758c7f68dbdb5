#pragma once
// Turns two readings of accumulated GPU time into the share of the GPU a set of processes
// used between them (0 to 1).
#include <cstdint>
#include <map>
#include <optional>
#include <set>

namespace vorbel {

struct GPUShareTracker {
  struct Reading {
    std::map<std::int32_t, std::uint64_t> counters;
    std::uint64_t at = 0;  // nanoseconds of the caller's monotonic clock
    bool operator==(const Reading&) const = default;
  };
  std::optional<Reading> previous;
  std::map<std::int32_t, std::uint64_t> latest;  // nanoseconds used in the last interval
  double seconds = 0;

  void record(const std::map<std::int32_t, std::uint64_t>& counters, std::uint64_t at);
  std::optional<double> share(const std::set<std::int32_t>& pids) const;
};

}  // namespace vorbel
