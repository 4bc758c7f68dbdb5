/*
 * Checks how per-core loads and optional cluster clocks are combined into CPU clusters, and how
 * loads are then averaged. Listed clocks claim cores by index first, cores left over are grouped
 * by class, and the resulting clusters are ordered by class with the fastest first. Averages come
 * from the cores when there are some and otherwise from the clusters. Most tests start from the
 * same ten cores, whose distinct loads make a core placed in the wrong cluster show up in the
 * expected mean.
 */
#include <gtest/gtest.h>

#include "ZidedezUzar/Snapshot/CPUStats.h"

namespace vorbel {
namespace {

// Cores 0-3 efficiency and 4-9 performance, each with its own load.
std::vector<CoreStats> tenCores() {
  std::vector<CoreStats> cores;
  for (std::int64_t i = 0; i < 10; ++i) {
    // Core i carries load 0.1 * i, so the efficiency cores average 0.15, the performance cores
    // 0.65 and the whole set 0.45.
    cores.push_back({i, i < 4 ? CoreType::efficiencyCore : CoreType::performanceCore,
                     0.1 * static_cast<double>(i)});
  }
  return cores;
}

// Both ends are included: range(4, 9) yields six indices.
std::vector<std::int64_t> range(std::int64_t from, std::int64_t to) {
  std::vector<std::int64_t> indices;
  for (auto i = from; i <= to; ++i) indices.push_back(i);
  return indices;
}

TEST(CPUStatsTest, ClocksNameAndClockTheirClustersPerformanceFirst) {
  const auto cpu = CPUStats::fromClusterClocks(
      tenCores(), {{"E0", CoreType::efficiencyCore, range(0, 3), 1020.0, 2064.0},
                   {"P0", CoreType::performanceCore, range(4, 9), 3228.0, 4056.0}});
  ASSERT_EQ(cpu.clusters.size(), 2u);
  // E0 was listed first, yet P0 leads the result, so the order comes from the class and not from
  // the input.
  EXPECT_EQ(cpu.clusters[0],
            (ClusterStats{"P0", CoreType::performanceCore, range(4, 9), (0.4 + 0.5 + 0.6 + 0.7 + 0.8 + 0.9) / 6,
                          3228.0, 4056.0}));
  EXPECT_EQ(cpu.clusters[1].id, "E0");
  EXPECT_EQ(cpu.clusters[1].clockMHz, 1020.0);
  EXPECT_EQ(cpu.cores, tenCores());
}

TEST(CPUStatsTest, UnclaimedCoresFormAClocklessClusterNamedByClass) {
  const auto cpu = CPUStats::fromClusterClocks(
      tenCores(), {{"P0", CoreType::performanceCore, range(4, 9), 3228.0, std::nullopt}});
  ASSERT_EQ(cpu.clusters.size(), 2u);
  EXPECT_EQ(cpu.clusters[0].id, "P0");
  // The whole struct is compared with exact equality, so the sum has to repeat the computed loads
  // bit for bit. In doubles 0.1 * 3 is 0.30000000000000004, and writing 0.3 here could change the
  // mean's last bit.
  EXPECT_EQ(cpu.clusters[1],
            (ClusterStats{"efficiency", CoreType::efficiencyCore, range(0, 3),
                          (0.0 + 0.1 + 0.2 + 0.30000000000000004) / 4, std::nullopt, std::nullopt}));
}

TEST(CPUStatsTest, ClaimsSortingAndUnknownIndices) {
  // P1 is listed first but sorts after P0; index 12 matches no core; the last clock only lists
  // cores already claimed, so it yields no cluster.
  const auto cpu = CPUStats::fromClusterClocks(
      tenCores(), {{"P1", CoreType::performanceCore, {7, 8, 9, 12}},
                   {"P0", CoreType::performanceCore, {4, 5, 6, 7}},
                   {"E0", CoreType::efficiencyCore, {0, 1, 2, 3}},
                   {"X", CoreType::efficiencyCore, {0, 9}}});
  ASSERT_EQ(cpu.clusters.size(), 3u);
  EXPECT_EQ(cpu.clusters[0].id, "P0");
  // Core 7 is listed by both clocks and goes to P1, the earlier one in the list, leaving P0 with 4
  // to 6. Claims therefore have to be settled in input order before the clusters are sorted;
  // sorting first would hand core 7 to P0.
  EXPECT_EQ(cpu.clusters[0].coreIndices, (std::vector<std::int64_t>{4, 5, 6}));
  EXPECT_EQ(cpu.clusters[1].id, "P1");
  EXPECT_EQ(cpu.clusters[1].coreIndices, (std::vector<std::int64_t>{7, 8, 9}));
  EXPECT_EQ(cpu.clusters[2].id, "E0");
}

TEST(CPUStatsTest, AClockClaimsListedCoresWhateverTheirClass) {
  const auto cpu = CPUStats::fromClusterClocks(tenCores(), {{"S", CoreType::superCore, {0, 4}}});
  ASSERT_EQ(cpu.clusters.size(), 3u);
  EXPECT_EQ(cpu.clusters[0].type, CoreType::superCore);
  EXPECT_EQ(cpu.clusters[0].coreIndices, (std::vector<std::int64_t>{0, 4}));
  // Cores 5 to 9 and 1 to 3 remain after the claim and form the class-named clusters behind the
  // super one.
  EXPECT_EQ(cpu.clusters[1].id, "performance");
  EXPECT_EQ(cpu.clusters[2].id, "efficiency");
}

TEST(CPUStatsTest, WithoutClocksOneClusterPerClassPresent) {
  auto cores = tenCores();
  cores.push_back({10, CoreType::general, 1.0});
  const auto cpu = CPUStats::fromClusterClocks(cores, {});
  ASSERT_EQ(cpu.clusters.size(), 3u);
  EXPECT_EQ(cpu.clusters[2].id, "general");
  EXPECT_EQ(cpu.clusters[2].coreCount(), 1u);
}

TEST(CPUStatsTest, NoCoresNoClustersNoLoad) {
  // The clock lists cores 0 and 1, but with no cores to match it claims nothing and leaves no
  // empty cluster behind.
  const auto cpu = CPUStats::fromClusterClocks({}, {{"P0", CoreType::performanceCore, {0, 1}}});
  EXPECT_TRUE(cpu.clusters.empty());
  EXPECT_EQ(cpu.averageLoad(), std::nullopt);
  EXPECT_EQ(cpu.overallLoad(), std::nullopt);
}

TEST(CPUStatsTest, AverageLoads) {
  const auto cpu = CPUStats::fromClusterClocks(tenCores(), {});
  EXPECT_DOUBLE_EQ(*cpu.averageLoad(), 0.45);
  EXPECT_DOUBLE_EQ(*cpu.averageLoad(CoreType::efficiencyCore), 0.15);
  // A class without cores has no average, which is kept apart from a load of zero.
  EXPECT_EQ(cpu.averageLoad(CoreType::general), std::nullopt);
  EXPECT_EQ(cpu.clustersOf(CoreType::performanceCore).size(), 1u);
  EXPECT_TRUE(cpu.clustersOf(CoreType::superCore).empty());
}

TEST(CPUStatsTest, OverallLoadWeighsClustersByCoreCountWithoutCores) {
  const CPUStats cpu{{},
                     {{"P", CoreType::performanceCore, {0, 1, 2}, 0.8},
                      {"E", CoreType::efficiencyCore, {3}, 0.4},
                      {"empty", CoreType::general, {}, 1.0}}};
  // Three cores at 0.8 and one at 0.4 give 2.8 / 4 = 0.7. The empty cluster has weight zero, so
  // its load of 1.0 does not count.
  EXPECT_DOUBLE_EQ(*cpu.overallLoad(), (0.8 * 3 + 0.4) / 4);
  const CPUStats withCores{{{0, CoreType::general, 0.5}, {1, CoreType::general, 0.25}},
                           {{"P", CoreType::performanceCore, {0}, 1.0}}};
  // Cores take precedence over clusters: (0.5 + 0.25) / 2 = 0.375, and the cluster's load of 1.0
  // is ignored.
  EXPECT_DOUBLE_EQ(*withCores.overallLoad(), 0.375);
  // The total weight is zero here, so the answer is absent instead of a division by zero.
  EXPECT_EQ((CPUStats{{}, {{"empty", CoreType::general, {}, 1.0}}}).overallLoad(), std::nullopt);
}

TEST(CoreTypeTest, PerfLevelNamesAndRawValues) {
  EXPECT_EQ(coreTypeForPerfLevelName("Super"), CoreType::superCore);
  EXPECT_EQ(coreTypeForPerfLevelName("Efficiency"), CoreType::efficiencyCore);
  // Level names are case-sensitive and capitalised, while the raw values below are lower case. The
  // two spellings are not interchangeable.
  EXPECT_EQ(coreTypeForPerfLevelName("performance"), std::nullopt);
  EXPECT_EQ(coreTypeForPerfLevelName("General"), std::nullopt);
  EXPECT_EQ(fromRawValue<CoreType>("super"), CoreType::superCore);
  EXPECT_EQ(fromRawValue<CoreType>("superCore"), std::nullopt);
  EXPECT_FALSE(isClassed(CoreType::general));
  EXPECT_TRUE(isClassed(CoreType::efficiencyCore));
}

}  // namespace
}  // namespace vorbel
