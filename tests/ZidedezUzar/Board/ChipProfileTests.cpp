/*
 * Pins the table of known chips and checks how a profile is put together from a chip name, a list
 * of core levels and an optional total. The limits come from the table row whose name matches
 * exactly, while the core counts come only from the levels and total passed in. One test reads the
 * table directly, a second runs a list of cases through matching, and the last reads the resulting
 * counts back through coreClasses and coreCount.
 */
#include <gtest/gtest.h>

#include "ZidedezUzar/Board/ChipProfile.h"

namespace vorbel {
namespace {

using Levels = std::vector<ChipProfile::PerfLevel>;
using Count = std::optional<std::int64_t>;

TEST(ChipProfile, TableHoldsSeventeenChipsWithOneSetOfThresholds) {
  const auto& known = ChipProfile::known();
  // The size is asserted, not just expected, because the fixed indexes up to 16 below would read
  // past the end of a shorter table.
  ASSERT_EQ(known.size(), 17u);
  EXPECT_EQ(known[0], ChipProfile::m5Pro());
  EXPECT_EQ(known[1], ChipProfile::m6());
  EXPECT_EQ(known[2].name, "M1");
  EXPECT_EQ(known[16].name, "M4 Max");
  for (const ChipProfile& chip : known) {
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(chip.cpuTempF, (HeatThresholds{194, 212})) << chip.name;
    EXPECT_EQ(chip.gpuTempF, (HeatThresholds{194, 212})) << chip.name;
    EXPECT_FALSE(chip.gpuWorkingSetBytes) << chip.name;
  }
  EXPECT_EQ(ChipProfile::unknown().name, "Processor");
  EXPECT_EQ(ChipProfile::m1ToM4()[4].cpuPackageLimitWatts, 35);  // M2
  EXPECT_EQ(ChipProfile::m5Pro().superFullSpeedMHz, 4608);
  EXPECT_EQ(ChipProfile::m6().efficiencyCores, 6);
}

// An empty pair of braces in an expected field means the profile must hold no value there, which
// differs from a count of 0.
struct MatchCase {
  const char* what;
  std::string name;
  Levels levels;
  Count total;
  // expected
  std::string chipName;
  std::optional<double> packageLimit;
  Count superCores, performanceCores, efficiencyCores, totalCores;
  std::optional<double> superFullSpeed;
};

TEST(ChipProfile, MatchingTakesLimitsFromTheTableAndCountsFromTheLevels) {
  // Levels of Super 6 and Performance 12 without a total give 6 + 12 = 18. Levels that are single,
  // repeated, out of order or of an unknown class fill no class count but still add up:
  // Performance 4 and Turbo 2 give a total of 6. A given total of 0 is kept as 0.
  const MatchCase cases[] = {
      {"known chip, two classes", "M4 Pro", {{"Performance", 10}, {"Efficiency", 4}}, 14,
       "M4 Pro", 52, {}, 10, 4, 14, {}},
      {"super level brings the full-speed clock", "M5 Pro", {{"Super", 6}, {"Performance", 12}},
       {}, "M5 Pro", 50, 6, 12, {}, 18, 4608},
      {"table counts never carried over", "M5 Pro", {}, {}, "M5 Pro", 50, {}, {}, {}, {}, {}},
      {"unknown chip keeps its name", "AMD Ryzen 7 5800X", {{"Performance", 8}, {"Efficiency", 4}},
       {}, "AMD Ryzen 7 5800X", {}, {}, 8, 4, 12, {}},
      {"empty name", "", {}, {}, "Processor", {}, {}, {}, {}, {}, {}},
      {"classes out of order", "M1", {{"Efficiency", 4}, {"Performance", 4}}, 8, "M1", {}, {}, {},
       {}, 8, {}},
      {"single level", "M1", {{"Performance", 4}}, {}, "M1", {}, {}, {}, {}, 4, {}},
      {"repeated class", "M1", {{"Performance", 4}, {"Performance", 4}}, {}, "M1", {}, {}, {}, {},
       8, {}},
      {"a level that is no class", "M1", {{"Performance", 4}, {"Turbo", 2}}, {}, "M1", {}, {}, {},
       {}, 6, {}},
      {"letter case differs from the row", "m4 pro", {}, {}, "m4 pro", {}, {}, {}, {}, {}, {}},
      {"given total of zero", "M2", {}, 0, "M2", 35, {}, {}, {}, 0, {}},
      {"super level of an unknown chip has no clock", "X9", {{"Super", 2}, {"Efficiency", 2}}, {},
       "X9", {}, 2, {}, 2, 4, {}},
  };
  for (const MatchCase& c : cases) {
    const ChipProfile chip = ChipProfile::matching(c.name, c.levels, c.total);
    EXPECT_EQ(chip.name, c.chipName) << c.what;
    EXPECT_EQ(chip.cpuTempF, (HeatThresholds{194, 212})) << c.what;
    EXPECT_EQ(chip.cpuPackageLimitWatts, c.packageLimit) << c.what;
    EXPECT_EQ(chip.gpuLimitWatts, std::nullopt) << c.what;
    EXPECT_EQ(chip.superCores, c.superCores) << c.what;
    EXPECT_EQ(chip.performanceCores, c.performanceCores) << c.what;
    EXPECT_EQ(chip.efficiencyCores, c.efficiencyCores) << c.what;
    EXPECT_EQ(chip.totalCores, c.totalCores) << c.what;
    EXPECT_EQ(chip.superFullSpeedMHz, c.superFullSpeed) << c.what;
  }
}

TEST(ChipProfile, CoreClassesAndCounts) {
  const ChipProfile m4 = ChipProfile::matching("M4 Pro", {{"Performance", 10}, {"Efficiency", 4}}, 14);
  EXPECT_EQ(m4.coreClasses(),
            (std::vector{CoreType::performanceCore, CoreType::efficiencyCore}));
  EXPECT_TRUE(m4.hasCoreClasses());
  EXPECT_EQ(m4.coreCount(CoreType::performanceCore), 10);
  EXPECT_EQ(m4.coreCount(CoreType::superCore), std::nullopt);
  // The general count is the total of a chip without core classes, so it is empty here even though
  // the total is 14.
  EXPECT_EQ(m4.coreCount(CoreType::general), std::nullopt);

  const ChipProfile unclassed = ChipProfile::matching("M1", {{"Efficiency", 4}, {"Performance", 4}}, 8);
  EXPECT_FALSE(unclassed.hasCoreClasses());
  EXPECT_EQ(unclassed.coreCount(CoreType::general), 8);
  EXPECT_EQ(ChipProfile::matching("", {}, {}).coreCount(CoreType::general), std::nullopt);

  ChipProfile zero = ChipProfile::unknown();
  zero.efficiencyCores = 0;  // a present count of 0 still lists its class
  EXPECT_EQ(zero.coreClasses(), (std::vector{CoreType::efficiencyCore}));
  // Classes are listed as super, performance, efficiency, the same order in which matching accepts
  // them.
  EXPECT_EQ(ChipProfile::m6().coreClasses(),
            (std::vector{CoreType::superCore, CoreType::performanceCore, CoreType::efficiencyCore}));
}

}  // namespace
}  // namespace vorbel
