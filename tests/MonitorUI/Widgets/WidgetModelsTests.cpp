// The per-widget models built from a machine card: the stat line's scaling and states, the
// cores' groups and hour lines, the heat ribbon's cells and hottest moment, the memory gauge
// and swap mark, and the power share and peak caption.
#include "MonitorUI/MachineFixtures.h"
#include "MonitorUI/Widgets/CoresWidgetModel.h"
#include "MonitorUI/Widgets/HeatWidgetModel.h"
#include "MonitorUI/Widgets/MemoryWidgetModel.h"
#include "MonitorUI/Widgets/PowerWidgetModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorbel {
namespace {

using namespace test_support;
using Series = std::vector<std::optional<double>>;
// Stands in the tests below for a broken reading. The models treat it as missing and don't limit
// it to the end of a range.
constexpr double kInf = std::numeric_limits<double>::infinity();

const LastSeenFormat kFormat{DateFormatStyle::none, DateFormatStyle::short_, "en_US", "UTC"};

MachineCardModel cardOf(MachineEntry entry) { return MachineCardModel::build(entry, {}, {}, heardAt(0), kFormat); }

// The chip can be passed in because the scaling and the power limit come from it, not from the
// snapshot.
MachineCardModel liveCard(MetricsSnapshot s, ChipProfile chip = ChipProfile::m5Pro()) {
  return cardOf(liveEntry(std::move(s), machineInfo("Office Mac", std::move(chip))));
}

// The snapshot stays in the entry even for an offline machine, so the tests can show that the
// models leave out readings that are present.
MachineCardModel cardWithStatus(MachineStatus status, MetricsSnapshot s = snapshotAt(0)) {
  return cardOf(entryOf(status, std::move(s), machineInfo("Office Mac")));
}

// Changes just the package limit of a copy of the preset. nullopt stands for a chip without a
// known limit.
ChipProfile chipWithLimit(std::optional<double> watts) {
  ChipProfile chip = ChipProfile::m5Pro();
  chip.cpuPackageLimitWatts = watts;
  return chip;
}

TEST(StatWidgetModel, LineValuesAreCleanedAndScaledPerStat) {
  const ChipProfile& chip = ChipProfile::m5Pro();
  // These are the two ends of the temperature line's scale: 100 below warmAt maps to 0 and 12
  // above hotAt maps to 1.
  const double low = chip.cpuTempF.warmAt - 100, high = chip.cpuTempF.hotAt + 12;
  // Infinity, NAN and the absurdly large 2e12 become gaps. They keep their place in the series, so
  // the remaining values stay at the right time.
  EXPECT_EQ(StatWidgetModel::lineValues({low, high, std::nullopt, kInf, 2e12, NAN}, WidgetStat::cpuTemp, chip),
            (Series{0.0, 1.0, std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
  // Finite values outside the scale are not clamped here: a temperature below the low end goes
  // negative, and a load of 1.5 below stays 1.5.
  EXPECT_LT(*StatWidgetModel::lineValues({low - 10}, WidgetStat::cpuTemp, chip)[0], 0);
  EXPECT_EQ(StatWidgetModel::lineValues({0.25, 1.5}, WidgetStat::gpuLoad, chip), (Series{0.25, 1.5}));
  // With a usable limit, power is a share of it: 10 / 40 = 0.25 and 20 / 40 = 0.5.
  EXPECT_EQ(StatWidgetModel::lineValues({10.0, 20.0}, WidgetStat::power, chipWithLimit(40)), (Series{0.25, 0.5}));
  // A limit of 0 can't be divided by, so the largest reading takes its place: 10 / 20 = 0.5 and 20
  // / 20 = 1.
  EXPECT_EQ(StatWidgetModel::lineValues({10.0, 20.0, std::nullopt}, WidgetStat::power, chipWithLimit(0)),
            (Series{0.5, 1.0, std::nullopt}));
  // With no limit and no reading above 0 there is nothing to divide by. The values become 0, the
  // negative one included.
  EXPECT_EQ(StatWidgetModel::lineValues({0.0, -1.0}, WidgetStat::power, chipWithLimit(std::nullopt)), (Series{0.0, 0.0}));
}

TEST(StatWidgetModel, StatesByPresenceAndLevel) {
  MetricsSnapshot s = snapshotAt(0);
  s.gpu = GPUStats{};
  s.gpu->load = 0.75;
  const StatWidgetModel warm(WidgetStat::gpuLoad, liveCard(s), Series{0.5});
  EXPECT_EQ(warm.state, StateStyle::warm(ColorScheme::dark));
  EXPECT_EQ(warm.spoken(), "Office Mac, GPU active, 75 %, Warm");
  EXPECT_TRUE(warm.reading.calmIsWhite);
  // One real value in the history is enough for the line not to count as flat.
  EXPECT_FALSE(warm.lineIsFlat());

  // The entry still holds the 0.75 load and a history is passed in, yet the offline model shows
  // neither.
  const StatWidgetModel offline(WidgetStat::gpuLoad, cardWithStatus(MachineStatus::offline, s), Series{0.5});
  EXPECT_EQ(offline.state, StateStyle::offline(ColorScheme::dark));
  EXPECT_EQ(offline.reading.text, StatText::missing());
  EXPECT_FALSE(offline.reading.level);
  EXPECT_TRUE(offline.lastHour.empty());
  EXPECT_TRUE(offline.lineIsFlat());
  EXPECT_FALSE(offline.showsLastHourCaption());

  const StatWidgetModel notSetUp(WidgetStat::cpuTemp, cardWithStatus(MachineStatus::notSetUp), std::nullopt);
  EXPECT_EQ(notSetUp.state->word, "Not set up");
  EXPECT_EQ(notSetUp.state->symbolName, "circle.dashed");
  EXPECT_FALSE(notSetUp.reading.calmIsWhite);

  // The current reading is present, but a history made up of gaps alone still gives a flat line.
  const StatWidgetModel gaps(WidgetStat::gpuLoad, liveCard(s), Series{std::nullopt, std::nullopt});
  EXPECT_TRUE(gaps.lineIsFlat());
}

TEST(CoresWidgetModel, GroupsHourLinesAndSpokenText) {
  MetricsSnapshot s = snapshotAt(0);
  std::vector<CoreStats> all = cores(CoreType::performanceCore, 0, {0.12, 0.30, 0.05, 0.07});
  // Efficiency cores continue the numbering at 4, so their indices don't clash with those of the
  // performance cores.
  for (const CoreStats& c : cores(CoreType::efficiencyCore, 4, {0.03, 0.01})) all.push_back(c);
  all.push_back({0, CoreType::performanceCore, 0.9, std::nullopt});  // a repeated index is dropped
  s.cpu = CPUStats{all, {}};
  // The NAN average must come out as a dash in the hour line and be left out of the spoken text
  // altogether.
  const std::map<CoreType, double> hour{{CoreType::performanceCore, 0.2}, {CoreType::efficiencyCore, NAN}};
  const CoresWidgetModel live(liveCard(s), hour);
  ASSERT_EQ(live.groups.size(), 2u);
  EXPECT_EQ(live.groups[0].bars.size(), 4u);
  EXPECT_EQ(live.hourLine(CoreType::performanceCore), "Last hour 20%");
  EXPECT_EQ(live.hourLine(CoreType::efficiencyCore), "Last hour \u2013");
  // The first performance core is read as 12 percent, which shows that the first entry for index 0
  // wins over the later one at 0.9.
  EXPECT_EQ(live.spoken(),
            "Office Mac. Performance cores: 12, 30, 5, 7 percent, last hour 20 percent. Efficiency cores: 3, 1 percent");

  const CoresWidgetModel offline(cardWithStatus(MachineStatus::offline, s), hour);
  EXPECT_TRUE(offline.hourAverages.empty());
  EXPECT_FALSE(offline.hasLoads());
  EXPECT_EQ(offline.hourLine(CoreType::performanceCore), " ");
  EXPECT_EQ(offline.spoken(), "Office Mac, Offline");
  // Offline keeps placeholder groups in place of the real cores. Their bars have negative ids,
  // while the real cores here count up from 0.
  EXPECT_FALSE(offline.groups.empty());
  EXPECT_LT(offline.groups[0].bars[0].id, 0);

  // Without CPU readings the hour averages passed in are not spoken either, which leaves just the
  // machine's name.
  const CoresWidgetModel noCPU(liveCard(snapshotAt(0)), hour);
  EXPECT_FALSE(noCPU.hasLoads());
  EXPECT_EQ(noCPU.spoken(), "Office Mac");
}

TEST(HeatWidgetModel, CellsHottestAndCaption) {
  EXPECT_EQ(HeatWidgetModel::cellHeight(0.45), 10);
  EXPECT_EQ(HeatWidgetModel::cellHeight(1), 40);
  // Between 0.45 and 1 the height grows in a straight line from 10 to 40. 0.725 is halfway, so it
  // gives 25.
  EXPECT_DOUBLE_EQ(HeatWidgetModel::cellHeight(0.725), 25);
  struct Ago {
    int slots;
    std::string text;
  };
  // A slot is ten minutes. Five slots are 50 minutes, and from six on the text changes to hours,
  // rounded to the nearest: 9 slots are 90 minutes and 11 are 110, and both read 2 h.
  for (const Ago& a : {Ago{0, "just now"}, Ago{1, "10 min ago"}, Ago{5, "50 min ago"}, Ago{6, "1 h ago"}, Ago{9, "2 h ago"},
                       Ago{11, "2 h ago"}})
    EXPECT_EQ(HeatWidgetModel::agoText(a.slots), a.text);

  // 72 slots of ten minutes cover the 12 hours, with the newest at index 71.
  Series ribbon(72, std::nullopt);
  ribbon[10] = 95.0;
  ribbon[60] = 95.0;
  ribbon[61] = kInf;
  ribbon[62] = 2e12;
  ribbon[70] = 90.0;
  const HeatWidgetModel live(liveCard(snapshotAt(0)), ribbon);
  ASSERT_EQ(live.cells.size(), 72u);
  EXPECT_TRUE(live.cells[10] && live.cells[60] && live.cells[70]);
  EXPECT_FALSE(live.cells[61] || live.cells[62]);
  // Slots 10 and 60 tie at 95 and the later one wins: 71 - 60 = 11 slots ago, which reads 2 h. The
  // infinite and the 2e12 slots are newer and larger but don't count as readings.
  EXPECT_EQ(live.caption, "Hottest 95\u00B0F, 2 h ago");
  EXPECT_TRUE(live.hottest);

  const HeatWidgetModel offline(cardWithStatus(MachineStatus::offline), ribbon);
  EXPECT_TRUE(offline.cells.empty());
  EXPECT_EQ(offline.caption, "Last 12 hours");
  EXPECT_EQ(offline.cpu.state, StateStyle::offline(ColorScheme::dark));
  // The fallback caption is for the eye and is kept out of the spoken text.
  EXPECT_EQ(offline.spoken().find("Last 12 hours"), std::string::npos);

  const HeatWidgetModel empty(liveCard(snapshotAt(0)), Series(72, std::nullopt));
  EXPECT_FALSE(empty.hasCells());
  EXPECT_FALSE(empty.hottest);
}

TEST(MemoryWidgetModel, GaugeBreakdownAndSwapMark) {
  MetricsSnapshot s = snapshotAt(0);
  MemoryStats memory;
  // Above the gauge's full range on purpose: a finite pressure is limited to 1, while the infinite
  // one further down leaves the gauge without a value.
  memory.pressure = 1.3;
  memory.pressureLevel = MemoryPressureLevel::warn;
  // The ull suffix is needed, because 16 << 30 doesn't fit in a 32-bit int.
  memory.totalBytes = 16ull << 30;
  memory.usedBytes = 8ull << 30;
  s.memory = memory;
  s.swap = SwapStats{3ull << 30, 8ull << 30};
  const MemoryWidgetModel warn(liveCard(s), std::nullopt);
  EXPECT_EQ(warn.pressure, 1.0);
  EXPECT_EQ(warn.parts.size(), 3u);  // app, cached and free: no kernel or compressed part
  EXPECT_EQ(warn.swapState, StateStyle::hot(ColorScheme::dark));
  EXPECT_EQ(warn.swapWord, "Over 2 GB");
  EXPECT_EQ(warn.spoken(), warn.stat.spoken() + ", " + *warn.usedText);

  memory.pressureLevel = MemoryPressureLevel::normal;
  memory.pressure = kInf;
  s.memory = memory;
  // Half a gigabyte is below the 2 GB mark, so swap is named as in use but gets the plain state.
  s.swap = SwapStats{std::uint64_t(0.5 * (1ull << 30)), 8ull << 30};
  const MemoryWidgetModel normal(liveCard(s), std::nullopt);
  EXPECT_FALSE(normal.pressure);
  EXPECT_EQ(normal.swapState, StateStyle::plain(ColorScheme::dark));
  EXPECT_EQ(normal.swapWord, "In use");

  MachineCardModel old = liveCard(s);
  // An old reading keeps its swap number but loses the state, so an outdated value raises no alarm
  // colour.
  old.isOldReading = true;
  const MemoryWidgetModel oldModel(old, std::nullopt);
  EXPECT_FALSE(oldModel.swapState);
  EXPECT_NE(oldModel.swap, StatText::missing());

  const MemoryWidgetModel offline(cardWithStatus(MachineStatus::offline, s), std::nullopt);
  EXPECT_FALSE(offline.pressure || offline.usedText || offline.total);
  EXPECT_TRUE(offline.parts.empty());
  EXPECT_EQ(offline.swap, StatText::missing());
}

TEST(PowerWidgetModel, ShareAndPeakCaption) {
  const auto withWatts = [](std::optional<double> watts) {
    MetricsSnapshot s = snapshotAt(0);
    PowerStats power;
    power.packageWatts = watts;
    s.power = power;
    return s;
  };
  struct Case {
    std::optional<double> limit, watts;
    std::optional<std::string> caption;
    std::optional<double> share;
  };
  // 21 / 52.5 = 0.4, and the caption rounds the limit to 53. 70 W of 35 would be 2 and stops at 1,
  // and -3 W stops at 0. A missing or NAN reading loses the share but keeps the caption, which
  // needs just the limit. A limit that is zero, negative, infinite or 2e12 removes both.
  for (const Case& c : {Case{52.5, 21.0, "of ~53 W peak", 0.4}, Case{35, 70.0, "of ~35 W peak", 1.0},
                        Case{35, -3.0, "of ~35 W peak", 0.0}, Case{35, std::nullopt, "of ~35 W peak", std::nullopt},
                        Case{35, NAN, "of ~35 W peak", std::nullopt}, Case{0, 10.0, std::nullopt, std::nullopt},
                        Case{-5, 10.0, std::nullopt, std::nullopt}, Case{kInf, 10.0, std::nullopt, std::nullopt},
                        Case{2e12, 10.0, std::nullopt, std::nullopt}}) {
    SCOPED_TRACE(c.limit.value_or(-1));
    const PowerWidgetModel m(liveCard(withWatts(c.watts), chipWithLimit(c.limit)), std::nullopt);
    EXPECT_EQ(m.caption, c.caption);
    EXPECT_EQ(m.share, c.share);
  }
  const PowerWidgetModel live(liveCard(withWatts(21), chipWithLimit(52.5)), std::nullopt);
  EXPECT_EQ(live.spoken(), live.stat.spoken() + ", 40 percent of the typical peak");
  // Limit and reading are both usable here, so it is the offline status that removes caption and
  // share.
  const PowerWidgetModel offline(cardOf(entryOf(MachineStatus::offline, withWatts(21), machineInfo("M", chipWithLimit(40)))), std::nullopt);
  EXPECT_FALSE(offline.caption || offline.share);
}

}  // namespace
}  // namespace vorbel
