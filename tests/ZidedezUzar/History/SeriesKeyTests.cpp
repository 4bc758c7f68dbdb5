/*
 * Checks how a snapshot turns into named series values and how series names are written and read
 * back. A key consists of a kind and, for some kinds, a core, fan, core type or cluster name, and
 * its ID is the text form. Sampling walks a snapshot in a fixed order, skipping readings that are
 * missing, not finite or part of a held IOReport part. The remaining tests cover the sets of those
 * parts and the rounding of stored levels back to named states.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ZidedezUzar/History/HistoryLevel.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"
#include "ZidedezUzar/History/SeriesKey.h"

namespace vorbel {
namespace {

using Case = SeriesKey::Case;

TEST(SeriesKey, EveryKeyParsesBackFromItsID) {
  std::vector<SeriesKey> keys;
  // The loop casts plain integers to kinds, so it depends on the enumerators being contiguous and
  // on fanRPM being the last one.
  for (int i = 0; i <= static_cast<int>(Case::fanRPM); ++i) {
    const auto kind = static_cast<Case>(i);
    // These kinds need a core, a fan, a core type or a cluster name and cannot be built from the
    // kind alone; examples of each follow below.
    if (kind == Case::coreTypeShare || kind == Case::clusterLoad || kind == Case::clusterClockMHz ||
        kind == Case::coreLoad || kind == Case::fanRPM) {
      continue;
    }
    keys.emplace_back(kind);
  }
  // The fixed count makes a newly added kind fail here until the test is brought up to date.
  EXPECT_EQ(keys.size(), 33u);
  // These are the awkward payloads: negative numbers, the smallest 64-bit integer, and cluster
  // names that contain or begin with the same dot that separates kind from payload.
  keys.insert(keys.end(), {SeriesKey::coreLoad(7), SeriesKey::coreLoad(-1), SeriesKey::fanRPM(0),
                           SeriesKey::coreTypeShare(CoreType::efficiencyCore),
                           SeriesKey::clusterLoad("a.b"), SeriesKey::clusterClockMHz(".P0"),
                           SeriesKey::coreLoad(std::numeric_limits<std::int64_t>::min())});
  for (const auto& key : keys) EXPECT_EQ(SeriesKey::fromID(key.id()), key) << key.id();
}

TEST(SeriesKey, IDs) {
  EXPECT_EQ(SeriesKey(Case::cpuDieF).id(), "cpuDieF");
  EXPECT_EQ(SeriesKey::coreLoad(7).id(), "coreLoad.7");
  EXPECT_EQ(SeriesKey::coreLoad(-1).id(), "coreLoad.-1");
  EXPECT_EQ(SeriesKey::coreTypeShare(CoreType::superCore).id(), "coreTypeShare.super");
  EXPECT_EQ(SeriesKey::clusterLoad("a.b").id(), "clusterLoad.a.b");
  EXPECT_EQ(SeriesKey::fanRPM(2).id(), "fanRPM.2");
}

TEST(SeriesKey, ParsingTexts) {
  // Inside this test the name hides the Case alias for the kinds, so the table builds its keys
  // through the factory functions.
  struct Case {
    const char* id;
    std::optional<SeriesKey> key;
  };
  // Dots before the kind are skipped, but just one dot is taken after it, so "clusterLoad..a"
  // names the cluster ".a". Numbers may have a plus sign or leading zeros, so different texts can
  // give the same key. The whole rest must be a number: "1.5" fails, and so does
  // 9223372036854775808, one past the largest 64-bit integer, instead of wrapping round. Core type
  // names are case-sensitive.
  const Case cases[] = {
      {"coreLoad.+3", SeriesKey::coreLoad(3)},
      {"coreLoad.03", SeriesKey::coreLoad(3)},
      {"..coreLoad.3", SeriesKey::coreLoad(3)},
      {"clusterLoad..a", SeriesKey::clusterLoad(".a")},
      {"coreTypeShare.general", std::nullopt},
      {"coreTypeShare.Super", std::nullopt},
      {"coreLoad.x", std::nullopt},
      {"coreLoad.", std::nullopt},
      {"coreLoad", std::nullopt},
      {"clusterLoad.", std::nullopt},
      {"coreLoad.+-3", std::nullopt},
      {"coreLoad.-", std::nullopt},
      {"coreLoad.9223372036854775808", std::nullopt},
      {"fanRPM.1.5", std::nullopt},
      {"gpuTemp", std::nullopt},
      {"", std::nullopt},
      {"...", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(SeriesKey::fromID(c.id), c.key) << c.id;
}

TEST(SeriesKey, IOReportPartsOfEachSeries) {
  EXPECT_EQ(SeriesKey::clusterClockMHz("P").ioReportParts(), IOReportParts::cpuClocks());
  EXPECT_EQ(SeriesKey(Case::cpuThrottleFullSpeedMHz).ioReportParts(), IOReportParts::cpuClocks());
  // GPU memory goes with the power and GPU part, not with system memory, so it is skipped whenever
  // that part is held.
  EXPECT_EQ(SeriesKey(Case::gpuMemoryUsedBytes).ioReportParts(), IOReportParts::powerAndGPU());
  EXPECT_EQ(SeriesKey(Case::packageWatts).ioReportParts(), IOReportParts::powerAndGPU());
  // A throttle or cluster load belongs to no IOReport part, although the matching clock series do.
  EXPECT_TRUE(SeriesKey(Case::cpuThrottleLoad).ioReportParts().isEmpty());
  EXPECT_TRUE(SeriesKey::clusterLoad("P").ioReportParts().isEmpty());
}

TEST(IOReportParts, SetOperations) {
  EXPECT_TRUE(IOReportParts::all().contains(IOReportParts::powerAndGPU()));
  EXPECT_TRUE(IOReportParts::all().contains(IOReportParts::cpuClocks()));
  EXPECT_TRUE(IOReportParts::of({}).isEmpty());
  EXPECT_EQ(IOReportParts::of({IOReportParts::powerAndGPU(), IOReportParts::cpuClocks()}),
            IOReportParts::all());
  EXPECT_EQ(IOReportParts::all() - IOReportParts::cpuClocks(), IOReportParts::powerAndGPU());
  EXPECT_EQ(IOReportParts::all() ^ IOReportParts::powerAndGPU(), IOReportParts::cpuClocks());
  EXPECT_TRUE(IOReportParts::powerAndGPU().isDisjoint(IOReportParts::cpuClocks()));

  MetricsSnapshot snapshot;
  // A fresh snapshot counts as holding nothing, and a flag set to false means the same.
  EXPECT_TRUE(heldIOReportParts(snapshot).isEmpty());
  snapshot.powerAndGPUHeld = true;
  snapshot.cpuClocksHeld = false;
  EXPECT_EQ(heldIOReportParts(snapshot), IOReportParts::powerAndGPU());
  snapshot.cpuClocksHeld = true;
  EXPECT_EQ(heldIOReportParts(snapshot), IOReportParts::all());
}

TEST(HistoryLevel, ReadingLevelsBack) {
  // Levels round to the nearest whole number with halves going up here: 1.4 becomes 1 and 2.5
  // becomes 3. A result outside the known levels, such as 4 from 3.5 or -1 from -0.6, gives no
  // state, and neither does NaN.
  EXPECT_EQ(thermalStateFromHistoryLevel(1.4), ThermalState::fair);
  EXPECT_EQ(thermalStateFromHistoryLevel(2.5), ThermalState::critical);
  EXPECT_EQ(thermalStateFromHistoryLevel(3.5), std::nullopt);
  EXPECT_EQ(thermalStateFromHistoryLevel(-0.6), std::nullopt);
  EXPECT_EQ(thermalStateFromHistoryLevel(NAN), std::nullopt);
  // Level 3 exists for the thermal state but not for memory pressure, so each type has its own
  // upper limit.
  EXPECT_EQ(memoryPressureLevelFromHistoryLevel(3), std::nullopt);
  EXPECT_EQ(memoryPressureLevelFromHistoryLevel(0.49), MemoryPressureLevel::normal);
  EXPECT_EQ(historyLevel(ThermalState::serious), 2);
  EXPECT_EQ(historyLevel(MemoryPressureLevel::warn), 1);
}

// The snapshot of a busy machine with every part the history reads.
MetricsSnapshot fullSnapshot() {
  MetricsSnapshot s;
  s.temperatures = TemperatureStats{150.0, 140.0, {}};
  // The loads 0.5, 0.3 and 0.1 are spread over one performance and two efficiency cores so that
  // the mean and the shares by core type come out as different numbers. The efficiency cluster is
  // listed first, which shows that the throttle clock is picked by type and not by position.
  s.cpu = CPUStats{{{0, CoreType::performanceCore, 0.5, std::nullopt},
                    {1, CoreType::efficiencyCore, 0.3, std::nullopt},
                    {2, CoreType::efficiencyCore, 0.1, std::nullopt}},
                   {{"E", CoreType::efficiencyCore, {1, 2}, 0.2, 1000.0, 2000.0},
                    {"P", CoreType::performanceCore, {0}, 0.5, 3000.0, 4000.0}}};
  s.thermalState = ThermalState::fair;
  s.thermalPressure = ThermalPressure::heavy;
  s.lowPowerMode = true;
  s.gpu = GPUStats{0.4, 900.0, 1400.0, 1024, std::nullopt};
  s.power = PowerStats{1.0, 2.0, 0.1, 0.5, 3.1};
  s.memory = MemoryStats{MemoryPressureLevel::warn, 0.6, 16, 10, 6, 3, 1, 4, 2};
  s.swap = SwapStats{5, 8};
  s.swapActivity = SwapActivity{7};
  s.network = NetworkStats{100, 200};
  s.diskActivity = DiskActivity{300, 400};
  s.battery = BatteryStats{-12.0, std::nullopt, true};
  // Of the four runners, one is left unset and one gets a negative rate. The sum must use just the
  // 10 and the 5.
  s.runners = std::vector<RunnerState>(4);
  (*s.runners)[0].tokensPerSecond = 10;
  (*s.runners)[2].tokensPerSecond = -1;
  (*s.runners)[3].tokensPerSecond = 5;
  s.fans = std::vector<FanReading>{{0, 1200, std::nullopt, std::nullopt},
                                   {1, 1300, std::nullopt, std::nullopt}};
  return s;
}

// Collects the IDs in the order they are visited and drops the values, so tests can check both
// which series are recorded and their sequence.
std::vector<std::string> sampleIDs(const MetricsSnapshot& snapshot) {
  std::vector<std::string> ids;
  SeriesKey::forEachSample(snapshot, [&](const SeriesKey& key, double) { ids.push_back(key.id()); });
  return ids;
}

TEST(SeriesKeySamples, EveryPartInOrder) {
  // The match is exact, so an extra, missing or moved series fails. Clusters keep the snapshot's
  // order, each with its load followed by its clock, and no share appears for a core type without
  // cores.
  EXPECT_THAT(
      sampleIDs(fullSnapshot()),
      ::testing::ElementsAre(
          "cpuDieF", "gpuDieF", "coreLoad.0", "coreLoad.1", "coreLoad.2", "cpuLoad",
          "coreTypeShare.performance", "coreTypeShare.efficiency", "clusterLoad.E",
          "clusterClockMHz.E", "clusterLoad.P", "clusterClockMHz.P", "cpuThrottleClockMHz",
          "cpuThrottleFullSpeedMHz", "cpuThrottleLoad", "thermalState", "thermalPressure",
          "lowPowerMode", "gpuLoad", "gpuClockMHz", "gpuFullSpeedMHz", "gpuMemoryUsedBytes",
          "cpuWatts", "gpuWatts", "aneWatts", "dramWatts", "packageWatts", "memoryPressure",
          "memoryPressureLevel", "memoryUsedBytes", "memoryAppBytes", "memoryWiredBytes",
          "memoryCompressedBytes", "memoryCachedBytes", "swapUsedBytes", "swapWriteBytesPerSecond",
          "networkInBytesPerSecond", "networkOutBytesPerSecond", "diskReadBytesPerSecond",
          "diskWriteBytesPerSecond", "batteryWatts", "tokensPerSecond", "fanRPM.0", "fanRPM.1"));
}

TEST(SeriesKeySamples, Values) {
  const auto values = SeriesKey::samples(fullSnapshot());
  // (0.5 + 0.3 + 0.1) / 3 = 0.3, the mean over all cores.
  EXPECT_DOUBLE_EQ(values.at(SeriesKey(Case::cpuLoad)), 0.3);
  // A share divides the summed load of one type by the count of all cores, not of that type. The
  // shares 0.5 / 3 and 0.4 / 3 therefore add up to the total load of 0.3.
  EXPECT_DOUBLE_EQ(values.at(SeriesKey::coreTypeShare(CoreType::performanceCore)), 0.5 / 3);
  EXPECT_DOUBLE_EQ(values.at(SeriesKey::coreTypeShare(CoreType::efficiencyCore)), 0.4 / 3);
  EXPECT_FALSE(values.contains(SeriesKey::coreTypeShare(CoreType::superCore)));
  EXPECT_EQ(values.at(SeriesKey(Case::tokensPerSecond)), 15);
  EXPECT_EQ(values.at(SeriesKey(Case::thermalPressure)), 2);
  EXPECT_EQ(values.at(SeriesKey(Case::lowPowerMode)), 1);
  EXPECT_EQ(values.at(SeriesKey(Case::memoryPressureLevel)), 1);
  EXPECT_EQ(values.at(SeriesKey(Case::memoryUsedBytes)), 10);
  EXPECT_EQ(values.at(SeriesKey(Case::gpuMemoryUsedBytes)), 1024);
  EXPECT_EQ(values.at(SeriesKey(Case::cpuThrottleClockMHz)), 3000);  // the performance cluster
}

TEST(SeriesKeySamples, HeldPartsRecordNothingOfTheirSeries) {
  auto powerHeld = fullSnapshot();
  // The snapshot still contains its power and GPU values; the flag alone must keep all nine series
  // from being recorded.
  powerHeld.powerAndGPUHeld = true;
  const auto ids = sampleIDs(powerHeld);
  for (const char* id : {"gpuLoad", "gpuClockMHz", "gpuFullSpeedMHz", "gpuMemoryUsedBytes",
                         "cpuWatts", "gpuWatts", "aneWatts", "dramWatts", "packageWatts"}) {
    EXPECT_THAT(ids, ::testing::Not(::testing::Contains(id)));
  }
  auto clocksHeld = fullSnapshot();
  clocksHeld.cpuClocksHeld = true;
  // Holding the clocks drops the cluster clock and both throttle clock series, while the loads
  // next to them go on being recorded.
  EXPECT_THAT(sampleIDs(clocksHeld),
              ::testing::AllOf(::testing::Not(::testing::Contains("clusterClockMHz.P")),
                               ::testing::Not(::testing::Contains("cpuThrottleClockMHz")),
                               ::testing::Not(::testing::Contains("cpuThrottleFullSpeedMHz")),
                               ::testing::Contains("cpuThrottleLoad"),
                               ::testing::Contains("clusterLoad.P")));
}

TEST(SeriesKeySamples, MissingAndNonFiniteReadingsRecordNothing) {
  // Missing parts give no entries rather than zeros.
  EXPECT_TRUE(SeriesKey::samples(MetricsSnapshot{}).empty());

  auto s = fullSnapshot();
  // Core 1 is an efficiency core, so the NaN spreads into the total load and the efficiency share,
  // and all three series are skipped. The performance share uses the load of core 0 and the number
  // of cores, so it stays.
  s.cpu->cores[1].load = NAN;
  // Runners without a rate record no series at all, which keeps "no reading" apart from a rate of
  // 0.
  s.runners = std::vector<RunnerState>(2);  // no usable rate
  s.temperatures->cpuDieF = INFINITY;
  const auto ids = sampleIDs(s);
  EXPECT_THAT(ids, ::testing::Contains("coreLoad.0"));
  EXPECT_THAT(ids, ::testing::Not(::testing::Contains("coreLoad.1")));
  EXPECT_THAT(ids, ::testing::Not(::testing::Contains("cpuLoad")));
  EXPECT_THAT(ids, ::testing::Not(::testing::Contains("coreTypeShare.efficiency")));
  EXPECT_THAT(ids, ::testing::Contains("coreTypeShare.performance"));
  EXPECT_THAT(ids, ::testing::Not(::testing::Contains("tokensPerSecond")));
  EXPECT_THAT(ids, ::testing::Not(::testing::Contains("cpuDieF")));

  // The clusters are still in the snapshot, but an empty core list silences the cluster series
  // too.
  s.cpu->cores.clear();  // a CPU part without cores records no CPU series
  EXPECT_THAT(sampleIDs(s), ::testing::Not(::testing::Contains("clusterLoad.P")));
}

}  // namespace
}  // namespace vorbel
