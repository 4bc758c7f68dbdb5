/*
 * Turns the change between two IOReport samples into watts, clocks and GPU load. decode() first
 * derives each core's residency, then merges cores into cluster clocks and adds the results of
 * power() and gpu(). residency() is the common base: it pairs a channel's non-idle states with a
 * table of clocks, for CPU cores and the GPU alike. Nothing is kept between calls, and an unknown
 * figure is returned as an empty optional. gpuMemoryUsedBytes() stands apart from decode() and
 * needs a raw sample, because its value is a level and not a growing counter.
 */
#include "MachineSensors/Sampling/IOReportDecoder.h"

#include <algorithm>
#include <functional>

namespace vorbel::IOReportDecoder {
namespace {

constexpr std::string_view cpuStats = "CPU Stats";
constexpr std::string_view corePerformanceStates = "CPU Core Performance States";
constexpr std::string_view energyModel = "Energy Model";

using Pick = std::function<bool(const IOReportChannel&)>;

// The pointers lead into `channels`, which must outlive the result.
std::vector<const IOReportChannel*> select(const std::vector<IOReportChannel>& channels,
                                           const Pick& pick) {
  std::vector<const IOReportChannel*> picked;
  for (const IOReportChannel& channel : channels) {
    if (pick(channel)) picked.push_back(&channel);
  }
  return picked;
}

std::optional<double> largest(const std::vector<double>& values) {
  if (values.empty()) return std::nullopt;
  return *std::max_element(values.begin(), values.end());
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

const std::set<std::string, std::less<>>& idleStateNames() {
  static const std::set<std::string, std::less<>> names{"IDLE", "DOWN", "OFF"};
  return names;
}

std::vector<IOReportChannel> channels(const IOReportSample& sample,
                                      const std::optional<std::string>& group) {
  std::vector<IOReportChannel> result;
  for (const IOReportChannel& channel : sample) {
    if (group && channel.group != *group) continue;
    result.push_back(channel);
  }
  return result;
}

// Matches the states from the first non-idle one on with the table, entry by entry. IDLE 50, P1 30
// and P2 20 ticks with a table of 1000 and 2000 MHz give 50 active ticks, 70000 weighted and a
// clock of 1400 MHz.
std::optional<Residency> residency(const std::vector<IOReportState>& states,
                                   const std::vector<double>& tableMHz) {
  const std::size_t n = tableMHz.size();
  if (n == 0 || states.empty()) return std::nullopt;
  const auto& idle = idleStateNames();
  const auto first = std::find_if(states.begin(), states.end(), [&](const IOReportState& s) {
    return !idle.contains(s.name);
  });
  if (first == states.end()) return std::nullopt;
  const auto i = static_cast<std::size_t>(first - states.begin());
  // With fewer states than table entries the loop below would read past the end, so there is no
  // result. i is below size() here, so the subtraction cannot wrap.
  if (states.size() - i < n) return std::nullopt;
  double idleTicks = 0, active = 0, weighted = 0;
  for (const IOReportState& state : states) {
    if (idle.contains(state.name)) idleTicks += static_cast<double>(state.residency);
  }
  for (std::size_t k = 0; k < n; ++k) {
    const auto ticks = static_cast<double>(states[i + k].residency);
    active += ticks;
    weighted += ticks * tableMHz[k];
  }
  if (!(idleTicks + active > 0)) return std::nullopt;
  Residency result{active, weighted, idleTicks, std::nullopt};
  // A channel that was idle throughout has a residency but no clock.
  if (active > 0) result.clockMHz = weighted / active;
  return result;
}

// The last digit is the core and the digits before it the cluster, which is 0 when there are none:
// "PCPU13" is letter P, cluster 1, core 3, and "ECPU2" is letter E, cluster 0, core 2.
std::optional<CoreChannelName> parseCoreChannelName(std::string_view name) {
  if (name.size() <= 4 || name.substr(1, 3) != "CPU") return std::nullopt;
  const std::string_view digits = name.substr(4);
  if (!std::all_of(digits.begin(), digits.end(), isDigit)) return std::nullopt;
  CoreChannelName parsed{std::string(name.substr(0, 1)), 0, digits.back() - '0'};
  const std::string_view clusterDigits = digits.substr(0, digits.size() - 1);
  // Eighteen decimal digits always fit in 64 bits, so the loop below cannot overflow.
  if (!clusterDigits.empty() && clusterDigits.size() <= 18) {
    std::int64_t cluster = 0;
    for (char c : clusterDigits) cluster = cluster * 10 + (c - '0');
    parsed.cluster = cluster;
  }
  return parsed;
}

std::map<std::int64_t, Residency> coreResidencies(const std::vector<IOReportChannel>& channels,
                                                  const std::vector<CPUCluster>& clusters) {
  std::map<std::int64_t, Residency> result;
  for (const IOReportChannel& channel : channels) {
    if (channel.group != cpuStats || channel.subgroup != corePerformanceStates) continue;
    const auto parsed = parseCoreChannelName(channel.name);
    if (!parsed) continue;
    const auto named = std::find_if(clusters.begin(), clusters.end(), [&](const CPUCluster& c) {
      return c.clusterType == parsed->letter && c.ordinal == parsed->cluster;
    });
    if (named == clusters.end()) continue;
    const auto entry = named->logicalCPUByCoreID.find(parsed->core);
    if (entry == named->logicalCPUByCoreID.end()) continue;
    const std::int64_t cpu = entry->second;
    // The clock table is that of the first cluster listing this CPU. `named` lists it, so the
    // search always finds one and `owner` can be dereferenced unchecked.
    const auto owner = std::find_if(clusters.begin(), clusters.end(), [&](const CPUCluster& c) {
      return std::any_of(c.logicalCPUByCoreID.begin(), c.logicalCPUByCoreID.end(),
                         [&](const auto& core) { return core.second == cpu; });
    });
    // CPUs without a usable residency are left out; a missing key means unknown, not idle.
    if (const auto found = residency(channel.states, owner->tableMHz)) result[cpu] = *found;
  }
  return result;
}

// Averages by active ticks, so idle cores do not pull the clock down: 100 ticks at 2000 MHz and
// 300 at 1000 MHz give 1250 MHz.
std::optional<double> clusterClockMHz(const CPUCluster& cluster,
                                      const std::map<std::int64_t, Residency>& coreResidencies) {
  bool any = false;
  double active = 0, weighted = 0;
  for (const auto& [core, cpu] : cluster.logicalCPUByCoreID) {
    const auto found = coreResidencies.find(cpu);
    if (found == coreResidencies.end()) continue;
    any = true;
    active += found->second.activeTicks;
    weighted += found->second.weightedMHzTicks;
  }
  if (!any || !(active > 0)) return std::nullopt;
  return weighted / active;
}

// Energy over time: 4500 mJ in 1.5 seconds is 4.5 J, so 3 W. One negative value or unknown unit
// voids the whole sum, since a partial total would mislead.
std::optional<double> watts(const std::vector<const IOReportChannel*>& channels, double elapsed) {
  if (channels.empty() || !(elapsed > 0)) return std::nullopt;
  double joules = 0;
  for (const IOReportChannel* channel : channels) {
    if (channel->value < 0) return std::nullopt;
    double divisor = 0;
    if (channel->unit == "mJ") divisor = 1e3;
    else if (channel->unit == "uJ") divisor = 1e6;
    else if (channel->unit == "nJ") divisor = 1e9;
    else return std::nullopt;
    joules += static_cast<double>(channel->value) / divisor;
  }
  return joules / elapsed;
}

std::optional<double> wattsIfAnyNonZero(const std::vector<const IOReportChannel*>& channels,
                                        double elapsed) {
  const bool anyNonZero = std::any_of(channels.begin(), channels.end(),
                                      [](const IOReportChannel* c) { return c->value != 0; });
  // All-zero counters count as no reading, so the caller sees none instead of 0 W.
  if (!anyNonZero) return std::nullopt;
  return watts(channels, elapsed);
}

std::optional<PowerStats> power(const std::vector<IOReportChannel>& channels, bool pmgrEnergyFrozen,
                                double elapsed) {
  const auto clpc = [&](std::string_view name) {
    return select(channels, [&](const IOReportChannel& c) {
      return c.group == "CLPC" && c.subgroup == "Energy Counters" && c.name == name;
    });
  };
  // `core` marks the picks that the frozen flag switches off; the GPU pick passes false and stays
  // in use.
  const auto energyModelWhere = [&](bool core, const Pick& pick) {
    if (core && pmgrEnergyFrozen) return std::vector<const IOReportChannel*>();
    return select(channels,
                  [&](const IOReportChannel& c) { return c.group == energyModel && pick(c); });
  };
  PowerStats stats;
  // For CPU, GPU and ANE the CLPC counters come first; Energy Model channels are used only when
  // CLPC gives no figure.
  stats.cpuWatts = watts(clpc("CPU Energy"), elapsed);
  if (!stats.cpuWatts) {
    stats.cpuWatts = wattsIfAnyNonZero(
        energyModelWhere(true, [](const auto& c) { return c.name.ends_with("CPU Energy"); }),
        elapsed);
  }
  stats.gpuWatts = watts(clpc("GPU Energy"), elapsed);
  if (!stats.gpuWatts) {
    stats.gpuWatts = watts(
        energyModelWhere(false, [](const auto& c) { return c.name == "GPU Energy"; }), elapsed);
  }
  stats.aneWatts = watts(clpc("ANE"), elapsed);
  if (!stats.aneWatts) {
    stats.aneWatts = watts(
        energyModelWhere(true, [](const auto& c) { return c.name.starts_with("ANE"); }), elapsed);
  }
  stats.dramWatts = wattsIfAnyNonZero(
      energyModelWhere(true, [](const auto& c) { return c.name.starts_with("DRAM"); }), elapsed);
  // The package figure needs both CPU and GPU; a missing ANE counts as 0, and DRAM is not
  // included: 5 W, 2 W and no ANE make 7 W.
  if (stats.cpuWatts && stats.gpuWatts) {
    stats.packageWatts = *stats.cpuWatts + *stats.gpuWatts + stats.aneWatts.value_or(0);
  }
  if (!stats.cpuWatts && !stats.gpuWatts && !stats.aneWatts && !stats.dramWatts) {
    return std::nullopt;
  }
  return stats;
}

std::optional<GPUStats> gpu(const std::vector<IOReportChannel>& channels,
                            const std::vector<double>& tableMHz) {
  const auto channel = std::find_if(channels.begin(), channels.end(), [](const auto& c) {
    return c.group == "GPU Stats" && c.subgroup == "GPU Performance States" && c.name == "GPUPH";
  });
  if (channel == channels.end()) return std::nullopt;
  const auto found = residency(channel->states, tableMHz);
  if (!found) return std::nullopt;
  // The total covers all states, also those beyond the table. Idle for 60 of 100 ticks gives a
  // load of 0.4.
  double total = 0;
  for (const IOReportState& state : channel->states) total += static_cast<double>(state.residency);
  GPUStats stats;
  if (total > 0) stats.load = 1 - found->idleTicks / total;
  stats.clockMHz = found->clockMHz;
  stats.maxClockMHz = largest(tableMHz);
  return stats;
}

std::optional<std::uint64_t> gpuMemoryUsedBytes(const std::vector<IOReportChannel>& channels) {
  const auto channel = std::find_if(channels.begin(), channels.end(), [](const auto& c) {
    return c.group == "Internal Statistics" && c.name == "In use system memory";
  });
  // A negative value would become a huge unsigned number in the cast, so it counts as unknown.
  if (channel == channels.end() || channel->value < 0) return std::nullopt;
  return static_cast<std::uint64_t>(channel->value);
}

std::optional<IOReportReading> decode(const std::vector<IOReportChannel>& channels,
                                      const std::vector<CPUCluster>& clusters,
                                      const std::vector<double>& gpuTableMHz, bool pmgrEnergyFrozen,
                                      double elapsed) {
  // Written this way the test also rejects NaN.
  if (!(elapsed > 0)) return std::nullopt;
  const auto perCore = coreResidencies(channels, clusters);
  IOReportReading reading;
  for (const CPUCluster& cluster : clusters) {
    ClusterClock clock{cluster.id, cluster.type, {}, clusterClockMHz(cluster, perCore),
                       largest(cluster.tableMHz)};
    for (const auto& [core, cpu] : cluster.logicalCPUByCoreID) clock.coreIndices.push_back(cpu);
    std::sort(clock.coreIndices.begin(), clock.coreIndices.end());
    reading.clusterClocks.push_back(std::move(clock));
  }
  reading.power = power(channels, pmgrEnergyFrozen, elapsed);
  reading.gpu = gpu(channels, gpuTableMHz);
  for (const auto& [cpu, core] : perCore) {
    if (core.clockMHz) reading.coreClocksMHz[cpu] = *core.clockMHz;
  }
  // Cluster entries alone do not make a reading: they are listed even when no core has a
  // residency.
  if (!reading.power && !reading.gpu && perCore.empty()) return std::nullopt;
  return reading;
}

}  // namespace vorbel::IOReportDecoder
