/*
 * Builds the list of CPU clusters, each with its frequency table in MHz, and the GPU's clock
 * levels. On Linux, read() sorts the CPUs of the cpufreq policies into groups, cuts the groups
 * into numbered runs and hands the resulting nodes and tables to makeClusters(), which joins them
 * by cluster id and turns letters into core classes. clusterIndexMap() and tableMHz() decode
 * 8-byte records and take no part in read(). The functions keep no state between calls.
 */
#include "MachineSensors/Sampling/ChipLayout.h"

#include <algorithm>

#include "MachineSensors/Sampling/Linux/CPUFreq.h"
#include "MachineSensors/Sampling/Linux/CPUTopology.h"
#include "MachineSensors/Sampling/Linux/GPUDevice.h"

namespace vorbel {
namespace {

constexpr std::size_t recordSize = 8;
// A per-core channel name carries the core within its cluster as one digit.
constexpr std::size_t coresPerCluster = 10;

std::string_view typeLetter(CoreType type) {
  switch (type) {
    case CoreType::superCore: return "S";
    case CoreType::performanceCore: return "P";
    case CoreType::efficiencyCore: return "E";
    case CoreType::general: return "C";
  }
  // Reached only by a value outside the enumerators; without it such a value would run off the end
  // of the function.
  return "C";
}

std::vector<double> megahertz(const std::vector<std::uint64_t>& kilohertz) {
  std::vector<double> mhz;
  for (std::uint64_t khz : kilohertz) mhz.push_back(static_cast<double>(khz) / 1000.0);
  return mhz;
}

// The frequency table of a policy: its cpufreq statistics' frequencies in file order, else
// its lowest and highest clock (the current clock is then placed between the two).
std::vector<double> policyTableMHz(const CPUFreqPolicy& policy) {
  if (policy.hasResidency()) return megahertz(policy.residencyKHz);
  std::vector<std::uint64_t> limits;
  if (policy.minKHz && *policy.minKHz > 0) limits.push_back(*policy.minKHz);
  // Equal limits give one entry instead of two: a lowest and highest clock of 2,000,000 kHz make a
  // table of just 2000 MHz.
  if (policy.maxKHz && *policy.maxKHz > 0 && policy.maxKHz != policy.minKHz) {
    limits.push_back(*policy.maxKHz);
  }
  std::sort(limits.begin(), limits.end());
  return megahertz(limits);
}

}  // namespace

std::map<std::int64_t, std::int64_t> ChipLayout::clusterIndexMap(
    std::span<const std::uint8_t> accClusters, const std::set<std::int64_t>& clusterIDs) {
  std::map<std::int64_t, std::int64_t> map;
  // Integer division ignores a trailing partial record: 20 bytes count as two records.
  const std::size_t records = accClusters.size() / recordSize;
  for (std::size_t i = 0; i < records; ++i) {
    const std::uint8_t* record = accClusters.data() + i * recordSize;
    map.emplace(record[1], record[0]);
  }
  // emplace() keeps the first record of a cluster, so a repeated cluster leaves the map smaller
  // than the record count. Three records naming clusters 0, 1 and 1 give two entries, and the
  // whole map is refused.
  if (map.size() != records) return {};
  std::set<std::int64_t> keys;
  for (const auto& [cluster, table] : map) keys.insert(cluster);
  if (keys != clusterIDs) return {};
  return map;
}

std::vector<double> ChipLayout::tableMHz(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint32_t> frequencies;
  for (std::size_t offset = 0; offset + recordSize <= bytes.size(); offset += recordSize) {
    std::uint32_t value = 0;
    // Only the first four bytes of a record are used, lowest byte first: 00 10 00 00 in
    // hexadecimal gives 4096.
    for (std::size_t b = 0; b < 4; ++b) value |= std::uint32_t(bytes[offset + b]) << (8 * b);
    frequencies.push_back(value);
  }
  std::uint32_t max = 0;
  for (std::uint32_t f : frequencies) max = std::max(max, f);
  // The largest entry decides the unit for the whole table, so a low hertz entry is not taken for
  // kilohertz: 600,000,000 beside 50,000,000 gives 600 and 50 MHz.
  const double divisor = max > 99'999'999 ? 1'000'000.0 : 1'000.0;
  std::vector<double> table;
  for (std::uint32_t f : frequencies) {
    if (f != 0) table.push_back(static_cast<double>(f) / divisor);
  }
  return table;
}

std::map<std::string, CoreType> ChipLayout::clusterTypeMap(std::optional<CoreType> firstLevel) {
  // An empty optional differs from both classes and so returns here, which makes the dereference
  // below valid.
  if (firstLevel != CoreType::superCore && firstLevel != CoreType::performanceCore) return {};
  return {{"P", *firstLevel}, {"M", CoreType::performanceCore}, {"E", CoreType::efficiencyCore}};
}

std::vector<CPUCluster> ChipLayout::makeClusters(const std::vector<ClusterCPUNode>& nodes,
                                             const std::map<std::string, CoreType>& letterTypes,
                                             const std::map<std::int64_t, std::vector<double>>& tables) {
  std::map<Key, std::vector<const ClusterCPUNode*>> groups;  // ordered by cluster id, letter
  for (const ClusterCPUNode& node : nodes) groups[{node.clusterID, node.clusterType}].push_back(&node);
  std::vector<CPUCluster> clusters;
  std::map<std::string, std::int64_t> madePerLetter;
  for (const auto& [key, members] : groups) {
    const auto type = letterTypes.find(key.letter);
    if (type == letterTypes.end()) continue;
    CPUCluster cluster;
    cluster.type = type->second;
    // Counted from 0 per cluster letter, in order of cluster id. The name takes its letter from
    // the class instead, so the first "P" cluster is called "S0" when "P" stands for the super
    // class.
    cluster.ordinal = madePerLetter[key.letter]++;
    cluster.id = std::string(typeLetter(cluster.type)) + std::to_string(cluster.ordinal);
    cluster.hardwareID = key.clusterID;
    cluster.clusterType = key.letter;
    for (const ClusterCPUNode* node : members) {
      cluster.logicalCPUByCoreID.emplace(node->clusterCoreID, node->logicalID);
    }
    if (const auto table = tables.find(key.clusterID); table != tables.end()) {
      cluster.tableMHz = table->second;
    }
    clusters.push_back(std::move(cluster));
  }
  return clusters;
}

// On Linux the clusters are the cpufreq policies grouped by core class and frequency table,
// cut into runs of at most ten CPUs; the GPU table is the card's clock levels.
ChipLayout ChipLayout::read(const std::filesystem::path& root) {
  const std::vector<CPUFreqPolicy> policies = readCPUFreqPolicies(root);
  const std::optional<CoreClasses> classes = readCoreClasses(root);
  const bool hybrid = classes && !classes->allAlike();

  struct Group {
    std::string letter;
    std::vector<double> table;
    std::vector<std::int64_t> cpus;
  };
  std::vector<Group> groups;
  for (const CPUFreqPolicy& policy : policies) {
    for (std::int64_t cpu : policy.cpus) {
      // Kept by every CPU when the classes are all alike or could not be read; it matches the
      // single letterTypes entry of that case below.
      std::string letter = "C";
      if (hybrid) {
        const auto type = classes->types.find(cpu);
        if (type == classes->types.end()) continue;
        letter = type->second == CoreType::efficiencyCore ? "E" : "P";
      }
      std::vector<double> table = policyTableMHz(policy);
      auto group = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
        // Exact comparison of doubles works here because equal kilohertz values go through the
        // same division.
        return g.letter == letter && g.table == table;
      });
      // insert() can move the elements and invalidate the old iterator, so the new one is taken
      // from its result.
      if (group == groups.end()) group = groups.insert(groups.end(), Group{letter, table, {}});
      group->cpus.push_back(cpu);
    }
  }

  std::vector<ClusterCPUNode> nodes;
  std::map<std::int64_t, std::vector<double>> tables;
  std::int64_t clusterID = 0;
  for (Group& group : groups) {
    // Sorted before cutting, so that core numbers within a cluster follow the logical CPU numbers
    // whatever order the policies came in.
    std::sort(group.cpus.begin(), group.cpus.end());
    // The id runs on across groups, so no two clusters share one. Twelve CPUs in the first group
    // give cluster 0 with cores 0 to 9 and cluster 1 with cores 0 and 1; the next group starts at
    // 2.
    for (std::size_t start = 0; start < group.cpus.size(); start += coresPerCluster, ++clusterID) {
      const std::size_t end = std::min(group.cpus.size(), start + coresPerCluster);
      for (std::size_t i = start; i < end; ++i) {
        nodes.push_back({group.cpus[i], clusterID, group.letter, std::int64_t(i - start)});
      }
      tables[clusterID] = group.table;
    }
  }

  std::map<std::string, CoreType> letterTypes;
  if (hybrid) {
    const auto levels = perfLevels(*classes);
    // Without any performance level the letter table stays empty, and makeClusters() then drops
    // every cluster.
    letterTypes = clusterTypeMap(levels.empty() ? std::nullopt
                                                : coreTypeForPerfLevelName(levels.front().name));
  } else {
    // Cores all alike form clusters of the general class.
    letterTypes = {{"C", CoreType::general}};
  }

  ChipLayout layout;
  layout.clusters = makeClusters(nodes, letterTypes, tables);
  if (const auto gpu = findGPUDevice(root)) layout.gpuTableMHz = gpuClockLevelsMHz(*gpu);
  return layout;
}

}  // namespace vorbel
