/*
 * Groups a sample's cores into clusters and averages their loads. The grouping makes two passes,
 * first over the clock readings and then over the core classes, and a shared set of claimed core
 * numbers keeps a core out of a second cluster. The load queries then read the two finished lists
 * without changing them, and give no value where there is nothing to average.
 */
#include "ZidedezUzar/Snapshot/CPUStats.h"

#include <algorithm>
#include <unordered_set>

namespace vorbel {

namespace {

// The rank is the enumerator's position, super 0 to general 3, so reordering CoreType also
// reorders the clusters.
int classRank(CoreType type) { return static_cast<int>(type); }

template <class Pick>
std::optional<double> meanLoad(const std::vector<CoreStats>& cores, Pick pick) {
  double sum = 0;
  std::size_t count = 0;
  for (const auto& core : cores) {
    if (!pick(core)) continue;
    sum += core.load;
    ++count;
  }
  if (count == 0) return std::nullopt;
  return sum / static_cast<double>(count);
}

// `members` must not be empty, since the mean divides by its size; both callers check this first.
ClusterStats clusterOf(std::string id, CoreType type, const std::vector<const CoreStats*>& members) {
  ClusterStats cluster{std::move(id), type, {}, 0, std::nullopt, std::nullopt};
  double sum = 0;
  for (const CoreStats* core : members) {
    cluster.coreIndices.push_back(core->index);
    sum += core->load;
  }
  cluster.averageLoad = sum / static_cast<double>(members.size());
  return cluster;
}

}  // namespace

CPUStats CPUStats::fromClusterClocks(std::vector<CoreStats> cores,
                                     const std::vector<ClusterClock>& clusterClocks) {
  std::vector<ClusterStats> clusters;
  std::unordered_set<std::int64_t> claimed;
  for (const auto& clock : clusterClocks) {
    const std::unordered_set<std::int64_t> listed(clock.coreIndices.begin(), clock.coreIndices.end());
    std::vector<const CoreStats*> members;
    // Walking the cores, not the clock's list, keeps the sample's order and ignores repeated or
    // unknown numbers. With cores 0 to 2, a clock listing {2, 1} gets 1 and 2, and a later one
    // listing {1, 7, 0} gets only 0.
    for (const auto& core : cores) {
      if (listed.contains(core.index) && !claimed.contains(core.index)) members.push_back(&core);
    }
    // A clock left without cores makes no cluster, so its reading is dropped.
    if (members.empty()) continue;
    for (const CoreStats* core : members) claimed.insert(core->index);
    ClusterStats cluster = clusterOf(clock.id, clock.type, members);
    cluster.clockMHz = clock.clockMHz;
    cluster.maxClockMHz = clock.maxClockMHz;
    clusters.push_back(std::move(cluster));
  }
  for (CoreType type : allCases<CoreType>()) {
    std::vector<const CoreStats*> members;
    for (const auto& core : cores) {
      if (core.type == type && !claimed.contains(core.index)) members.push_back(&core);
    }
    if (!members.empty()) clusters.push_back(clusterOf(std::string(rawValue(type)), type, members));
  }
  // Ids compare as text, so "10" comes before "2"; equal class and id keep the order of the
  // clocks.
  std::stable_sort(clusters.begin(), clusters.end(), [](const auto& a, const auto& b) {
    if (classRank(a.type) != classRank(b.type)) return classRank(a.type) < classRank(b.type);
    return a.id < b.id;  // byte order
  });
  return CPUStats{std::move(cores), std::move(clusters)};
}

std::optional<double> CPUStats::averageLoad() const {
  return meanLoad(cores, [](const CoreStats&) { return true; });
}

std::optional<double> CPUStats::averageLoad(CoreType type) const {
  return meanLoad(cores, [type](const CoreStats& core) { return core.type == type; });
}

std::vector<ClusterStats> CPUStats::clustersOf(CoreType type) const {
  std::vector<ClusterStats> result;
  for (const auto& cluster : clusters) {
    if (cluster.type == type) result.push_back(cluster);
  }
  return result;
}

std::optional<double> CPUStats::overallLoad() const {
  if (!cores.empty()) return averageLoad();
  // Reached only without cores. Clusters of 4 cores at 0.5 and 2 cores at 0.2 give (2.0 + 0.4) / 6
  // = 0.4, where a plain mean would give 0.35.
  double weighted = 0;
  double coreCount = 0;
  for (const auto& cluster : clusters) {
    if (cluster.coreIndices.empty()) continue;
    const auto count = static_cast<double>(cluster.coreCount());
    weighted += cluster.averageLoad * count;
    coreCount += count;
  }
  if (coreCount == 0) return std::nullopt;
  return weighted / coreCount;
}

}  // namespace vorbel
