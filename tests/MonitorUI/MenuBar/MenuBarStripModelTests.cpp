/*
 * Checks how a machine entry and a layout of items become the slots of the menu bar strip, and how
 * those slots get their colours. The fixtures build a busy snapshot and a layout; the model turns
 * them into numbers, bars or core bars, with placeholders when the machine is not live. Later
 * tests call the same steps directly: rounding a fill, keeping its heat within the band of its
 * level, and choosing a colour from the palette. The rule running through them is that the rounded
 * picture must never show a hotter band than the level says.
 */
#include "MonitorUI/MenuBar/MenuBarPalette.h"
#include "MonitorUI/MenuBar/MenuBarStripModel.h"
#include "MonitorUI/Theme/HeatRamp.h"
#include "MonitorUI/MachineFixtures.h"
#include "ZidedezUzar/Board/HeatBand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorbel {
namespace {

using namespace test_support;
using Item = MenuBarItem;
using Form = MenuBarForm;

// The largest double below 0.55, where the warm band starts. Exact comparison with it proves that
// a calm value is held just under the warm colour.
constexpr double kBelowWarm = 0.5499999999999999;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Turns pairs of item and form into layout entries in the given order, with true as the third
// field of each.
MenuBarLayout layoutOf(std::vector<std::pair<Item, Form>> shown) {
  std::vector<MenuBarEntry> entries;
  for (auto [item, form] : shown) entries.push_back({item, form, true});
  return MenuBarLayout(entries);
}

// The performance cores go into the list before the super cores, so a model that kept the list
// order would fail the group checks. The loads sit on or near rounding steps: 0.125 and 0.69 are
// both rounded up to the next quarter. There are no GPU, battery or token readings, which the
// placeholder tests rely on.
MetricsSnapshot busySnapshot() {
  MetricsSnapshot s = snapshotAt(0);
  s.temperatures = TemperatureStats{200.4, 150, {}};
  CPUStats cpu;
  cpu.cores = cores(CoreType::performanceCore, 2, {0.125, 0.95});
  auto super = cores(CoreType::superCore, 0, {0.5, 0.69});
  cpu.cores.insert(cpu.cores.end(), super.begin(), super.end());
  s.cpu = cpu;
  MemoryStats memory;
  memory.pressure = 0.42;
  memory.pressureLevel = MemoryPressureLevel::warn;
  s.memory = memory;
  return s;
}

TEST(StripModel, LiveSnapshotGivesSlotsInLayoutOrder) {
  MenuBarLayout layout = layoutOf({{Item::cpuTemp, Form::number}, {Item::everyCore, Form::bar},
                                   {Item::memoryPressure, Form::bar}, {Item::cpuLoad, Form::number}});
  MachineEntry entry = liveEntry(busySnapshot());
  MenuBarStripModel model = MenuBarStripModel::make(&entry, layout, MenuBarLabels::icons, false);
  EXPECT_TRUE(model.isLive);
  // One bar in the layout is enough to give the strip the bar look, even though half of the items
  // are numbers.
  EXPECT_EQ(model.look, MenuBarStyle::bars);
  EXPECT_TRUE(model.showsIcons);
  EXPECT_FALSE(model.showsWords);
  ASSERT_EQ(model.slots.size(), 4u);

  // The heat is taken from the temperature rounded to 200, not from 200.4: 6 of 18 degrees into
  // the band gives 0.6333, where 6.4 would give 0.6389.
  const StripReading* temp = model.slots[0].reading();
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(temp->level, HeatLevel::warm);
  // 200 °F on the 194-212 warm band, clamped inside it.
  EXPECT_NEAR(*temp->heat, 0.55 + 6 * 0.25 / 18, 1e-12);

  const StripCores* c = model.slots[1].cores();
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->groups.size(), 2u);  // super first, then performance
  EXPECT_EQ(c->groups[0][0].fill, 0.5);
  EXPECT_EQ(c->groups[0][1].fill, 0.75);
  EXPECT_EQ(c->groups[0][1].heat, kBelowWarm);  // calm at 69 %: never the warm colour
  EXPECT_EQ(c->groups[1][0].fill, 0.25);
  EXPECT_EQ(c->groups[1][1].level, HeatLevel::hot);

