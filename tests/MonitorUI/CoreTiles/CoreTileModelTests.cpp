// The card core tiles' models as functions: empty states, mosaic, per-core bars, top apps, the
// core type split and the rings, checked against worked examples.
#include "MonitorUI/CardModel/MachineCardModel.h"
#include "MonitorUI/CoreTiles/Tile06CoreMosaic.h"
#include "MonitorUI/CoreTiles/Tile07Rings.h"
#include "MonitorUI/CoreTiles/Tile10CoreTypeSplit.h"
#include "MonitorUI/CoreTiles/Tile12PerCoreBars.h"
#include "MonitorUI/CoreTiles/Tile14TopApps.h"
#include "MonitorUI/Theme/HeatRamp.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "MonitorUI/CoreTiles/CoreTileFixtures.h"
#include "ZidedezUzar/Board/HeatBand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorbel {
namespace {

using namespace test_support;
using Empty = Tile06To14Empty;

// NaN never equals itself, so the tests feed it in as a bad reading and compare what the models
// turn it into.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

MetricsSnapshot snapshotWithoutCPU() { return snapshotAt(0); }

// A CPU reading with an empty core list means measuring, while no CPU reading at all means no
// data. Offline is decided before the cores are looked at: that case carries a core with a load
// and still comes out offline.
TEST(CoreTileEmpty, ChosenFromTheEntryByOneRule) {
  struct Case {
    MachineStatus status;
    std::optional<MetricsSnapshot> snapshot;
    std::optional<Empty> expected;
  };
  const MetricsSnapshot noCores = snapshotWithCores({});
  const MetricsSnapshot someCores = snapshotWithCores(cores(CoreType::general, 0, {0.5}));
  const std::vector<Case> cases{
      {MachineStatus::live, someCores, std::nullopt},
      {MachineStatus::live, noCores, Empty::measuring()},
      {MachineStatus::live, snapshotWithoutCPU(), Empty::noData("No core data")},
      {MachineStatus::live, std::nullopt, Empty::noData("No core data")},
      {MachineStatus::waiting, std::nullopt, Empty::noData("No core data")},
      {MachineStatus::offline, someCores, Empty::offline()},
      {MachineStatus::notSetUp, std::nullopt, Empty::offline()},
  };
  for (const Case& c : cases) {
    // One entry goes through both models, so the mosaic and the bars cannot drift apart in how
    // they choose their empty state.
    const MachineEntry entry = entryOf(c.status, c.snapshot);
    EXPECT_EQ(Tile06CoreMosaicModel::make(entry).empty, c.expected) << static_cast<int>(c.status);
    EXPECT_EQ(Tile12PerCoreBarsModel::make(entry, {}).empty, c.expected) << static_cast<int>(c.status);
  }
  EXPECT_EQ(Empty::noData("No core data"), Empty::noData("No core data"));
  // A no-data state worded "Offline" must stay distinct from the real offline state, which has its
  // own symbol.
  EXPECT_NE(Empty::noData("Offline"), Empty::offline());
  EXPECT_EQ(Empty::measuring().symbolName(), "hourglass");
  EXPECT_EQ(Empty::offline().symbolName(), "circle.dashed");
  EXPECT_EQ(Empty::noData("x").symbolName(), "minus.circle");
}

TEST(CoreMosaicModel, GroupsRowsOfSixAndGridSizes) {
  // The efficiency cores are passed first, yet the performance group must lead: the order of
  // groups comes from the core type, not from the sample.
  const MachineEntry entry = liveWithCores(joined(spreadCores(CoreType::efficiencyCore, 12, 4), spreadCores(CoreType::performanceCore, 0, 12)),
                                          chipWith(12, 4, 16));
  const Tile06CoreMosaicModel model = Tile06CoreMosaicModel::make(entry);
  ASSERT_EQ(model.groups.size(), 2u);
  EXPECT_EQ(model.groups[0].label, "Performance cores");
  EXPECT_EQ(model.groups[0].rows.size(), 2u);
  EXPECT_EQ(model.groups[1].rows.size(), 1u);
  EXPECT_EQ(model.groups[1].rows[0].size(), 4u);
  // Cells are 36 wide with gaps of 6. Six cells give 6 * 36 + 5 * 6 = 246, two rows give 2 * 36 +
  // 6 = 78, and a row of four gives 4 * 36 + 3 * 6 = 162.
  EXPECT_EQ((Tile06MosaicGrid{model.groups[0].rows}.size()), (Size{246, 78}));
  EXPECT_EQ((Tile06MosaicGrid{model.groups[1].rows}.size()), (Size{162, 36}));
  EXPECT_EQ(model.chipLine, "M5 Pro \u00B7 16 cores");
  EXPECT_FALSE(model.empty);
}

// The chip line counts the cores the chip reports, not the hardware threads the sample lists;
// only a chip that reports no count is counted by its cells.
TEST(CoreMosaicModel, ChipLineCountsTheChipsCores) {
  struct Case {
    const char* chip;
    std::optional<std::int64_t> reported;
    int cells;
    const char* line;
  };
  const std::vector<Case> cases{
      {"AMD Ryzen 3 3200U", 2, 4, "AMD Ryzen 3 3200U \u00B7 2 cores"},
      {"12th Gen Intel(R) Core(TM) i7-1260P", 12, 16, "12th Gen Intel(R) Core(TM) i7-1260P \u00B7 12 cores"},
      {"AMD EPYC", std::nullopt, 4, "AMD EPYC \u00B7 4 cores"},
  };
  for (const Case& c : cases) {
    // In the first two cases the cells outnumber the reported cores, so a line counted from the
    // cells would read 4 and 16 instead of 2 and 12.
    const MachineEntry entry = liveWithCores(spreadCores(CoreType::general, 0, c.cells), chipWith(std::nullopt, std::nullopt, c.reported, c.chip));
    EXPECT_EQ(Tile06CoreMosaicModel::make(entry).chipLine, c.line);
  }
}

TEST(CoreMosaicModel, CellsClampAndOrderLoads) {
  // Out of order, with index 1 twice (first kept), a zero, an overload and a NaN.
  const MachineEntry entry = liveWithCores({{2, CoreType::general, kNaN, {}},
                                            {1, CoreType::general, 0, {}},
                                            {1, CoreType::general, 0.9, {}},
                                            {0, CoreType::general, 1.4, {}}});
  const Tile06CoreMosaicModel model = Tile06CoreMosaicModel::make(entry);
  ASSERT_EQ(model.groups.size(), 1u);
  const auto& row = model.groups[0].rows[0];
  ASSERT_EQ(row.size(), 3u);
  // A cell holds id, load, fill and heat. The overload of 1.4 is cut to 1 before fill and heat are
  // taken from it.
  EXPECT_EQ(row[0], (Tile06CoreMosaicModel::Cell{0, 1, 1, heatOfLoad(1)}));
  // The first reading of index 1 wins, so the load is 0 and not 0.9. An idle core still fills 0.04
  // of its cell, which tells it from a placeholder with fill 0.
  EXPECT_EQ(row[1], (Tile06CoreMosaicModel::Cell{1, 0, 0.04, heatOfLoad(0)}));
  EXPECT_EQ(row[2].load, 0);
  // The average counts every reading of the sample, the repeated one too.
  ASSERT_TRUE(model.averageLoad);
  // The NaN counts as 0 and 1.4 as 1, so the average is 1.9 / 4 = 0.475. Dividing by the three
  // cells shown would give another figure.
  EXPECT_DOUBLE_EQ(*model.averageLoad, (0 + 0 + 0.9 + 1) / 4);
}

TEST(CoreMosaicModel, PlaceholdersWithoutCores) {
  const MachineEntry entry = liveWithCores({}, chipWith(4, 2));
  const Tile06CoreMosaicModel model = Tile06CoreMosaicModel::make(entry);
  ASSERT_EQ(model.groups.size(), 2u);
  // Placeholders take negative ids, which cannot clash with the core indices from 0 up used in
  // these samples. Numbering restarts at -1 in each group, so the second of two efficiency
  // placeholders is -2.
  EXPECT_EQ(model.groups[0].rows[0].front(), (Tile06CoreMosaicModel::Cell{-1, 0, 0, 0}));
  EXPECT_EQ(model.groups[1].rows[0].back().id, -2);
  // With no reported total and no real cells there is nothing to count, so the line is the chip's
  // name alone; placeholders are not counted as cores.
  EXPECT_EQ(model.chipLine, "M5 Pro");
  EXPECT_FALSE(model.averageLoad);
  EXPECT_EQ(model.empty, Empty::measuring());
  EXPECT_EQ(model.spokenCells(), "Measuring");
}

TEST(CoreMosaicModel, SpokenCellsListEveryGroup) {
  const MachineEntry entry =
      liveWithCores(joined(cores(CoreType::performanceCore, 0, {0.42, 0.17}), cores(CoreType::efficiencyCore, 2, {0.03, 0.05})));
  // Loads are spoken as whole percents without a sign, and the unit is said once at the end of
  // each group.
  EXPECT_EQ(Tile06CoreMosaicModel::make(entry).spokenCells(), "Performance cores: 42, 17 percent. Efficiency cores: 3, 5 percent");
  const MachineEntry general = liveWithCores(cores(CoreType::general, 0, {0.5}));
  EXPECT_EQ(Tile06CoreMosaicModel::make(general).spokenCells(), "Cores: 50 percent");
}

TEST(CoreMosaicModel, GridMarksTrackThenClippedFill) {
  const Tile06MosaicGrid grid{{{{3, 0.5, 0.5, 0.2}, {-1, 0, 0, 0}}}};
  const auto marks = grid.marks(ColorScheme::dark);
  ASSERT_EQ(marks.size(), 4u);
  EXPECT_EQ(marks[0].id, "track 3");
  EXPECT_EQ(marks[1].id, "track -1");
  // The second cell starts at 36 + 6 = 42. Tracks come before fills in the list, and a placeholder
  // has a track like a real cell.
  EXPECT_EQ(marks[1].frame, (Rect{{42, 0}, {36, 36}}));
  EXPECT_EQ(marks[2].id, "fill 3");
  // A fill of 0.5 covers 18 of the 36 points and starts at y 18, so it grows from the bottom edge.
  // The clip checked below gives this plain rectangle the cell's rounded corners.
  EXPECT_EQ(marks[2].frame, (Rect{{0, 18}, {36, 18}}));
  ASSERT_TRUE(marks[2].clip);
  EXPECT_EQ(marks[2].clip->radius, 8);
  EXPECT_EQ(marks[2].color, heatRamp(0.2));
}

TEST(PerCoreBarsModel, PeaksNeverBelowTheLoad) {
  // The four peaks meet a load of 0.35 in turn: 0.8 is above it and kept, 0.2 is below and raised
  // to 0.35, NaN falls back to 0.35, and an absent peak stays absent.
  const Tile12PeakMap peaks{{0, 0.8}, {1, 0.2}, {2, kNaN}, {3, std::nullopt}};
  const auto model = Tile12PerCoreBarsModel::groupsOf(CPUStats{cores(CoreType::general, 0, {0.35, 0.35, 0.35, 0.35, 1.4}), {}},
                                                    ChipProfile::m5Pro(), false, peaks);
  ASSERT_EQ(model.groups.size(), 1u);
  const auto& bars = model.groups[0].bars;
  EXPECT_EQ(bars[0].peak, 0.8);
  EXPECT_EQ(bars[1].peak, 0.35);
  EXPECT_EQ(bars[2].peak, 0.35);
  EXPECT_EQ(bars[3].peak, std::nullopt);
  EXPECT_EQ(bars[4].load, 1);
  EXPECT_EQ(tile12SpokenLoads("Cores", bars), "Cores: 35, 35, 35, 35, 100 percent");

  const auto marks = Tile12Bars::marks({bars[0]}, 132, ColorScheme::dark);
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(marks[1].id, "fill 0");
  // The fill is 0.35 of the bar height: 0.35 * 132 = 46.2. The peak of 0.8 sits at 0.8 * 132 =
  // 105.6 in the same scale.
  EXPECT_NEAR(marks[1].frame.size.height, 46.2, 1e-9);
  EXPECT_EQ(marks[2].id, "peak 0");
  // Centred 105.6 above the bar's bottom edge (at 133), reaching 2 past each side.
  EXPECT_NEAR(133 - marks[2].frame.midY(), 105.6, 1e-9);
  EXPECT_EQ(marks[2].frame.minX(), 0);
  // The bar is 11 wide and the mark adds 2 on each side, which makes 15.
  EXPECT_EQ(marks[2].frame.size.width, 15);
}

TEST(PerCoreBarsModel, PlaceholdersKeepTheChipsShape) {
  // CPU stats without cores mean measuring, and the chip's 4 and 6 cores set the number of
  // placeholder bars, so the last efficiency bar has id -6.
  const auto measuring = Tile12PerCoreBarsModel::groupsOf(CPUStats{}, chipWith(4, 6), false, {});
  ASSERT_EQ(measuring.groups.size(), 2u);
  EXPECT_EQ(measuring.groups[1].bars.size(), 6u);
  EXPECT_EQ(measuring.groups[1].bars.back().id, -6);
  EXPECT_EQ(measuring.empty, Empty::measuring());
  // With neither cores nor chip counts there is no shape to keep, so no group is made and the
  // empty state stands alone.
  const auto bare = Tile12PerCoreBarsModel::groupsOf(std::nullopt, chipWith(std::nullopt, std::nullopt), false, {});
  EXPECT_TRUE(bare.groups.empty());
  EXPECT_EQ(bare.empty, Empty::noData("No core data"));
  // A total without a split by type gives a single general group. The third argument marks the
  // machine offline and takes precedence over the missing CPU reading.
  const auto general = Tile12PerCoreBarsModel::groupsOf(std::nullopt, chipWith(std::nullopt, std::nullopt, 8), true, {});
  ASSERT_EQ(general.groups.size(), 1u);
  EXPECT_EQ(general.groups[0].type, CoreType::general);
  EXPECT_EQ(general.empty, Empty::offline());
}

// A chip profile can come from a file anyone could have written: a count of a million cores
// (or 2^31) builds no more placeholders than the most cores anything draws.
TEST(PerCoreBarsModel, PlaceholdersNeverOutnumberTheMostCoresDrawn) {
  const ChipProfile chip = chipWith(2, 1'000'000);
  const auto bars = Tile12PerCoreBarsModel::groupsOf(std::nullopt, chip, false, {});
  ASSERT_EQ(bars.groups.size(), 2u);
  EXPECT_EQ(bars.groups[0].bars.size(), 2u);
  // The limit applies to each group by itself: the two performance placeholders are kept beside a
  // full efficiency group.
  EXPECT_EQ(bars.groups[1].bars.size(), static_cast<std::size_t>(CPUStats::maxCores));
  const auto mosaic = Tile06CoreMosaicModel::make(liveWithCores({}, chip));
  ASSERT_EQ(mosaic.groups.size(), 2u);
  std::size_t cells = 0;
  // The mosaic breaks a group into rows, so the cells are summed over the rows before they are
  // compared with the limit.
  for (const auto& row : mosaic.groups[1].rows) cells += row.size();
  EXPECT_EQ(cells, static_cast<std::size_t>(CPUStats::maxCores));
}

TEST(PerCoreBarsModel, PeaksComeFromTheStoreOnlyWithOne) {
  // A null store is accepted and gives an empty map.
  EXPECT_TRUE(tile12Peaks(cores(CoreType::general, 0, {0.5}), nullptr).empty());
}

// All apps share pid 42 and, by default, one bundle ID. Tests with several apps therefore also
// show that rows are not merged by either.
ProcessUsage app(std::string name, double percent, std::int64_t processes = 1, std::optional<std::string> bundle = "com.example") {
  ProcessUsage usage;
  usage.pid = 42;
  usage.name = std::move(name);
  usage.bundleID = std::move(bundle);
  usage.cpuPercent = percent;
  usage.processCount = processes;
  return usage;
}

// Fill measures against one core and heat against the whole machine. 143.4 percent fills the row
// completely, but on 12 cores its heat input is 1.434 / 12 = 0.1195. Without a core count the heat
// input is capped at 1. A NaN gives an empty, unheated row with a dash as its number.
TEST(TopAppsModel, RowsFillAndHeat) {
  struct Case {
    double percent;
    std::optional<std::int64_t> coreCount;
    double fill;
    double heatInput;
    const char* number;
  };
  const std::vector<Case> cases{
      {143.4, 12, 1, 1.434 / 12, "143"},
      {143.4, std::nullopt, 1, 1, "143"},
      {50, 4, 0.5, 0.125, "50"},
      {380, 4, 1, 0.95, "380"},
      {kNaN, 4, 0, 0, "\u2013"},
  };
  for (const Case& c : cases) {
    ProcessStats processes;
    processes.topByCPU = {app("Compiler", c.percent)};
    const auto model = Tile14TopAppsModel::make(processes, c.coreCount, false);
    ASSERT_EQ(model.rows.size(), 1u);
    EXPECT_DOUBLE_EQ(model.rows[0].fill, c.fill) << c.percent;
    EXPECT_DOUBLE_EQ(model.rows[0].heat, heatOfLoad(c.heatInput)) << c.percent;
    EXPECT_EQ(model.rows[0].percent.number, c.number);
  }
}

TEST(TopAppsModel, FirstFiveInOrderWithDetailAndSpeech) {
  ProcessStats processes;
  for (int i = 0; i < 7; ++i) processes.topByCPU.push_back(app("App " + std::to_string(i), 100 - i, i + 1));
  // 380 percent on four cores is a load of 0.95, which adds the word "hot" to the speech. App 2 at
  // 98 percent is 0.245 of the machine and gets no such word.
  processes.topByCPU[0].cpuPercent = 380;
  const auto model = Tile14TopAppsModel::make(processes, 4, false);
  ASSERT_EQ(model.rows.size(), 5u);
  EXPECT_EQ(model.rows[4].slot, 4);
  EXPECT_EQ(model.rows[4].name, "App 4");
  // App 0 has one process, so its detail is left out; the detail appears from two processes on and
  // is spoken between name and percent.
  EXPECT_EQ(model.rows[0].detail, std::nullopt);
  EXPECT_EQ(model.rows[1].detail, "2 processes");
  EXPECT_EQ(tile14SpokenRow(model.rows[0]), "App 0, 380 percent, hot");
  EXPECT_EQ(tile14SpokenRow(model.rows[2]), "App 2, 3 processes, 98 percent");
}

TEST(TopAppsModel, EmptyStates) {
  // An empty list means the apps are still being measured, while an absent reading means there is
  // no app data.
  EXPECT_EQ(Tile14TopAppsModel::make(ProcessStats{}, 4, false).empty, Empty::measuring());
  EXPECT_EQ(Tile14TopAppsModel::make(std::nullopt, 4, false).empty, Empty::noData("No app data"));
  ProcessStats some;
  some.topByCPU = {app("Old", 50)};
  MetricsSnapshot snapshot = snapshotAt(0);
  snapshot.processes = some;
  // The snapshot still holds an app, yet the offline status decides.
  EXPECT_EQ(Tile14TopAppsModel::make(entryOf(MachineStatus::offline, snapshot)).empty, Empty::offline());
  EXPECT_EQ(Tile14TopAppsModel::make(entryOf(MachineStatus::waiting, std::nullopt)).empty, Empty::noData("No app data"));
  // Without a chip count the live snapshot's cores give one.
  MachineEntry live = entryOf(MachineStatus::live, snapshot, machineInfo("Studio", chipWith(std::nullopt, std::nullopt)));
  live.snapshot.edit().cpu = CPUStats{cores(CoreType::general, 0, {0, 0}), {}};
  live.snapshot.edit().processes->topByCPU = {app("Half", 100)};
  // 100 percent is one full core; over the two cores of the snapshot that is a heat input of 0.5.
  EXPECT_DOUBLE_EQ(Tile14TopAppsModel::make(live).rows[0].heat, heatOfLoad(0.5));
}

using Split = Tile10CoreTypeSplitModel;

// Kinds run from fastest to slowest whatever order the cores come in. A sample with cores decides
// alone: one type only gives no split, even when the chip lists 4 and 4. The chip's counts are
// used when the entry has no snapshot.
TEST(CoreTypeSplitModel, KindsFromCoresElseChip) {
  const Split::Kinds pe{CoreType::performanceCore, CoreType::efficiencyCore, std::nullopt};
  EXPECT_EQ(Split::kindsOf(liveWithCores(joined(cores(CoreType::efficiencyCore, 4, {0.1}), cores(CoreType::performanceCore, 0, {0.9})))), pe);
  EXPECT_EQ(Split::kindsOf(liveWithCores(cores(CoreType::general, 0, {0.1, 0.2}))), std::nullopt);
  EXPECT_EQ(Split::kindsOf(liveWithCores(cores(CoreType::performanceCore, 0, {0.1}), chipWith(4, 4))), std::nullopt);
  EXPECT_EQ(Split::kindsOf(entryOf(MachineStatus::waiting, std::nullopt, machineInfo("Studio", chipWith(4, 4)))), pe);
  const auto three = Split::kindsOf(liveWithCores({{0, CoreType::efficiencyCore, 0, {}}, {1, CoreType::superCore, 0, {}}, {2, CoreType::performanceCore, 0, {}}}));
  EXPECT_EQ(three, (Split::Kinds{CoreType::superCore, CoreType::performanceCore, CoreType::efficiencyCore}));
}

TEST(CoreTypeSplitModel, NowValuesAddUpToTheTotal) {
  const Split::Kinds two{CoreType::performanceCore, CoreType::efficiencyCore, std::nullopt};
  // Each type's figure is its share of the whole machine, not its own average: 4 * 0.9 / 8 = 45
  // percent and 4 * 0.1 / 8 = 5 percent, which add up to the total of 50.
  const auto eight = joined(cores(CoreType::performanceCore, 0, {0.9, 0.9, 0.9, 0.9}), cores(CoreType::efficiencyCore, 4, {0.1, 0.1, 0.1, 0.1}));
  const Split model = Split::make({}, {}, {}, eight, two, true);
  EXPECT_EQ(model.totalNow, (StatText{"50", "%"}));
  EXPECT_EQ(model.fastNow, (StatText{"45", "%"}));
  EXPECT_EQ(model.slowNow, (StatText{"5", "%"}));
  // With two kinds the third value is missing, not 0, so it does not look like an idle core type.
  EXPECT_TRUE(model.thirdNow.isMissing());
  EXPECT_EQ(Tile10CoreTypeSplit::spokenSplit(model), "By core type: Performance cores 45%, Efficiency cores 5%");

  // Rounding makes fast plus slow exceed the total: the third is 0, never negative.
  const Split::Kinds three{CoreType::superCore, CoreType::performanceCore, CoreType::efficiencyCore};
  // Each busy core adds 0.015 / 3, half a percent, and the total is 1 percent. The fast part
  // rounds up to 1 and uses up the total, so the other two must read 0 for the parts to add up.
  const std::vector<CoreStats> odd{{0, CoreType::superCore, 0.015, {}}, {1, CoreType::performanceCore, 0.015, {}}, {2, CoreType::efficiencyCore, 0, {}}};
  const Split rounded = Split::make({}, {}, {}, odd, three, true);
  EXPECT_EQ(rounded.totalNow.number, "1");
  EXPECT_EQ(rounded.fastNow.number, "1");
  EXPECT_EQ(rounded.slowNow.number, "0");
  EXPECT_EQ(rounded.thirdNow.number, "0");

  // No cores at all gives missing values; a 0 here would claim an idle machine.
  const Split none = Split::make({}, {}, {}, {}, two, true);
  EXPECT_TRUE(none.totalNow.isMissing());
  EXPECT_TRUE(none.fastNow.isMissing());
}

TEST(CoreTypeSplitModel, SeriesClampAndGapWhereAPartIsMissing) {
  const Split::Kinds three{CoreType::superCore, CoreType::performanceCore, CoreType::efficiencyCore};
  // A NaN becomes 0 and 1.5 becomes 1, but an absent point stays a gap, and the total has a gap at
  // the same place, since a sum without one part would read too low. At index 0 the total is 0.2 +
  // 0.1 + 0.1 = 0.4; at index 3 it is 1 + 0.1 + 0.1, capped at 1.
  const Split model = Split::make({0.2, 0.3, kNaN, 1.5}, {0.1, std::nullopt, 0.1, 0.1}, {0.1, 0.1, 0.1, 0.1, 0.9}, {}, three, true);
  EXPECT_EQ(model.fastShare, (ShareSeries{0.2, 0.3, 0.0, 1.0}));
  EXPECT_EQ(model.middle[1], std::nullopt);
  EXPECT_EQ(model.total[1], std::nullopt);
  EXPECT_NEAR(*model.total[0], 0.4, 1e-12);
  EXPECT_EQ(model.total[3], 1.0);
  EXPECT_TRUE(Split::make({0.2}, {0.1}, {}, {}, three, false).total.empty());
}

// The rings are made from a card, not from an entry, so test entries pass through the card model
// first. The other inputs stay fixed, which leaves the entry as the one thing that varies.
MachineCardModel cardOf(const MachineEntry& entry) {
  return MachineCardModel::build(entry, {}, {}, heardAt(1), LastSeenFormat{});
}

TEST(RingsModel, RingsNeedTheirPartsTemperature) {
  MetricsSnapshot s = snapshotWithCores(cores(CoreType::general, 0, {1.3}));
  s.gpu = GPUStats{};
  s.gpu->load = 0.5;
  MemoryStats memory;
  memory.pressureLevel = MemoryPressureLevel::warn;
  memory.pressure = 0.5;
  s.memory = memory;
  // The CPU has a temperature and the GPU has none, so one sample covers both a drawn and an empty
  // ring.
  s.temperatures = TemperatureStats{180, std::nullopt, {}};
  const RingsModel model = RingsModel::make(cardOf(liveEntry(s)));
  ASSERT_EQ(model.rings.size(), 3u);
  // The load of 1.3 is cut to a full ring.
  EXPECT_EQ(model.rings[0].fraction, 1);
  ASSERT_TRUE(model.rings[0].heat);
  EXPECT_EQ(model.rings[1], RingsModel::Ring{});  // a GPU load without its temperature
  // Memory needs no temperature of its own: its pressure of 0.5 is the fraction, and the heat is a
  // separate value.
  EXPECT_EQ(model.rings[2], (RingsModel::Ring{0.5, 0.68}));
  ASSERT_TRUE(model.temperatureHeat);

  s.temperatures = std::nullopt;
  const RingsModel cold = RingsModel::make(cardOf(liveEntry(s)));
  // The CPU load is still there, but without a temperature the ring falls back to the empty one,
  // and the temperature text takes the theme's off colour.
  EXPECT_EQ(cold.rings[0], RingsModel::Ring{});
  EXPECT_TRUE(cold.temperature.isMissing());
  EXPECT_EQ(cold.temperatureColor(ColorScheme::dark), Theme::colors(ColorScheme::dark).off);
}

TEST(RingsModel, OfflineCardsAndSpeech) {
  const RingsModel offline = RingsModel::make(cardOf(entryOf(MachineStatus::waiting, std::nullopt)));
  for (const auto& ring : offline.rings) EXPECT_EQ(ring, RingsModel::Ring{});
  EXPECT_EQ(offline.accessibilityValue, "CPU load no reading, GPU active no reading, memory pressure no reading");
  // rfind with position 0 matches at the start alone, so this checks the prefix and leaves the
  // rest of the label open.
  EXPECT_EQ(offline.accessibilityLabel.rfind("Studio, CPU no reading", 0), 0u);
  // The state is optional: the check accepts a card without one, and fails if a waiting machine is
  // presented as plainly calm.
  EXPECT_FALSE(offline.state && offline.state->isPlainCalm());
}

}  // namespace
}  // namespace vorbel
