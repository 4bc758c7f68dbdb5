/*
 * Subtracts two samples of cumulative counters channel by channel. Each channel of the newer
 * sample is matched by group, subgroup and name, and its value and state residencies become the
 * change since the older one: 500 then 740 gives 240. Channels that exist only in the older sample
 * do not appear in the result.
 */
#include "MachineSensors/Sampling/IOReportChannelSource.h"

#include <algorithm>

namespace vorbel {
namespace {

bool sameChannel(const IOReportChannel& a, const IOReportChannel& b) {
  return a.group == b.group && a.subgroup == b.subgroup && a.name == b.name;
}

bool sameStates(const IOReportChannel& a, const IOReportChannel& b) {
  return std::equal(a.states.begin(), a.states.end(), b.states.begin(), b.states.end(),
                    [](const IOReportState& x, const IOReportState& y) { return x.name == y.name; });
}

}  // namespace

IOReportSample ioReportDelta(const IOReportSample& previous, const IOReportSample& current) {
  IOReportSample delta;
  for (std::size_t i = 0; i < current.size(); ++i) {
    const IOReportChannel& now = current[i];
    // Channels usually keep their place; look further only when they do not.
    const IOReportChannel* before = i < previous.size() && sameChannel(previous[i], now)
                                        ? &previous[i]
                                        : nullptr;
    if (!before) {
      const auto found = std::find_if(previous.begin(), previous.end(),
                                      [&](const IOReportChannel& c) { return sameChannel(c, now); });
      if (found == previous.end()) continue;
      before = &*found;
    }
    // Residencies are subtracted by position, so the state names must agree in number and order;
    // otherwise ticks of different states would be mixed.
    if (!sameStates(*before, now)) continue;
    IOReportChannel change = now;
    change.value = now.value - before->value;
    for (std::size_t s = 0; s < change.states.size(); ++s) {
      change.states[s].residency = now.states[s].residency - before->states[s].residency;
    }
    delta.push_back(std::move(change));
  }
  return delta;
}

}  // namespace vorbel
