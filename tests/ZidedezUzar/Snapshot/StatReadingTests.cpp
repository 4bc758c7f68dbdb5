/*
 * Checks how a raw value becomes a StatReading, which joins display text, a number and an optional
 * heat level, and how clocks are judged as slowed down. The number agrees with the rounded text
 * rather than the raw input, and the level is judged on rounded figures for temperatures and
 * loads, so a tile cannot show a limit while being coloured as below it. The second half follows
 * the slowdown path: clusters are reduced to throttle signals, the signals are compared with a
 * full speed, and ChipProfile::slowdown names the cause. Tests that switch the process-wide
 * temperature unit switch it back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ZidedezUzar/Board/ChipProfile.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"
#include "ZidedezUzar/Snapshot/StatReading.h"
#include "ZidedezUzar/Snapshot/TemperatureUnit.h"

namespace vorbel {
namespace {

const std::string kMinus = "\u2212";

// Without a package limit the chip gives power readings no heat level, which some tests need.
ChipProfile chip(std::optional<double> packageLimit = std::nullopt) {
  ChipProfile profile{"M5 Pro", {194, 212}, {194, 212}};
  profile.cpuPackageLimitWatts = packageLimit;
  return profile;
}

// Leaves out the optional arguments of make, so readings that depend on a pressure level, a
// slowdown flag or a memory limit get no heat level through this helper.
StatReading reading(StatKind kind, std::optional<double> value) {
  return StatReading::make(kind, value, chip());
}

TEST(StatReadingTest, TemperaturesAreRoundedBeforeJudging) {
  // 94.5 rounds to 95 and so reaches the warm limit exactly; unrounded it would still be calm.
  // With limits of 90 and 95 the same value is hot.
  EXPECT_EQ(StatReading::temperature(94.5, {95, 200}),
            (StatReading{{"95", "\u00B0F"}, 95, HeatLevel::warm}));
  EXPECT_EQ(StatReading::temperature(94.5, {90, 95}).level, HeatLevel::hot);
  EXPECT_EQ(StatReading::temperature(NAN, {90, 95}), StatReading::missing());
  // The text is converted from the rounded Fahrenheit figure: 97.6 becomes 98, which is 36.7 and
  // shows as 37, while converting 97.6 directly would show 36. The number and the heat level stay
  // in Fahrenheit.
  setCurrentTemperatureUnit(TemperatureUnit::celsius);
  EXPECT_EQ(StatReading::make(StatKind::cpuTemp, 97.6, chip()),
            (StatReading{{"37", "\u00B0C"}, 98, HeatLevel::calm}));
  setCurrentTemperatureUnit(TemperatureUnit::fahrenheit);
}

TEST(StatReadingTest, LoadsAndShares) {
  // Loads turn warm at 70% and hot at 90%, judged after rounding to whole percents: 0.695 becomes
  // 0.7 and is warm, 0.6949 becomes 0.69 and is calm.
  EXPECT_EQ(reading(StatKind::cpuLoad, 0.695), (StatReading{{"70", "%"}, 0.7, HeatLevel::warm}));
  EXPECT_EQ(reading(StatKind::gpuLoad, 0.6949), (StatReading{{"69", "%"}, 0.69, HeatLevel::calm}));
  EXPECT_EQ(reading(StatKind::coreLoads, 0.9).level, HeatLevel::hot);
  EXPECT_EQ(reading(StatKind::cpuLoad, NAN), StatReading::missing());
  EXPECT_EQ(reading(StatKind::cpuLoad, 1e11), StatReading::missing());
  // The share itself is not judged for a clock. The level comes from the slowdown flag: hot when
  // true, calm when false, none when unknown.
  EXPECT_EQ(reading(StatKind::gpuClock, 0.2).level, std::nullopt);
  EXPECT_EQ(StatReading::make(StatKind::gpuClock, 0.2, chip(), std::nullopt, true).level, HeatLevel::hot);
  EXPECT_EQ(StatReading::make(StatKind::gpuClock, 0.2, chip(), std::nullopt, false).level, HeatLevel::calm);
  // A percentage of memory pressure says nothing about heat by itself; the level comes from the
  // separate pressure argument.
  EXPECT_EQ(reading(StatKind::memoryPressure, 0.5), (StatReading{{"50", "%"}, 0.5, std::nullopt}));
  EXPECT_EQ(StatReading::make(StatKind::memoryPressure, 0.5, chip(), MemoryPressureLevel::critical).level,
            HeatLevel::hot);
}

TEST(StatReadingTest, PowerIsJudgedAgainstThePackageLimit) {
  // The rounded 45 W is 90% of the 50 W limit and so hot; 36 W is 72% and warm. A limit of zero
  // counts as no limit, so no share is computed from it.
  EXPECT_EQ(StatReading::make(StatKind::power, 45.4, chip(50)), (StatReading{{"45", "W"}, 45, HeatLevel::hot}));
  EXPECT_EQ(StatReading::make(StatKind::power, 36, chip(50)).level, HeatLevel::warm);
  EXPECT_EQ(StatReading::make(StatKind::power, 45.4, chip(0)).level, std::nullopt);
  EXPECT_EQ(StatReading::make(StatKind::power, 45.4, chip()).level, std::nullopt);
  EXPECT_EQ(reading(StatKind::power, -1), StatReading::missing());
}

TEST(StatReadingTest, GPUMemoryShareIsHotOnlyAboveNinetyPercent) {
  const auto gpuMemory = [](double bytes, std::optional<double> limit) {
    return StatReading::make(StatKind::gpuMemory, bytes, chip(), std::nullopt, std::nullopt, limit);
  };
  // Both limits are exclusive here, unlike those for loads: exactly 90% is still warm and exactly
  // 70% still calm.
  EXPECT_EQ(gpuMemory(9e9, 10e9).level, HeatLevel::warm);
  EXPECT_EQ(gpuMemory(9.1e9, 10e9).level, HeatLevel::hot);
  EXPECT_EQ(gpuMemory(7e9, 10e9).level, HeatLevel::calm);
  // Without a usable limit the amount is still shown, but gets no level.
  EXPECT_EQ(gpuMemory(9e9, 0).level, std::nullopt);
  EXPECT_EQ(gpuMemory(1'610'612'736, std::nullopt), (StatReading{{"1.5", "GB"}, 1.5, std::nullopt}));
  EXPECT_EQ(gpuMemory(-1, 10e9), StatReading::missing());
}

TEST(StatReadingTest, FormattedKindsTakeTheirValueFromTheText) {
  // The number is in the unit of the text, so 1.5 here stands for more than the 999 in the next
  // check. Numbers from two such readings can be compared only if their units match.
  EXPECT_EQ(reading(StatKind::networkDown, 1'500'000), (StatReading{{"1.5", "MB/s"}, 1.5, std::nullopt}));
  EXPECT_EQ(reading(StatKind::networkDown, 999'400), (StatReading{{"999", "KB/s"}, 999, std::nullopt}));
  // The thousands comma has to survive being read back: "1,235" gives 1235, not 1.
  EXPECT_EQ(reading(StatKind::fans, 1234.6), (StatReading{{"1,235", "rpm"}, 1235, std::nullopt}));
  EXPECT_EQ(reading(StatKind::fans, -3), StatReading::missing());
  // Battery power may be negative, and its typographic minus must be understood when the text is
  // read back. A negative fan speed is missing instead.
  EXPECT_EQ(reading(StatKind::batteryPower, -8.2), (StatReading{{kMinus + "8", "W"}, -8, std::nullopt}));
  EXPECT_EQ(reading(StatKind::modelsLoaded, 2), (StatReading{{"2", ""}, 2, std::nullopt}));
  EXPECT_EQ(reading(StatKind::swapActivity, 2'500'000), (StatReading{{"2.5", "MB/s"}, 2.5, std::nullopt}));
  EXPECT_EQ(reading(StatKind::tokensPerSecond, 41.7), (StatReading{{"42", "tok/s"}, 42, std::nullopt}));
  EXPECT_EQ(reading(StatKind::swap, 2'147'483'648), (StatReading{{"2.0", "GB"}, 2, std::nullopt}));
}

TEST(StatReadingTest, KindsWithoutASingleNumberAreMissing) {
  // These kinds have no single figure to show, so they stay missing even when a value is passed
  // in.
  for (StatKind kind : {StatKind::cpuClock, StatKind::throttle, StatKind::neuralEngine, StatKind::memoryUsed,
                        StatKind::memoryBreakdown, StatKind::diskFree, StatKind::topCPUApps,
                        StatKind::topMemoryApps, StatKind::aiModels}) {
    EXPECT_EQ(reading(kind, 1), StatReading::missing()) << rawValue(kind);
  }
  // Runs over the whole enum, so a newly added kind is held to the same rule.
  for (StatKind kind : allCases<StatKind>()) EXPECT_EQ(reading(kind, std::nullopt), StatReading::missing());
}

TEST(ClockSlowdownTest, Words) {
  EXPECT_EQ(pillText(ClockSlowdown::heat), "slowed by heat");
  EXPECT_EQ(pillText(ClockSlowdown::lowPowerMode), "Low Power mode");
  EXPECT_EQ(spokenPhrase(ClockSlowdown::lowPowerMode), "in Low Power mode");
  EXPECT_EQ(spokenPhrase(ClockSlowdown::lowerClock), "running at a lower speed");
  // A lower clock without a known cause is filtered out, while heat passes through unchanged.
  EXPECT_EQ(shown(ClockSlowdown::lowerClock), std::nullopt);
  EXPECT_EQ(shown(ClockSlowdown::heat), ClockSlowdown::heat);
}

TEST(ClockSlowdownTest, RuleOrder) {
  using P = ThermalPressure;
  using S = ThermalState;
  // The arguments are load, clock, full speed, thermal pressure, thermal state and low power mode.
  // A slowdown needs a load of at least 0.5 and a gap of more than 200 MHz: 200.5 counts, and
  // exactly 200 in the next check does not.
  EXPECT_EQ(ChipProfile::slowdown(0.5, 3000, 3200.5, {}, {}, {}), ClockSlowdown::lowerClock);
  EXPECT_EQ(ChipProfile::slowdown(0.5, 3000, 3200, {}, {}, {}), std::nullopt);
  EXPECT_EQ(ChipProfile::slowdown(0.49, 1000, 3200, {}, {}, {}), std::nullopt);
  EXPECT_EQ(ChipProfile::slowdown(NAN, 1000, 3200, {}, {}, {}), std::nullopt);
  EXPECT_EQ(ChipProfile::slowdown(0.9, std::nullopt, 3200, {}, {}, {}), std::nullopt);
  // Low Power mode is asked first and wins even under heavy pressure.
  EXPECT_EQ(ChipProfile::slowdown(0.9, 1000, 3200, P::heavy, {}, true), ClockSlowdown::lowPowerMode);
  // When a pressure reading exists it decides alone: moderate is not heat, even though the state
  // is critical. The state is consulted only when there is no pressure, as in the next check.
  EXPECT_EQ(ChipProfile::slowdown(0.9, 1000, 3200, P::moderate, S::critical, {}), ClockSlowdown::lowerClock);
  EXPECT_EQ(ChipProfile::slowdown(0.9, 1000, 3200, {}, S::serious, false), ClockSlowdown::heat);
  EXPECT_EQ(ChipProfile::slowdown(0.9, 1000, 3200, P::sleeping, S::nominal, {}), ClockSlowdown::heat);
}

// Fills in clusters but no cores, because the throttle signals under test are taken from clusters.
MetricsSnapshot withClusters(std::vector<ClusterStats> clusters) {
  MetricsSnapshot snapshot{WallTime{}, MachineID::thisMac()};
  snapshot.cpu = CPUStats{{}, std::move(clusters)};
  return snapshot;
}

TEST(ThrottleSignalsTest, TheFastestClassPresentStandsForTheCPU) {
  // The super cluster is chosen although the performance cluster is far busier: the core class
  // decides before the load does.
  const auto snapshot = withClusters({{"S", CoreType::superCore, {0}, 0.2, 1000, 4000},
                                      {"P", CoreType::performanceCore, {1}, 0.9, 900, 3000}});
  const auto signals = snapshot.throttle();
  EXPECT_EQ(signals.cpuClusterType, CoreType::superCore);
  EXPECT_EQ(signals.cpuLoad, 0.2);
  EXPECT_EQ(signals.gpuLoad, std::nullopt);
}

TEST(ThrottleSignalsTest, FirstOfEqualLoadsAndClockedGeneralClusters) {
  // With equal loads the first cluster in the list wins, so the order of the clusters matters.
  const auto twoP = withClusters({{"P0", CoreType::performanceCore, {0}, 0.5, 1000},
                                  {"P1", CoreType::performanceCore, {1}, 0.5, 2000}});
  EXPECT_EQ(twoP.throttle().cpuClockMHz, 1000);
  // Among general clusters one without a clock is passed over, however busy it is, since there is
  // nothing to compare with full speed.
  const auto general = withClusters({{"g0", CoreType::general, {0}, 0.9},
                                     {"g1", CoreType::general, {1}, 0.1, 2000}});
  EXPECT_EQ(general.throttle().cpuClockMHz, 2000);
  const auto unclocked = withClusters({{"g0", CoreType::general, {0}, 0.9}});
  // If no general cluster has a clock, the signals stay entirely empty; not even the load is
  // reported.
  EXPECT_EQ(unclocked.throttle(), ThrottleSignals{});
  EXPECT_EQ(unclocked.cpuSlowdown(chip()), std::nullopt);
}

TEST(ThrottleSignalsTest, ASuperClusterIsComparedWithTheChipsFullSpeed) {
  // The cluster runs above its own stated maximum of 4000, so it is not slowed by that measure.
  // Once the chip gives 4608, the gap is 308 MHz and the same clock counts as lowered.
  auto snapshot = withClusters({{"S", CoreType::superCore, {0}, 0.6, 4300, 4000}});
  ChipProfile m5 = chip();
  EXPECT_EQ(snapshot.cpuSlowdown(m5), std::nullopt);
  m5.superFullSpeedMHz = 4608;
  EXPECT_EQ(MetricsSnapshot::cpuFullSpeedMHz(snapshot.throttle(), m5), 4608);
  EXPECT_EQ(snapshot.cpuSlowdown(m5), ClockSlowdown::lowerClock);
  snapshot.thermalPressure = ThermalPressure::heavy;
  EXPECT_TRUE(snapshot.isCPUSlowedByHeat(m5));
}

TEST(ThrottleSignalsTest, MarginIsStrict) {
  // The gap is 201 MHz here and 200 after the change below, so one megahertz decides. The load of
  // 0.5 sits exactly on its own limit, which is inclusive.
  auto snapshot = withClusters({{"P", CoreType::performanceCore, {0}, 0.5, 2799, 3000}});
  EXPECT_EQ(snapshot.cpuSlowdown(chip()), ClockSlowdown::lowerClock);
  snapshot.cpu->clusters[0].clockMHz = 2800;
  EXPECT_EQ(snapshot.cpuSlowdown(chip()), std::nullopt);
}

TEST(ThrottleSignalsTest, GPUSlowdown) {
  MetricsSnapshot snapshot{WallTime{}, MachineID::thisMac()};
  EXPECT_EQ(snapshot.gpuSlowdown(), std::nullopt);
  // The GPU brings its own full speed, so no chip is needed: the gap is 900 MHz at 80% load. With
  // no pressure reading, the critical thermal state makes it heat.
  snapshot.gpu = GPUStats{0.8, 500, 1400};
  snapshot.thermalState = ThermalState::critical;
  EXPECT_TRUE(snapshot.isGPUSlowedByHeat());
  EXPECT_EQ(snapshot.throttle().gpuFullSpeedMHz, 1400);
}

}  // namespace
}  // namespace vorbel
