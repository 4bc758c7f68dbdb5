/*
 * Turns cumulative per-process GPU times in nanoseconds into a share of the time between the last
 * two record() calls, which share() sums over a set of pids.
 */
#include "MachineSensors/Sampling/GPUShareTracker.h"

#include <algorithm>

namespace vorbel {

void GPUShareTracker::record(const std::map<std::int32_t, std::uint64_t>& counters,
                             std::uint64_t at) {
  latest.clear();
  seconds = 0;
  if (previous && at > previous->at) {
    seconds = static_cast<double>(at - previous->at) / 1e9;
    for (const auto& [pid, now] : counters) {
      const auto before = previous->counters.find(pid);
      // A new pid has no share until the next record().
      if (before == previous->counters.end()) continue;
      latest[pid] = now >= before->second ? now - before->second : 0;
    }
  }
  previous = Reading{counters, at};
}

std::optional<double> GPUShareTracker::share(const std::set<std::int32_t>& pids) const {
  if (!(seconds > 0)) return std::nullopt;
  bool any = false;
  double used = 0;
  for (std::int32_t pid : pids) {
    const auto found = latest.find(pid);
    if (found == latest.end()) continue;
    any = true;
    used += static_cast<double>(found->second);
  }
  if (!any) return std::nullopt;
  // 500,000,000 ns used within 2 seconds gives 0.25; overlapping work is capped at 1.
  return std::min(1.0, used / 1e9 / seconds);
}

}  // namespace vorbel
