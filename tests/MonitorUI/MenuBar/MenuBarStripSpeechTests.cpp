/*
 * The tests build a board and a layout by hand, pass both to the static functions of
 * MenuBarStripModel, and compare the spoken label and the tooltip as whole strings. No strip is
 * drawn and no steadier takes part, so each answer follows from one board. Most expected strings
 * take item names from the same name() table as the code under test and spell out just the values,
 * units and levels. The temperature unit is shared by the whole process, so the order of setting
 * it and asking for a label matters.
 */
#include "MonitorUI/MenuBar/MenuBarStripModel.h"
#include "MonitorUI/MachineFixtures.h"
#include "ZidedezUzar/Snapshot/StatName.h"
#include "ZidedezUzar/Snapshot/TemperatureUnit.h"

#include <gtest/gtest.h>

#include <limits>

namespace vorbel {
namespace {

using namespace test_support;
using Item = MenuBarItem;
using Form = MenuBarForm;

// Gives each item its default form and marks it as shown, in the order passed, which is also the
// order the expected strings rely on. An empty list makes a layout without entries.
MenuBarLayout layoutOf(std::vector<Item> items) {
  std::vector<MenuBarEntry> entries;
  for (Item item : items) entries.push_back({item, defaultForm(item), true});
  return MenuBarLayout(entries);
}

std::string spokenName(Item item) { return name(item).spoken(); }

TEST(StripSpeech, MachineThatIsNotLiveSaysItsState) {
  MenuBarLayout layout = layoutOf({Item::cpuTemp, Item::cpuLoad});
  struct Case {
    const char* name;
    std::vector<MachineEntry> entries;
    std::string expected;
  };
  // The offline entry carries a snapshot, yet no reading may be spoken from it. Without an entry
  // there is no machine name to use, so the label falls back to "This computer".
  const Case cases[] = {
      {"no entry", {}, "This computer waiting"},
      {"offline", {entryOf(MachineStatus::offline, snapshotAt(0))}, "Studio offline"},
      {"waiting", {entryOf(MachineStatus::waiting, std::nullopt)}, "Studio waiting"},
      {"not set up", {entryOf(MachineStatus::notSetUp, std::nullopt)}, "Studio waiting"},
  };
  for (const Case& c : cases) EXPECT_EQ(MenuBarStripModel::accessibilityLabel(boardOf(c.entries), layout), c.expected) << c.name;
  // The tooltip names the items and leaves the machine's state out, even with no entry on the
  // board.
  EXPECT_EQ(MenuBarStripModel::tooltip(boardOf({}), layout), "CPU temp, CPU load");
}

TEST(StripSpeech, EmptyLayoutIsTheAppsName) {
  MachineBoard board = boardOf({liveEntry(snapshotAt(0))});
  EXPECT_EQ(MenuBarStripModel::accessibilityLabel(board, layoutOf({})), "Vorbel");
  EXPECT_EQ(MenuBarStripModel::tooltip(board, layoutOf({})), "Vorbel");
  EXPECT_EQ(MenuBarStripModel::accessibilityLabel(boardOf({}), layoutOf({})), "Vorbel");
}

TEST(StripSpeech, LiveReadingsAreSpokenWithUnitsAndLevels) {
  MetricsSnapshot s = snapshotAt(0);
  // Temperatures are stored in Fahrenheit: 203 is (203 - 32) * 5 / 9 = 95 degrees Celsius, so both
  // labels below come from one stored value and share the level "warm".
  s.temperatures = TemperatureStats{203, std::nullopt, {}};
  MemoryStats memory;
  memory.pressure = 0.61;
  memory.pressureLevel = MemoryPressureLevel::warn;
  s.memory = memory;
  CPUStats cpu;
  // The NaN load must be spoken as "no reading" in its place in the list, beside the 12 of the
  // first core, and not drop the core.
  cpu.cores = cores(CoreType::performanceCore, 0, {0.12, std::numeric_limits<double>::quiet_NaN()});
  // The super cores are appended after the performance cores but are expected first in the speech,
  // so the order comes from the core type and not from the list.
  auto super = cores(CoreType::superCore, 4, {0.3});
  cpu.cores.insert(cpu.cores.end(), super.begin(), super.end());
  s.cpu = cpu;
  s.ollama = OllamaStats{{OllamaModel{}, OllamaModel{}}};
  MachineBoard board = boardOf({liveEntry(s)});

  // The label is built in the unit set at the time of the call, so the Celsius text has to be
  // stored before the unit changes. Fahrenheit stays set afterwards.
  setCurrentTemperatureUnit(TemperatureUnit::celsius);
  std::string celsius = MenuBarStripModel::accessibilityLabel(board, layoutOf({Item::cpuTemp}));
  setCurrentTemperatureUnit(TemperatureUnit::fahrenheit);
  EXPECT_EQ(celsius, spokenName(Item::cpuTemp) + " 95 degrees Celsius, warm");
  EXPECT_EQ(MenuBarStripModel::accessibilityLabel(board, layoutOf({Item::cpuTemp})),
            spokenName(Item::cpuTemp) + " 203 degrees Fahrenheit, warm");

  EXPECT_EQ(MenuBarStripModel::accessibilityLabel(board, layoutOf({Item::memoryPressure, Item::modelsLoaded})),
            spokenName(Item::memoryPressure) + " 61 percent, tight, " + spokenName(Item::modelsLoaded) + " 2");
  EXPECT_EQ(MenuBarStripModel::accessibilityLabel(board, layoutOf({Item::everyCore})),
            spokenName(Item::everyCore) + " super cores 30 percent and performance cores 12 no reading percent");
  // The snapshot has no GPU figures. This item stays in the speech as "no reading", unlike the
  // items that are dropped in the last test.
  EXPECT_EQ(MenuBarStripModel::accessibilityLabel(board, layoutOf({Item::gpuLoad})), spokenName(Item::gpuLoad) + " no reading");
}

TEST(StripSpeech, GPUSpeedNamesASlowdownButNoLevel) {
  auto slowed = [](ThermalPressure pressure) {
    MetricsSnapshot s = snapshotAt(0);
    // The spoken figure is the clock against its top speed, 800 / 1400 = 0.571, so 57 percent. The
    // 0.8 in front has no part in it.
    s.gpu = GPUStats{0.8, 800, 1400, std::nullopt, std::nullopt};
    s.thermalPressure = pressure;
    return boardOf({liveEntry(s)});
  };
  MenuBarLayout layout = layoutOf({Item::gpuClock});
  EXPECT_EQ(MenuBarStripModel::accessibilityLabel(slowed(ThermalPressure::heavy), layout),
            spokenName(Item::gpuClock) + " 57 percent of top speed and slowed by heat");
  EXPECT_EQ(MenuBarStripModel::accessibilityLabel(slowed(ThermalPressure::nominal), layout),
            spokenName(Item::gpuClock) + " 57 percent of top speed");
}

TEST(StripSpeech, DroppedItemsAndTheTooltip) {
  MachineBoard board = boardOf({liveEntry(snapshotAt(0))});
  // No runner speed and no battery: nothing is left to speak, yet the tooltip names them.
  MenuBarLayout layout = layoutOf({Item::tokensPerSecond, Item::batteryPower});
  // An empty string is the answer when the layout has items but all of them are dropped. A layout
  // without items gives the app's name instead.
  EXPECT_EQ(MenuBarStripModel::accessibilityLabel(board, layout), "");
  EXPECT_EQ(MenuBarStripModel::tooltip(board, layout), name(Item::tokensPerSecond).full() + ", " + name(Item::batteryPower).full());

  // With this chip's info on the entry, the tooltip leaves out the super core item and keeps the
  // CPU load.
  MachineInfo m1 = machineInfo("Air", ChipProfile::m1ToM4().front());
  MenuBarLayout cores = layoutOf({Item::superCoreLoad, Item::cpuLoad});
  EXPECT_EQ(MenuBarStripModel::tooltip(boardOf({liveEntry(snapshotAt(0), m1)}), cores), name(Item::cpuLoad).full());
  // Without an entry every shown item is named.
  EXPECT_EQ(MenuBarStripModel::tooltip(boardOf({}), cores), name(Item::superCoreLoad).full() + ", " + name(Item::cpuLoad).full());
}

}  // namespace
}  // namespace vorbel
