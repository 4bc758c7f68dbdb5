/*
 * Checks how raw counters become clocks, load, power and memory figures. The first tests feed
 * hand-made channel lists straight to the decoder; later ones write a small copy of Linux's sys
 * files into a FixtureTree. There ChipLayout::read finds clusters and frequency tables,
 * LinuxIOReportSource takes its counters from the same root, and IOReportReader works out a
 * reading from two reads. Those tests depend on their order: files, layout, source, reader, a
 * first read without a result, then a clock advance with changed files and a second read.
 */
#include <gtest/gtest.h>

#include "MachineSensors/Sampling/ChipLayout.h"
#include "MachineSensors/Sampling/GPUMemoryReader.h"
#include "MachineSensors/Sampling/GPUWorkingSet.h"
#include "MachineSensors/Sampling/IOReportDecoder.h"
#include "MachineSensors/Sampling/IOReportReader.h"
#include "MachineSensors/Sampling/Linux/CPUFreq.h"
#include "MachineSensors/Sampling/Linux/GPUDevice.h"
#include "MachineSensors/Sampling/Linux/LinuxIOReportSource.h"
#include "Platform/Base/FakeClock.h"
#include "Platform/Base/Log.h"
#include "tests/MachineSensors/Sampling/FixtureTree.h"