  // 0.42 * 14 = 5.88 rounds to 6 steps. The heat is the fixed 0.68 of the warm level, so it
  // follows the pressure level and not the fill.
  const StripBar* pressure = model.slots[2].bar();
  ASSERT_NE(pressure, nullptr);
  EXPECT_EQ(pressure->fill, 6.0 / 14);
  EXPECT_EQ(pressure->level, HeatLevel::warm);
  EXPECT_EQ(pressure->heat, 0.68);

  // The layout keeps what decides the size of the strip: the form of each slot and the number of
  // cores per group, which is empty for slots that are not core bars.
  MenuBarStripModel::Layout shape = model.layout();
  EXPECT_EQ(shape.slots[1].coreCounts, (std::vector<int>{2, 2}));
  EXPECT_EQ(shape.slots[0].coreCounts, std::vector<int>{});
  EXPECT_EQ(shape.slots[2].form, Form::bar);
}

TEST(StripModel, NotLiveGivesPlaceholders) {
  MenuBarLayout layout = layoutOf({{Item::cpuTemp, Form::number}, {Item::gpuLoad, Form::bar}, {Item::everyCore, Form::bar},
                                   {Item::tokensPerSecond, Form::number}});
  MachineEntry offline = entryOf(MachineStatus::offline, busySnapshot());
  MachineEntry waiting = entryOf(MachineStatus::waiting, std::nullopt);
  MachineEntry liveWithout = entryOf(MachineStatus::live, std::nullopt);
  // Four ways of not being live: no entry at all, offline with a full snapshot, waiting, and live
  // without a snapshot. The offline entry proves that old readings are not shown.
  for (const MachineEntry* entry : std::vector<const MachineEntry*>{nullptr, &offline, &waiting, &liveWithout}) {
    MenuBarStripModel model = MenuBarStripModel::make(entry, layout, MenuBarLabels::words, false);
    EXPECT_FALSE(model.isLive);
    EXPECT_TRUE(model.showsWords);
    ASSERT_EQ(model.slots.size(), 3u) << "tokens per second is left out without a reading";
    EXPECT_EQ(*model.slots[0].reading(), StripReading::missing());
    EXPECT_TRUE(model.slots[1].bar()->isEmpty());
    // No entry: the placeholder chip, which has no core classes and no count.
    std::size_t groups = entry ? 2 : 0;
    ASSERT_EQ(model.slots[2].cores()->groups.size(), groups);
    if (entry) {
      // The counts 6 and 12 come from the chip of the entry, not from the snapshot: the offline
      // one holds just two cores of each class. So the strip has its full width before the first
      // reading comes.
      EXPECT_EQ(model.slots[2].cores()->groups[0].size(), 6u);
      EXPECT_EQ(model.slots[2].cores()->groups[1].size(), 12u);
    }
  }
  // With the last argument set, the tokens slot stays as a placeholder, so the layout gives four
  // slots instead of three.
  MenuBarStripModel kept = MenuBarStripModel::make(nullptr, layout, MenuBarLabels::icons, true);
  ASSERT_EQ(kept.slots.size(), 4u);
  EXPECT_EQ(*kept.slots[3].reading(), StripReading::missing());
}

TEST(StripModel, EmptyLayoutAndUnavailableItems) {
  MachineEntry entry = liveEntry(busySnapshot());
  // Without any item there is no bar either, and the look falls back to numbers.
  MenuBarStripModel none = MenuBarStripModel::make(&entry, layoutOf({}), MenuBarLabels::icons, false);
  EXPECT_TRUE(none.slots.empty());
  EXPECT_EQ(none.look, MenuBarStyle::numbers);

  // The M5 Pro has no efficiency cores; the snapshot has no battery and no GPU memory limit.
  MenuBarLayout layout = layoutOf({{Item::efficiencyCoreLoad, Form::bar}, {Item::batteryPower, Form::number},
                                   {Item::gpuMemory, Form::number}, {Item::tokensPerSecond, Form::number}});
  MenuBarStripModel model = MenuBarStripModel::make(&entry, layout, MenuBarLabels::icons, false);
  EXPECT_TRUE(model.slots.empty());
  // The dropped bar still sets the look.
  EXPECT_EQ(model.look, MenuBarStyle::bars);

  // The flag brings back the tokens slot alone. Items the machine cannot have or gives no reading
  // for stay out.
  MenuBarStripModel kept = MenuBarStripModel::make(&entry, layout, MenuBarLabels::icons, true);
  ASSERT_EQ(kept.slots.size(), 1u);
  EXPECT_EQ(kept.slots[0].item, Item::tokensPerSecond);
  EXPECT_EQ(*kept.slots[0].reading(), StripReading::missing());
}

