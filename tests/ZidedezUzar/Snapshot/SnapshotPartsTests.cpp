/*
 * Checks the value types a snapshot is built from and the rules they share: absent differs from
 * zero or empty, comparisons follow stated identities, and out-of-range input gives no value or is
 * clamped. Thermal levels, power thresholds and GPU and CPU shares are tried at their boundaries.
 * Alert apps are matched against process readings made by app(), and model totals use readings
 * made by model(). The last tests replace real model and process names with neutral ones while
 * keeping the numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unordered_set>

#include "ZidedezUzar/Snapshot/AlertApp.h"
#include "ZidedezUzar/Board/MachineID.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"
#include "ZidedezUzar/Snapshot/OllamaStats.h"
#include "ZidedezUzar/Snapshot/PowerStats.h"
#include "ZidedezUzar/Snapshot/ProcessStats.h"
#include "ZidedezUzar/Snapshot/ThermalPressure.h"

namespace vorbel {
namespace {

TEST(MachineIDTest, ComparesTextExactly) {
  EXPECT_EQ(MachineID::thisMac().rawValue, "this-mac");
  EXPECT_NE(MachineID{"This-Mac"}, MachineID::thisMac());
  EXPECT_EQ(MachineID{""}.description(), "");
  EXPECT_EQ(MachineID::legacyBrambel().rawValue, "brambel");
}

TEST(MetricsSnapshotTest, OnlyTimestampAndMachineAreRequiredAndAbsentIsNotZero) {
  MetricsSnapshot bare{WallTime{}, MachineID::thisMac()};
  MetricsSnapshot zeros = bare;
  zeros.gpu = GPUStats{};
  // A GPU part with no values inside is still a part, so it makes the two snapshots unequal.
  EXPECT_NE(bare, zeros);
  EXPECT_EQ(bare, (MetricsSnapshot{WallTime{}, MachineID::thisMac()}));
}

TEST(PowerStatsTest, NeuralEngineIsActiveStrictlyAboveHalfAWatt) {
  EXPECT_EQ(PowerStats{}.isNeuralEngineActive(), std::nullopt);
  EXPECT_EQ((PowerStats{.aneWatts = 0.5}).isNeuralEngineActive(), false);
  EXPECT_EQ((PowerStats{.aneWatts = 0.51}).isNeuralEngineActive(), true);
}

TEST(ThermalPressureTest, FromLevelsAndHistory) {
  // Levels are rounded to the nearest whole number, halves upwards: 2.4 becomes 2 (heavy) and 3.5
  // becomes 4 (sleeping), while 4.5 becomes 5, beyond the last level.
  EXPECT_EQ(thermalPressureFromHistoryLevel(2.4), ThermalPressure::heavy);
  EXPECT_EQ(thermalPressureFromHistoryLevel(3.5), ThermalPressure::sleeping);
  EXPECT_EQ(thermalPressureFromHistoryLevel(4.5), std::nullopt);
  // A negative level is refused before rounding, since -0.2 would otherwise round to nominal.
  // Negative zero is not below zero and stays valid.
  EXPECT_EQ(thermalPressureFromHistoryLevel(-0.2), std::nullopt);
  EXPECT_EQ(thermalPressureFromHistoryLevel(-0.0), ThermalPressure::nominal);
  EXPECT_EQ(thermalPressureFromHistoryLevel(NAN), std::nullopt);
  EXPECT_EQ(thermalPressureFromHistoryLevel(INFINITY), std::nullopt);
  EXPECT_EQ(thermalPressureFromLevel(4), ThermalPressure::sleeping);
  EXPECT_EQ(thermalPressureFromLevel(5), std::nullopt);
  EXPECT_EQ(fromRawValue<ThermalPressure>("trapping"), ThermalPressure::trapping);
  EXPECT_FALSE(isHeavyOrWorse(ThermalPressure::moderate));
  EXPECT_TRUE(isHeavyOrWorse(ThermalPressure::heavy));
  EXPECT_EQ(heatLevel(ThermalPressure::moderate), HeatLevel::warm);
  EXPECT_EQ(heatLevel(ThermalPressure::trapping), HeatLevel::hot);
}

ProcessUsage app(std::int32_t pid, std::string name, std::optional<std::string> bundleID = {}) {
  // The numbers are arbitrary but fixed, so later tests can recognise them: 1 is the CPU
  // percentage and the final 2 the process count.
  return ProcessUsage{pid, std::move(name), std::move(bundleID), 1, 2, 3, 4, 0.5, 2};
}

TEST(AlertAppTest, BundleIdentifierAloneOrNameAmongAppsWithout) {
  const AlertApp withID{"Safari", "com.apple.Safari"};
  EXPECT_TRUE(withID.matches(app(1, "Other name", "com.apple.Safari")));
  // Once an alert has a bundle identifier the name no longer counts, so a process with the same
  // name but no identifier is not a match.
  EXPECT_FALSE(withID.matches(app(1, "Safari")));
  const AlertApp withoutID{"builder"};
  EXPECT_TRUE(withoutID.matches(app(1, "builder")));
  // An alert without an identifier only considers processes that lack one too, which keeps an
  // unbundled tool apart from a bundled app of the same name.
  EXPECT_FALSE(withoutID.matches(app(1, "builder", "com.example.builder")));
  EXPECT_FALSE(withoutID.matches(app(1, "Builder")));
  EXPECT_EQ(AlertApp::of(app(1, "Mail", "com.apple.mail")), (AlertApp{"Mail", "com.apple.mail"}));
}

TEST(AlertAppTest, EqualityAndHashCoverNameAndBundleIdentifier) {
  // Of the four entries only the repeated {"A", "id"} collapses, which leaves three.
  const std::unordered_set<AlertApp> apps{{"A"}, {"A", "id"}, {"A", "id"}, {"B", "id"}};
  EXPECT_EQ(apps.size(), 3u);
  EXPECT_NE((AlertApp{"A"}), (AlertApp{"A", ""}));
}

TEST(AlertAppTest, CanonicallyEquivalentNamesAreTheSameApp) {
  // The first name uses the single code point U+00E9, the second an e followed by the combining
  // accent U+0301. Equality treats them as one name, so the hash has to agree or an unordered set
  // would hold the same app twice.
  const AlertApp composed{"Caf\u00E9"};
  const AlertApp decomposed{"Cafe\u0301"};
  EXPECT_EQ(composed, decomposed);
  EXPECT_EQ(std::hash<AlertApp>{}(composed), std::hash<AlertApp>{}(decomposed));
  EXPECT_TRUE(composed.matches(app(1, "Cafe\u0301")));
}

OllamaModel model(std::uint64_t size, std::uint64_t vram) {
  return OllamaModel{.name = "m", .sizeBytes = size, .vramBytes = vram};
}

TEST(OllamaStatsTest, GPUAndCPUBytes) {
  constexpr std::uint64_t GB = 1'000'000'000;
  // Each row pairs a model's total size and GPU bytes with the expected GPU and CPU shares. In the
  // last row 9 GB is reported on the GPU for a model of 8 GB: the GPU share is capped at 8 GB and
  // the CPU share stops at zero instead of wrapping below it.
  const std::pair<std::uint64_t, std::uint64_t> cases[][2] = {
      {{8 * GB, 6 * GB}, {6 * GB, 2 * GB}},
      {{8 * GB, 0}, {0, 8 * GB}},  // on the CPU
      {{8 * GB, 9 * GB}, {8 * GB, 0}},
  };
  for (const auto& [input, expected] : cases) {
    const OllamaStats stats{{model(input.first, input.second)}};
    EXPECT_EQ(stats.gpuBytes(), expected.first);
    EXPECT_EQ(stats.cpuBytes(), expected.second);
  }
  const OllamaStats both{{model(8 * GB, 6 * GB), model(4 * GB, 0)}};
  // The GPU holds 6 + 0 GB and the CPU 2 + 4 GB, so the shares are worked out per model and then
  // added.
  EXPECT_EQ(both.gpuBytes(), 6 * GB);
  EXPECT_EQ(both.cpuBytes(), 6 * GB);
  EXPECT_EQ(OllamaStats{}.gpuBytes(), 0u);
  EXPECT_EQ(OllamaStats{}.cpuBytes(), 0u);
}

// Sizes come from the server: sums past 2^64 stop at the largest count instead of wrapping to a
// small total.
TEST(OllamaStatsTest, SumsSaturate) {
  constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  // The first model alone reaches the limit, so adding the second would wrap. Neither has a
  // remainder on the CPU, which keeps that total at zero.
  const OllamaStats onGPU{{model(most, most), model(1'500'000'000'000, 1'500'000'000'000)}};
  EXPECT_EQ(onGPU.gpuBytes(), most);
  EXPECT_EQ(onGPU.cpuBytes(), 0u);
  const OllamaStats onCPU{{model(most, 0), model(42, 0)}};
  EXPECT_EQ(onCPU.gpuBytes(), 0u);
  EXPECT_EQ(onCPU.cpuBytes(), most);
}

TEST(OllamaModelTest, DetailTextJoinsQuantizationAndParameterSize) {
  OllamaModel m = model(1, 0);
  EXPECT_EQ(m.detailText(), std::nullopt);
  m.parameterSize = "8B";
  m.format = "gguf";
  m.family = "llama";
  // Format and family are set but do not appear; only quantization and parameter size do, and the
  // comma is added only when both are present.
  EXPECT_EQ(m.detailText(), "8B");
  m.quantization = "Q4_K_M";
  EXPECT_EQ(m.detailText(), "Q4_K_M, 8B");
}

TEST(OllamaStatsTest, NeutralNamesChangeOnlyNames) {
  OllamaModel first = model(5, 3);
  first.digest = "abc";
  first.expiresAt = WallTime(std::chrono::milliseconds(42));
  const OllamaStats stats{{first, model(7, 0)}};
  const OllamaStats neutral = stats.withNeutralNames();
  EXPECT_EQ(neutral.models[0].name, "model-1");
  EXPECT_EQ(neutral.models[1].name, "model-2");
  OllamaModel renamed = first;
  renamed.name = "model-1";
  // Comparing against a copy with only the name changed shows that the digest, expiry and sizes
  // are untouched.
  EXPECT_EQ(neutral.models[0], renamed);
}

TEST(ProcessStatsTest, NeutralNamesKeepTwelveSlotsInTheOrderMet) {
  ProcessStats stats;
  // Ten processes fill slots 1 to 10, and neutral process numbers follow the slots, so 109 becomes
  // 10.
  for (std::int32_t pid = 100; pid < 110; ++pid) stats.topByCPU.push_back(app(pid, "cpu"));
  // Process 109 appears here under another name and still maps to slot 10, so the process number
  // identifies it. Processes 200 and 201 take the last two slots, 11 and 12.
  stats.topByMemory = {app(109, "again"), app(200, "mem"), app(201, "mem"), app(202, "mem")};
  stats.topByDisk = {app(203, "disk"), app(100, "first")};
  stats.leftovers = {{"tool", 2, 3}};
  stats.readAt = WallTime{};
  stats.allApps = std::vector<AlertApp>{{"x"}};
  const ProcessStats neutral = stats.withNeutralNames();
  ASSERT_EQ(neutral.topByCPU.size(), 10u);
  EXPECT_EQ(neutral.topByCPU.back().pid, 10);
  EXPECT_EQ(neutral.topByCPU.back().name, "Messages");
  // The app met again keeps its slot; 202 and 203 are past the twelfth and are dropped.
  ASSERT_EQ(neutral.topByMemory.size(), 3u);
  EXPECT_EQ(neutral.topByMemory[0].pid, 10);
  EXPECT_EQ(neutral.topByMemory[1].pid, 11);
  EXPECT_EQ(neutral.topByMemory[2].pid, 12);
  EXPECT_EQ(neutral.topByMemory[2].name, "Terminal");
  EXPECT_EQ(neutral.topByMemory[2].bundleID, "com.apple.Terminal");
  ASSERT_EQ(neutral.topByDisk.size(), 1u);
  // Process 100 was met first in the CPU list, so it gets slot 1 and that slot's name here too.
  // The same process must read alike in each list.
  EXPECT_EQ(neutral.topByDisk[0].name, "Safari");
  EXPECT_EQ(neutral.topByDisk[0].cpuPercent, 1);
  EXPECT_EQ(neutral.topByDisk[0].processCount, 2);
  EXPECT_EQ(neutral.topByGPU, std::nullopt);
  EXPECT_EQ(neutral.leftovers, stats.leftovers);
  // The reading time and the full app list are cleared, while leftovers pass through unchanged.
  EXPECT_EQ(neutral.readAt, std::nullopt);
  EXPECT_EQ(neutral.allApps, std::nullopt);

  stats.topByGPU = std::vector<ProcessUsage>{};
  // An empty GPU list stays empty and does not turn into an absent one.
  EXPECT_EQ(stats.withNeutralNames().topByGPU, std::vector<ProcessUsage>{});
}

}  // namespace
}  // namespace vorbel
