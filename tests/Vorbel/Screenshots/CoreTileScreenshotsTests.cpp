// The made-up states the CPU and core tile pictures document.
#include "MonitorUI/CoreTiles/Tile14TopApps.h"
#include "Vorbel/Screenshots/CoreTileScreenshots.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

using namespace CoreTileScreenshots;

// Stamped with the reference date because sampleReadings and gaps go by a sample's time: the tests
// subtract seconds from this stamp to reach earlier moments.
MetricsSnapshot finalSample() {
  MetricsSnapshot s;
  s.timestamp = MockHistory::referenceDate();
  return s;
}

TEST(CoreTileScreenshots, SampleReadingsSetTheFinalCoresAndApps) {
  MetricsSnapshot s = finalSample();
  CPUStats cpu;
  // Counts down from 17 to 0, so cores 17 to 12 are super cores and 11 to 0 performance cores. A
  // load of 0.99 left unadjusted would show as 99 in the list below.
  for (int i = 18; i-- > 0;) cpu.cores.push_back({i, i >= 12 ? CoreType::superCore : CoreType::performanceCore, 0.99, std::nullopt});
  cpu.cores.push_back({18, CoreType::superCore, 0.99, std::nullopt});
  s.cpu = cpu;
  ProcessStats processes;
  // The four apps tie at 50 percent and come in another order than expected below, so both the new
  // order and the loss of Mail must come from sampleReadings.
  for (const char* name : {"Music", "Mail", "Google Chrome", "Xcode"}) {
    ProcessUsage app;
    app.name = name;
    app.cpuPercent = 50;
    processes.topByCPU.push_back(app);
  }
  s.processes = processes;
  const MetricsSnapshot adjusted = *sampleReadings(s);
  std::vector<double> loads;
  // Rounded because the comparison is exact and 0.07 * 100 comes out slightly above 7 in a double.
  for (const CoreStats& core : adjusted.cpu->cores) loads.push_back(std::round(core.load * 100));
  EXPECT_EQ(loads, (std::vector<double>{12, 16, 8, 22, 14, 9, 15, 7, 19, 11, 13, 16, 38, 14, 46, 10, 26, 18, 0}));
  std::vector<std::string> names;
  for (const ProcessUsage& app : adjusted.processes->topByCPU) names.push_back(app.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Google Chrome", "Xcode", "Music"}));

  // Any other sample is recorded as generated.
  s.timestamp -= std::chrono::seconds(1);
  EXPECT_EQ(*sampleReadings(s), s);
}

TEST(CoreTileScreenshots, GapsAndMeasuring) {
  // Ages in seconds before the final sample. The neighbours 19 and 20, 27 and 28, 139 and 140 pin
  // the edges: 20 is the first age dropped, 28 is kept again, and so is 140.
  for (const auto& [age, kept] : std::vector<std::pair<int, bool>>{{0, true}, {19, true}, {20, false}, {27, false}, {28, true}, {100, false}, {139, false}, {140, true}}) {
    MetricsSnapshot s = finalSample();
    s.timestamp -= std::chrono::seconds(age);
    EXPECT_EQ(gaps(s).has_value(), kept) << age;
  }
  MetricsSnapshot s = finalSample();
  // One core and one app go in, so the empty lists below show that measuring clears them while the
  // CPU and process parts stay present.
  s.cpu = CPUStats{{{0, CoreType::general, 0.5, std::nullopt}}, {}};
  s.processes = ProcessStats{};
  s.processes->topByCPU.push_back(ProcessUsage{});
  const MetricsSnapshot adjusted = *measuring(s);
  EXPECT_TRUE(adjusted.cpu->cores.empty());
  EXPECT_TRUE(adjusted.processes->topByCPU.empty());
  EXPECT_EQ(Tile14TopAppsModel::make(adjusted.processes, 4, false).empty, Tile06To14Empty::measuring());
}

TEST(CoreTileScreenshots, ThreeKindsAndOneKindMachines) {
  MetricsSnapshot s = finalSample();
  CPUStats cpu;
  for (int i = 0; i < 14; ++i) cpu.cores.push_back({i, CoreType::performanceCore, 0.1 * (i % 10), 2000.0});
  s.cpu = cpu;
  // Fourteen performance cores at 2000 MHz go in; twelve come out, retyped by position and without
  // a clock.
  const MetricsSnapshot three = *threeKinds(s);
  ASSERT_EQ(three.cpu->cores.size(), 12u);
  EXPECT_EQ(three.cpu->cores[5].type, CoreType::efficiencyCore);
  EXPECT_EQ(three.cpu->cores[6].type, CoreType::superCore);
  EXPECT_EQ(three.cpu->cores[8].type, CoreType::performanceCore);
  EXPECT_EQ(three.cpu->cores[8].clockMHz, std::nullopt);
  EXPECT_TRUE(threeKinds(MetricsSnapshot{})->cpu->cores.empty());

  MachineEntry entry;
  entry.snapshot = s;
  // The chip's core count has to agree with the snapshot: both say 12, though the entry went in
  // with 14 cores.
  const MachineEntry one = oneKindEntry(entry);
  EXPECT_EQ(one.info.chip.name, "One kind");
  EXPECT_FALSE(one.info.chip.hasCoreClasses());
  EXPECT_EQ(one.info.chip.totalCores, 12);
  ASSERT_EQ(one.snapshot->cpu->cores.size(), 12u);
  EXPECT_EQ(one.snapshot->cpu->cores[0].type, CoreType::general);
  EXPECT_EQ(threeKindsEntry().info.name, "m6 mini");
  EXPECT_EQ(threeKindsEntry().info.chip.coreClasses().size(), 3u);
}

}  // namespace
}  // namespace vorbel