// One row for the bar function: the reading supplies the level, the fraction supplies the fill,
// and the expected bar lists fill, heat, level and whether the bar is neutral.
struct BarCase {
  const char* name;
  Item item;
  StatReading reading;
  std::optional<double> fraction;
  StripBar expected;
};

TEST(StripModel, BarsMoveInFourteenthsAndKeepInTheirBand) {
  const ChipProfile& chip = ChipProfile::m5Pro();
  StatReading calmLoad = StatReading::make(StatKind::cpuLoad, 0.5, chip);
  StatReading warmPressure = StatReading::make(StatKind::memoryPressure, 0.5, chip, MemoryPressureLevel::warn);
  StatReading plainPressure = StatReading::make(StatKind::memoryPressure, 0.5, chip);
  StatReading swap = StatReading::make(StatKind::swap, 2.0 * 1073741824, chip);
  // The heat follows the rounded fill: 0.69 * 14 = 9.66 gives 10 steps, or 0.714, whose heat would
  // be warm, so it is held just below 0.55. Likewise 0.03 rounds to no step and heat 0. Pressure
  // takes its heat from the level, so it survives a fraction that is not a number, while a load
  // bar becomes empty. Swap has no heat: 0.25 * 14 = 3.5 rounds up to 4 neutral steps.
  const BarCase cases[] = {
      {"half", Item::cpuLoad, calmLoad, 0.5, {7.0 / 14, heatOfLoad(0.5), HeatLevel::calm, false}},
      {"tiny fill keeps its level", Item::cpuLoad, calmLoad, 0.03, {0, 0, HeatLevel::calm, false}},
      {"over full", Item::cpuLoad, calmLoad, 1.7, {1, kBelowWarm, HeatLevel::calm, false}},
      {"calm rounds to 10/14", Item::cpuLoad, calmLoad, 0.69, {10.0 / 14, kBelowWarm, HeatLevel::calm, false}},
      {"not a number", Item::cpuLoad, calmLoad, kNaN, StripBar::empty()},
      {"no fraction", Item::cpuLoad, calmLoad, std::nullopt, StripBar::empty()},
      {"no value", Item::cpuLoad, StatReading::missing(), 0.5, StripBar::empty()},
      {"pressure not a number", Item::memoryPressure, warmPressure, kNaN, {0, 0.68, HeatLevel::warm, false}},
      {"pressure without level", Item::memoryPressure, plainPressure, 0.5, {0.5, std::nullopt, std::nullopt, false}},
      {"plain bar is neutral", Item::swap, swap, 0.25, {4.0 / 14, std::nullopt, std::nullopt, true}},
      {"plain bar without fraction", Item::swap, swap, std::nullopt, StripBar::empty()},
  };
  for (const BarCase& c : cases) EXPECT_EQ(stripBar(c.item, c.reading, c.fraction), c.expected) << c.name;
}

TEST(StripModel, CoreBarsMoveInQuarters) {
  const ChipProfile& chip = ChipProfile::m5Pro();
  // Halves round up: 0.125 * 4 = 0.5 gives one quarter, while 0.12 * 4 = 0.48 gives none. Loads
  // outside 0 to 1 are held at the ends.
  const std::pair<double, double> fills[] = {{0.12, 0}, {0.125, 0.25}, {0.13, 0.25}, {0.69, 0.75}, {1.4, 1}, {-0.2, 0}};
  for (auto [load, fill] : fills) EXPECT_EQ(stripCoreBar(load, chip).fill, fill) << load;
  EXPECT_EQ(stripCoreBar(0.69, chip).heat, kBelowWarm);
  // The bar is full after rounding, so the heat is that of load 1.0, and at least 0.8 because the
  // level is hot.
  EXPECT_EQ(stripCoreBar(0.95, chip).heat, std::max(heatOfLoad(1.0), 0.8));
  // An absurdly large load is treated like one that is not a number and gives an empty bar, unlike
  // 1.4, which is held at full.
  EXPECT_TRUE(stripCoreBar(kNaN, chip).isEmpty());
  EXPECT_TRUE(stripCoreBar(1e13, chip).isEmpty());
}