namespace vorbel {
namespace {

using testing::FixtureTree;
namespace D = IOReportDecoder;

// Keeps the list's order, which carries meaning: the decoder pairs states with frequency table
// entries by position, not by the number in their names.
std::vector<IOReportState> states(std::initializer_list<std::pair<const char*, std::int64_t>> list) {
  std::vector<IOReportState> result;
  for (const auto& [name, ticks] : list) result.push_back({name, ticks});
  return result;
}

// The parameter order differs from the channel's: the name comes before the value here so that
// unit and subgroup can default, while the channel takes the subgroup second.
IOReportChannel energy(std::string group, std::string name, std::int64_t value,
                       std::string unit = "mJ", std::string subgroup = "") {
  return {std::move(group), std::move(subgroup), std::move(name), std::move(unit), value, {}};
}

TEST(IOReportDecoderTest, ResidencyFollowsTheActiveWindow) {
  const std::vector<double> table{600, 1200};
  // The window opens at V0, the first state that is not idle, and takes one state for each table
  // entry: 10 x 600 + 30 x 1200 = 42000, and 42000 / 40 active ticks = 1050 MHz.
  const auto r = D::residency(states({{"IDLE", 50}, {"OFF", 0}, {"V0", 10}, {"V1", 30}}), table);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->activeTicks, 40);
  EXPECT_EQ(r->weightedMHzTicks, 42000);
  EXPECT_EQ(r->idleTicks, 50);
  EXPECT_EQ(r->clockMHz, 1050);
  // Too few states after the first active one, all idle, nothing at all.
  EXPECT_FALSE(D::residency(states({{"IDLE", 10}, {"V0", 5}}), table));
  EXPECT_FALSE(D::residency(states({{"IDLE", 10}, {"DOWN", 5}}), table));
  EXPECT_FALSE(D::residency(states({{"V0", 0}, {"V1", 0}}), table));
  // Idle after the window still counts; later active states are ignored.
  const auto late = D::residency(states({{"V0", 10}, {"V1", 10}, {"IDLE", 5}, {"V2", 99}}), table);
  ASSERT_TRUE(late);
  // With two table entries the window closes after V1, so the 99 ticks of V2 have no frequency and
  // must not raise the active count above 10 + 10.
  EXPECT_EQ(late->idleTicks, 5);
  EXPECT_EQ(late->activeTicks, 20);
}

TEST(IOReportDecoderTest, ParsesCoreChannelNames) {
  EXPECT_EQ(D::parseCoreChannelName("ECPU3"), (D::CoreChannelName{"E", 0, 3}));
  // With two digits the first is the cluster and the second the core, so 12 is cluster 1, core 2.
  // A single digit is a core of cluster 0. Digits are required, and nothing may follow them.
  EXPECT_EQ(D::parseCoreChannelName("PCPU12"), (D::CoreChannelName{"P", 1, 2}));
  EXPECT_FALSE(D::parseCoreChannelName("PCPU"));
  EXPECT_FALSE(D::parseCoreChannelName("PACC0"));
  EXPECT_FALSE(D::parseCoreChannelName("PCPU1a"));
}

TEST(IOReportDecoderTest, PowerFallsBackAndLeavesUnreadPartsAbsent) {
  const std::vector<IOReportChannel> clpc{energy("CLPC", "CPU Energy", 2500, "mJ", "Energy Counters"),
                                          energy("Energy Model", "PACC0 CPU Energy", 9000)};
  // 2500 mJ in one second is 2.5 W. The CLPC channel wins outright: the 9000 mJ of PACC0 are
  // neither preferred nor added, which would give 9 or 11.5 W.
  EXPECT_EQ(D::power(clpc, false, 1.0)->cpuWatts, 2.5);
  const std::vector<IOReportChannel> badUnit{energy("CLPC", "CPU Energy", 2500, "J", "Energy Counters"),
                                             energy("Energy Model", "PACC0 CPU Energy", 1000),
                                             energy("Energy Model", "EACC CPU Energy", 500)};
  // A CLPC channel in an unexpected unit is passed over rather than converted, and the per-cluster
  // channels are summed instead: 1000 mJ + 500 mJ in one second is 1.5 W.
  EXPECT_EQ(D::power(badUnit, false, 1.0)->cpuWatts, 1.5);

  const std::vector<IOReportChannel> zeros{energy("Energy Model", "CPU Energy", 0),
                                           energy("Energy Model", "GPU Energy", 0)};
  // Zero means different things here: a CPU total of 0 counts as not read, while a GPU at 0 is a
  // real reading of an idle part. Without the CPU share there is no package sum either.
  const auto idle = D::power(zeros, false, 1.0);
  ASSERT_TRUE(idle);
  EXPECT_FALSE(idle->cpuWatts);
  EXPECT_EQ(idle->gpuWatts, 0);
  EXPECT_FALSE(idle->packageWatts);

  const std::vector<IOReportChannel> frozen{energy("Energy Model", "CPU Energy", 3000),
                                            energy("Energy Model", "GPU Energy", 1000, "uJ"),
                                            energy("Energy Model", "DRAM0", 1000)};
  // With the frozen flag set, the CPU and DRAM0 values are left out although they are not zero.
  // The GPU channel still counts: 1000 uJ in one second is 0.001 W.
  EXPECT_EQ(D::power(frozen, true, 1.0), (PowerStats{std::nullopt, 0.001, std::nullopt, std::nullopt, std::nullopt}));
  // Over two seconds, 3000 mJ give 1.5 W and 1000 uJ give 0.0005 W. The 0.5 W of DRAM0 is not part
  // of the package sum.
  EXPECT_EQ(D::power(frozen, false, 2.0)->packageWatts, 1.5 + 0.0005);
  // A zero interval gives no value instead of a division by zero, and a negative energy gives none
  // instead of negative watts.
  EXPECT_FALSE(D::watts({&frozen[0]}, 0));
  const IOReportChannel negative = energy("Energy Model", "CPU Energy", -1);
  EXPECT_FALSE(D::watts({&negative}, 1));
}

TEST(IOReportDecoderTest, DecodesClocksAndGPU) {
  // The pairs map a core's number within the cluster to its logical CPU, so PCPU0 and PCPU1 come
  // out under keys 4 and 5. The last list is the cluster's frequency table.
  CPUCluster cluster{"P0", CoreType::performanceCore, 0, "P", 0, {{0, 4}, {1, 5}}, {1000, 2000}};
  std::vector<IOReportChannel> channels{
      {"CPU Stats", "CPU Core Performance States", "PCPU0", "", 0, states({{"V0", 10}, {"V1", 10}})},
      {"CPU Stats", "CPU Core Performance States", "PCPU1", "", 0, states({{"V0", 0}, {"V1", 20}})},
      {"GPU Stats", "GPU Performance States", "GPUPH", "", 0,
       states({{"IDLE", 50}, {"OFF", 0}, {"P0", 10}, {"P1", 30}})},
      {"Internal Statistics", "", "In use system memory", "", -1, {}},
  };
  const auto reading = D::decode(channels, {cluster}, {600, 1200}, false, 1.0);
  ASSERT_TRUE(reading);
  // PCPU0 spent 10 ticks at each level, hence (1000 + 2000) / 2 = 1500. In PCPU1 the window still
  // opens at V0 with its 0 ticks; opening at V1 would leave too few states for the table.
  EXPECT_EQ(reading->coreClocksMHz, (std::map<std::int64_t, double>{{4, 1500}, {5, 2000}}));
  ASSERT_EQ(reading->clusterClocks.size(), 1u);
  // Over both cores the cluster has 10 ticks at 1000 and 30 at 2000: 70000 / 40 = 1750. The 2000
  // beside it is the top of the table, not a measured clock.
  EXPECT_EQ(reading->clusterClocks[0],
            (ClusterClock{"P0", CoreType::performanceCore, {4, 5}, 1750, 2000}));
  // Load is the share of ticks outside the idle states: 50 of 90 were idle, which leaves about
  // 0.444.
  EXPECT_NEAR(*reading->gpu->load, 1 - 50.0 / 90, 1e-12);
  EXPECT_EQ(reading->gpu->clockMHz, 1050);
  EXPECT_EQ(reading->gpu->maxClockMHz, 1200);
  // The memory channel is present but holds -1, and a negative count must not turn into a huge
  // unsigned number of bytes.
  EXPECT_FALSE(D::gpuMemoryUsedBytes(channels));
  // Clusters but nothing to decode gives no reading; no time gives none either.
  EXPECT_FALSE(D::decode({}, {cluster}, {}, false, 1.0));
  EXPECT_FALSE(D::decode(channels, {cluster}, {}, false, 0));
}

TEST(ChipLayoutTest, ReadsTablesAndClusterMaps) {
  // Builds an eight-byte record: the value in the first four bytes, lowest byte first, then four
  // zero bytes.
  const auto record = [](std::uint32_t value) {
    return std::vector<std::uint8_t>{std::uint8_t(value), std::uint8_t(value >> 8),
                                     std::uint8_t(value >> 16), std::uint8_t(value >> 24), 0, 0, 0, 0};
  };
  const auto join = [](std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> bytes;
    for (const auto& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
  };
  // Records with frequency 0 are dropped, so table positions count the usable levels and not the
  // records.
  EXPECT_EQ(ChipLayout::tableMHz(join({record(0), record(600000), record(0), record(1200000)})),
            (std::vector<double>{600, 1200}));
  // The unit is judged by size: from 100,000,000 up a value is taken as Hz and divided by
  // 1,000,000; one less is taken as kHz and divided by 1000. Both sides of the border are checked.
  EXPECT_EQ(ChipLayout::tableMHz(record(100'000'000)), std::vector<double>{100});
  EXPECT_EQ(ChipLayout::tableMHz(record(99'999'999)), std::vector<double>{99'999.999});

  const std::vector<std::uint8_t> acc{5, 0, 0, 0, 0, 0, 0, 0, 6, 1, 0, 0, 0, 0, 0, 0};
  // In each record the first byte becomes the mapped value, 5 or 6, and the second matches the
  // key, 0 or 1.
  EXPECT_EQ(ChipLayout::clusterIndexMap(acc, {0, 1}), (std::map<std::int64_t, std::int64_t>{{0, 5}, {1, 6}}));
  // A map that cannot cover the clusters asked for comes back empty, not partly filled: there are
  // two records here for three clusters.
  EXPECT_TRUE(ChipLayout::clusterIndexMap(acc, {0, 1, 2}).empty());
  const std::vector<std::uint8_t> repeated{5, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0};
  // Both records carry 0 in their second byte, so the data is rejected as a whole, even though
  // cluster 0 is the one asked for.
  EXPECT_TRUE(ChipLayout::clusterIndexMap(repeated, {0}).empty());

  const std::vector<ClusterCPUNode> nodes{{0, 0, "E", 0}, {1, 1, "P", 0}, {2, 2, "P", 0}};
  // Numbers in the ids restart for each letter: the third node has cluster number 2 but is the
  // second P cluster, so it becomes P1.
  const auto clusters = ChipLayout::makeClusters(
      nodes, ChipLayout::clusterTypeMap(CoreType::performanceCore), {});
  ASSERT_EQ(clusters.size(), 3u);
  EXPECT_EQ(clusters[0].id, "E0");
  EXPECT_EQ(clusters[1].id, "P0");
  EXPECT_EQ(clusters[2].id, "P1");
  // When the type map does not fit the letters of the nodes, no cluster is made at all, not even
  // for the nodes it might cover.
  EXPECT_TRUE(ChipLayout::makeClusters(nodes, ChipLayout::clusterTypeMap(CoreType::efficiencyCore), {}).empty());
}

// Two hybrid classes: CPUs 0-1 (performance, with cpufreq statistics) and 2-3 (efficiency,
// without); an amdgpu card; RAPL package and core zones.
void writeMachine(FixtureTree& tree) {
  // The two policies differ on purpose for the tests below: policy 0 has tick counts per
  // frequency, policy 2 just a range and a current value. card0-DP-1 is a connector entry beside
  // the card, not a second card. The energy ranges of 10000000 uJ set the wrap at 10 J.
  tree.write({{"sys/devices/system/cpu/present", "0-3\n"},
              {"sys/devices/cpu_core/cpus", "0-1\n"},
              {"sys/devices/cpu_atom/cpus", "2-3\n"},
              {"sys/devices/system/cpu/cpufreq/policy0/related_cpus", "0 1\n"},
              {"sys/devices/system/cpu/cpufreq/policy0/stats/time_in_state", "1000000 10\n2000000 10\n"},
              {"sys/devices/system/cpu/cpufreq/policy2/related_cpus", "2 3\n"},
              {"sys/devices/system/cpu/cpufreq/policy2/cpuinfo_min_freq", "800000\n"},
              {"sys/devices/system/cpu/cpufreq/policy2/cpuinfo_max_freq", "1800000\n"},
              {"sys/devices/system/cpu/cpufreq/policy2/scaling_cur_freq", "1300000\n"},
              {"sys/class/drm/card0/device/uevent", "DRIVER=amdgpu\nPCI_SLOT_NAME=0000:03:00.0\n"},
              {"sys/class/drm/card0-DP-1/status", "connected\n"},
              {"sys/class/drm/card0/device/pp_dpm_sclk", "0: 500Mhz\n1: 1000Mhz *\n2: 2000Mhz\n"},
              {"sys/class/drm/card0/device/gpu_busy_percent", "40\n"},
              {"sys/class/drm/card0/device/mem_info_vram_used", "1048576\n"},
              {"sys/class/drm/card0/device/mem_info_vram_total", "8589934592\n"},
              {"sys/class/drm/card0/device/hwmon/hwmon3/power1_average", "20000000\n"},
              {"sys/class/powercap/intel-rapl:0/name", "package-0\n"},
              {"sys/class/powercap/intel-rapl:0/energy_uj", "5000\n"},
              {"sys/class/powercap/intel-rapl:0/max_energy_range_uj", "10000000\n"},
              {"sys/class/powercap/intel-rapl:0:0/name", "core\n"},
              {"sys/class/powercap/intel-rapl:0:0/energy_uj", "9000000\n"},
              {"sys/class/powercap/intel-rapl:0:0/max_energy_range_uj", "10000000\n"},
              {"sys/class/powercap/intel-rapl:0:2/name", "dram\n"}});  // dram: root only
}

TEST(LinuxIOReportTest, LayoutComesFromPoliciesAndCardLevels) {
  FixtureTree tree;
  writeMachine(tree);
  // Policy 0 takes its table from the frequencies in time_in_state, policy 2 from its minimum and
  // maximum. The files hold kHz and the tables MHz.
  const ChipLayout layout = ChipLayout::read(tree.root());
  ASSERT_EQ(layout.clusters.size(), 2u);
  EXPECT_EQ(layout.clusters[0].id, "P0");
  EXPECT_EQ(layout.clusters[0].tableMHz, (std::vector<double>{1000, 2000}));
  EXPECT_EQ(layout.clusters[1].id, "E0");
  EXPECT_EQ(layout.clusters[1].tableMHz, (std::vector<double>{800, 1800}));
  // Core ids restart at 0 in each cluster, so cores 0 and 1 of E0 are logical CPUs 2 and 3.
  EXPECT_EQ(layout.clusters[1].logicalCPUByCoreID, (std::map<std::int64_t, std::int64_t>{{0, 2}, {1, 3}}));
  EXPECT_EQ(layout.gpuTableMHz, (std::vector<double>{500, 1000, 2000}));
}

TEST(LinuxIOReportTest, ReaderDecodesKernelCountersAcrossTwoReads) {
  FixtureTree tree;
  writeMachine(tree);
  FakeClock clock;
  LogCapture logs;
  const ChipLayout layout = ChipLayout::read(tree.root());
  auto source = std::make_shared<LinuxIOReportSource>(tree.root(), layout, clock);
  auto readers = IOReportReader::makeReaders(source, layout, 0, clock);
  ASSERT_EQ(readers.size(), 1u);
  IOReportReader& reader = *readers[0];
  EXPECT_EQ(reader.parts(), IOReportParts::all());
  EXPECT_FALSE(reader.read());  // the first read only records
  // Memory in use is a level, not a counter, so it needs no second read to compare with.
  EXPECT_EQ(reader.gpuMemoryUsedBytes(), 1048576u);

  // The fake clock supplies the interval that energy is divided by. Without this step the second
  // read would have no time to divide by.
  clock.advance(std::chrono::seconds(2));
  tree.write("sys/devices/system/cpu/cpufreq/policy0/stats/time_in_state", "1000000 40\n2000000 20\n");
  tree.write("sys/class/powercap/intel-rapl:0:0/energy_uj", "1000000\n");  // wrapped at 10 J
  // The package zone grows by 4 J, or 2 W over the interval, while the core zone gives 1 W. The
  // two differ so that the CPU figure shows which zone it came from.
  tree.write("sys/class/powercap/intel-rapl:0/energy_uj", "4005000\n");
  const auto reading = reader.read();
  ASSERT_TRUE(reading);
  ASSERT_TRUE(reading->power);
  // Core: 9 J -> wrap at 10 J -> 1 J: 2 J in 2 s.
  EXPECT_DOUBLE_EQ(*reading->power->cpuWatts, 1.0);
  EXPECT_DOUBLE_EQ(*reading->power->gpuWatts, 20.0);
  // The dram zone has a name but no energy file, and that must show as absent rather than as 0 W.
  EXPECT_FALSE(reading->power->dramWatts);
  // Policy 0 spent 30 ticks at 1 GHz and 10 at 2 GHz; policy 2 reads 1.3 GHz now.
  EXPECT_DOUBLE_EQ(reading->coreClocksMHz.at(0), 1250);
  // Clocks are keyed by logical CPU, so 3 is the second core of E0. 1300 lies midway between the
  // table's 800 and 1800, and equal shares of the two average to it.
  EXPECT_DOUBLE_EQ(reading->coreClocksMHz.at(3), 1300);
  EXPECT_DOUBLE_EQ(*reading->clusterClocks[1].clockMHz, 1300);
  EXPECT_EQ(reading->clusterClocks[1].maxClockMHz, 1800);
  ASSERT_TRUE(reading->gpu);
  EXPECT_DOUBLE_EQ(*reading->gpu->load, 0.4);
  // This is the level marked with a star in pp_dpm_sclk; the maximum is the last entry of the
  // table.
  EXPECT_DOUBLE_EQ(*reading->gpu->clockMHz, 1000);
  EXPECT_EQ(reading->gpu->maxClockMHz, 2000);
}

TEST(LinuxIOReportTest, I915CardGivesLoadFromRC6) {
  FixtureTree tree;
  // The actual frequency is 0, as when the GPU is asleep at that moment, so the clock expected
  // below is the requested 800 MHz.
  tree.write({{"sys/class/drm/card1/device/uevent", "DRIVER=i915\nPCI_SLOT_NAME=0000:00:02.0\n"},
              {"sys/class/drm/card1/gt_RPn_freq_mhz", "300\n"},
              {"sys/class/drm/card1/gt_RP0_freq_mhz", "1300\n"},
              {"sys/class/drm/card1/gt_act_freq_mhz", "0\n"},
              {"sys/class/drm/card1/gt_cur_freq_mhz", "800\n"},
              {"sys/class/drm/card1/power/rc6_residency_ms", "1000\n"}});
  FakeClock clock;
  LogCapture logs;
  const ChipLayout layout = ChipLayout::read(tree.root());
  EXPECT_EQ(layout.gpuTableMHz, (std::vector<double>{300, 1300}));
  IOReportReader reader(IOReportParts::all(), layout, false, {},
                        std::make_shared<LinuxIOReportSource>(tree.root(), layout, clock), clock);
  EXPECT_FALSE(reader.read());
  clock.advance(std::chrono::seconds(1));
  // RC6 is the GPU's sleep state: it grew by 750 ms in an interval of 1000 ms, so the GPU was
  // awake for a quarter of it.
  tree.write("sys/class/drm/card1/power/rc6_residency_ms", "1750\n");
  const auto reading = reader.read();
  ASSERT_TRUE(reading && reading->gpu);
  EXPECT_DOUBLE_EQ(*reading->gpu->load, 0.25);
  EXPECT_DOUBLE_EQ(*reading->gpu->clockMHz, 800);
}

TEST(LinuxIOReportTest, AMachineWithoutSensorsSubscribesNothing) {
  FixtureTree tree;
  tree.folder("proc");
  // Stands before the layout is read, so that messages from the layout, the source and the readers
  // all reach the loop at the end, where a single line fails the test.
  LogCapture logs;
  const ChipLayout layout = ChipLayout::read(tree.root());
  EXPECT_TRUE(layout.clusters.empty());
  auto readers = IOReportReader::makeReaders(std::make_shared<LinuxIOReportSource>(tree.root(), layout),
                                             layout, 0);
  // Even without sensors there is one reader to hold on to; it is just not subscribed, and its
  // reads give nothing.
  ASSERT_EQ(readers.size(), 1u);
  EXPECT_FALSE(readers[0]->isSubscribed());
  EXPECT_FALSE(readers[0]->read());
  EXPECT_FALSE(readers[0]->gpuMemoryUsedBytes());
  // The Linux source tells what is missing in its own words; the readers name no other
  // platform's drivers or channels.
  for (const LogLine& line : logs.lines()) ADD_FAILURE() << line.message;
}

TEST(LinuxIOReportTest, TellsWhatThisMachineLacksInItsOwnWords) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> missing;
  };
  // The messages are compared as a list, so their order counts: clocks, power, GPU. In the second
  // case the cpufreq files silence the first message, a RAPL zone without a readable energy file
  // changes the second, and an i915 card changes the third.
  const std::vector<Case> cases{
      {"nothing at all",
       {},
       {"The kernel gives no CPU frequency information (cpufreq): CPU clocks are not reported",
        "No RAPL energy counters or graphics card power sensor: power is not reported",
        "No amdgpu or i915 graphics card: GPU use and GPU memory are not reported"}},
      {"RAPL for root only, an i915 card without its load",
       {{"sys/devices/system/cpu/cpufreq/policy0/related_cpus", "0\n"},
        {"sys/devices/system/cpu/cpufreq/policy0/scaling_cur_freq", "1300000\n"},
        {"sys/devices/system/cpu/cpufreq/policy0/cpuinfo_min_freq", "800000\n"},
        {"sys/devices/system/cpu/cpufreq/policy0/cpuinfo_max_freq", "1800000\n"},
        {"sys/class/powercap/intel-rapl:0/name", "package-0\n"},
        {"sys/class/drm/card1/device/uevent", "DRIVER=i915\nPCI_SLOT_NAME=0000:00:02.0\n"}},
       {"The RAPL energy counters are readable by root only: power is not reported",
        "The i915 card shows no load or clock levels: GPU use is not reported"}},
  };
  for (const Case& c : cases) {
    FixtureTree tree;
    tree.folder("proc");
    for (const auto& [path, text] : c.files) tree.write(path, text);
    const ChipLayout layout = ChipLayout::read(tree.root());
    EXPECT_EQ(LinuxIOReportSource(tree.root(), layout).missingCounters(), c.missing) << c.name;
  }
  FixtureTree full;
  writeMachine(full);
  // The dram zone here has no energy file either, but the other zones can be read, so nothing is
  // reported as missing.
  EXPECT_EQ(LinuxIOReportSource(full.root(), ChipLayout::read(full.root())).missingCounters(),
            std::vector<std::string>{});
}

TEST(IOReportReaderTest, SplitsReadersAndChannelsByVersion) {
  EXPECT_TRUE(IOReportReader::isPMGREnergyFrozen(27));
  EXPECT_FALSE(IOReportReader::isPMGREnergyFrozen(26));
  // The ids depend on the version as well as the driver name: the same name gives none for 26.
  const auto ids = IOReportReader::clpcEnergyIDs("com.apple.driver.AppleT8103CLPCv3", 27);
  ASSERT_TRUE(ids);
  EXPECT_EQ((*ids)[0], (std::pair<std::uint64_t, std::string>{0x102CDD31F2, "CPU Energy"}));
  // The operands share no bits, so the OR simply joins them into 0x180667FB81.
  EXPECT_EQ((*ids)[2].first, 0x1800000000u | 0x0667FB81u);
  EXPECT_FALSE(IOReportReader::clpcEnergyIDs("com.apple.driver.AppleT8103CLPCv3", 26));
  EXPECT_EQ(IOReportReader::subscriptionGroups(IOReportParts::cpuClocks()),
            (std::vector<IOReportReader::Group>{{"CPU Stats", "CPU Core Performance States"}}));
  // The last argument decides about DRAM0 but not about GPU Energy, which is kept without it. It
  // does not let unknown names through, as the last line shows.
  EXPECT_TRUE(IOReportReader::keepsChannel("Energy Model", "GPU Energy", false));
  EXPECT_FALSE(IOReportReader::keepsChannel("Energy Model", "DRAM0", false));
  EXPECT_TRUE(IOReportReader::keepsChannel("Energy Model", "DRAM0", true));
  EXPECT_FALSE(IOReportReader::keepsChannel("Internal Statistics", "Other", true));
}

TEST(GPUMemoryTest, WorkingSetTakesTheLargerLimitAndKeepsAKnownOne) {
  // The first limit is in bytes and the second in MiB: 40960 x 1048576 = 42949672960, which beats
  // the 32 GiB beside it. A 0 on either side means no limit, and without a usable one there is no
  // result.
  EXPECT_EQ(GPUWorkingSet::limit(34'359'738'368, 40'960), 42'949'672'960u);
  EXPECT_EQ(GPUWorkingSet::limit(51'539'607'552, 8'192), 51'539'607'552u);
  EXPECT_EQ(GPUWorkingSet::limit(7, 0), 7u);
  EXPECT_EQ(GPUWorkingSet::limit(0, 16'384), 17'179'869'184u);
  EXPECT_FALSE(GPUWorkingSet::limit(0, std::nullopt));

  GPUWorkingSet cell;
  EXPECT_EQ(cell.refresh({[] { return std::uint64_t(100); }, [] { return std::nullopt; }}), 100u);
  // A refresh that finds no limit reports that to its caller but leaves the stored 100 in place,
  // so cached() still has a value to give.
  EXPECT_FALSE(cell.refresh({[] { return std::uint64_t(0); }, [] { return std::uint32_t(0); }}));
  EXPECT_EQ(cell.cached(), 100u);

  FixtureTree tree;
  writeMachine(tree);
  // With an amdgpu card the limit is the card's total video memory from mem_info_vram_total.
  EXPECT_EQ(GPUWorkingSet::live(tree.root()).recommended(), 8589934592u);

  // A reading needs at least one of its two values: with neither there is none, with one the other
  // field stays empty.
  EXPECT_FALSE(GPUMemoryReader({}, [] { return std::nullopt; }).read());
  EXPECT_EQ(GPUMemoryReader({}, [] { return std::uint64_t(5); }).read(),
            (GPUMemoryReading{std::nullopt, 5}));
}

TEST(KernelGPUFilesTest, ParsesClockLevelsAndTimeInState) {
  // The star marks the current level, which is returned beside the list. Text without a usable
  // number gives no result instead of a partial one.
  EXPECT_EQ(parseDPMLevels("0: 500Mhz\n1: 1800Mhz *\n"), (DPMLevels{{500, 1800}, 1800}));
  EXPECT_FALSE(parseDPMLevels("0: fast\n"));
  EXPECT_FALSE(parseTimeInState(""));
  EXPECT_FALSE(parseTimeInState("1000 x\n"));
  std::vector<std::int64_t> residencies(3, 0);
  // 1500 lies midway between 1000 and 2000, so the 100 ticks are split evenly and their weighted
  // mean is 1500 again.
  spreadOverLevels({500, 1000, 2000}, 1500, 100, residencies);
  EXPECT_EQ(residencies, (std::vector<std::int64_t>{0, 50, 50}));
  // Ticks are added to what the list already holds, and a clock above the table counts wholly for
  // the top level: 50 + 10 = 60.
  spreadOverLevels({500, 1000, 2000}, 9000, 10, residencies);
  EXPECT_EQ(residencies, (std::vector<std::int64_t>{0, 50, 60}));
}

}  // namespace
}  // namespace vorbel