TEST(StripModel, NumberHeatFollowsTheItemsRule) {
  // A copy of the chip without its package limit, for the case where a share of the power cannot
  // be worked out.
  ChipProfile noLimit = ChipProfile::m5Pro();
  noLimit.cpuPackageLimitWatts.reset();
  const ChipProfile& chip = ChipProfile::m5Pro();
  StatReading warmLoad = StatReading::make(StatKind::cpuLoad, 0.75, chip);
  EXPECT_EQ(StripReading::from(warmLoad, MenuBarItemHeatRule::load, chip).heat, heatOfLoad(0.75));
  EXPECT_DOUBLE_EQ(*StripReading::from(warmLoad, MenuBarItemHeatRule::load, chip).heat, 0.6125);

  // 40 W has to count as a share of 0.8, that is, of a limit of 50 W. Without a limit there is no
  // share, so the number gets no heat.
  StatReading power = StatReading::make(StatKind::power, 40, chip);
  EXPECT_EQ(StripReading::from(power, MenuBarItemHeatRule::powerShare, chip).heat,
            StripHeat::inBand(heatOfLoad(0.8), HeatLevel::warm));
  StatReading unlimited = StatReading::make(StatKind::power, 40, noLimit);
  EXPECT_EQ(StripReading::from(unlimited, MenuBarItemHeatRule::powerShare, noLimit).heat, std::nullopt);

  // The critical level gives the fixed heat 0.92, whatever the pressure figure itself is.
  StatReading hotPressure = StatReading::make(StatKind::memoryPressure, 0.9, chip, MemoryPressureLevel::critical);
  EXPECT_EQ(StripReading::from(hotPressure, MenuBarItemHeatRule::memoryPressure, chip).heat, 0.92);
  EXPECT_EQ(StripReading::from(StatReading::missing(), MenuBarItemHeatRule::load, chip), StripReading::missing());
}

TEST(StripModel, HeatBands) {
  // Calm stays below 0.55, warm runs from 0.55 to just below 0.8, and hot starts at 0.8. A heat
  // outside the band of its level moves to the nearest end; 0.7999999999999999 is the largest
  // double below 0.8.
  EXPECT_EQ(StripHeat::inBand(0.7, HeatLevel::calm), kBelowWarm);
  EXPECT_EQ(StripHeat::inBand(0.2, HeatLevel::warm), 0.55);
  EXPECT_EQ(StripHeat::inBand(0.95, HeatLevel::warm), 0.7999999999999999);
  EXPECT_EQ(StripHeat::inBand(0.3, HeatLevel::hot), 0.8);
  EXPECT_EQ(StripHeat::ofLevel(HeatLevel::warm), 0.68);
}

TEST(StripPalette, NumberColoursByLookAndLiveness) {
  MenuBarPalette light = MenuBarPalette::make(ColorScheme::light);
  MenuBarPalette dark = MenuBarPalette::make(ColorScheme::dark);
  // The two readings lie on either side of the warm limit: 0.54 keeps the plain text colour, 0.55
  // is the first heat that gets a colour.
  StripReading calm{{"40", "%"}, 0.54, HeatLevel::calm};
  StripReading ramp{{"72", "%"}, 0.55, HeatLevel::warm};
  EXPECT_EQ(dark.color(calm, MenuBarStyle::bars, true), dark.text);
  // On a dark bar the ramp keeps its hue but at least lightness 0.80, on a light one at most
  // 0.47: the figure reads at 4.5:1 on either.
  const OKLCH onDark = oklch(dark.color(ramp, MenuBarStyle::bars, true));
  EXPECT_NEAR(onDark.lightness, std::max(heatRampStop(0.55).lightness, 0.80), 0.002);
  EXPECT_NEAR(onDark.hue, heatRampStop(0.55).hue, 1);
  EXPECT_EQ(dark.color(calm, MenuBarStyle::numbers, true), dark.text);
  // In the number look the colour comes from the level, not from the ramp. A strip that is not
  // live, or a missing reading, gets the off colour in place of both.
  EXPECT_EQ(dark.color(ramp, MenuBarStyle::numbers, true), dark.levelColor(HeatLevel::warm));
  EXPECT_EQ(dark.color(ramp, MenuBarStyle::numbers, false), dark.off);
  EXPECT_EQ(dark.color(StripReading::missing(), MenuBarStyle::bars, true), dark.off);
  EXPECT_NEAR(oklch(light.color(ramp, MenuBarStyle::bars, true)).lightness, 0.47, 0.003);
  EXPECT_NEAR(oklch(light.levelColor(HeatLevel::hot)).hue, 25, 1);
  EXPECT_TRUE(light.isLight);
  EXPECT_FALSE(dark.isLight);
}

}  // namespace
}  // namespace vorbel
