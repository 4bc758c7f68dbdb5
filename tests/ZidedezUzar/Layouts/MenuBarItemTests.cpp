/*
 * Checks the rules for single menu bar items: their groups and forms, the value and bar fraction
 * each takes from a snapshot, and whether a chip offers them at all. Data flows from a hand-built
 * MetricsSnapshot and a ChipProfile through value and barFraction, and reading wraps the result
 * for display. An empty optional means there is nothing to show, and the tests keep it distinct
 * from a real 0. The helpers at the top fill in only the fields the tests depend on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "ZidedezUzar/Board/ChipProfile.h"
#include "ZidedezUzar/Layouts/MenuBarItem.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"
#include "ZidedezUzar/Snapshot/StatReading.h"

namespace vorbel {
namespace {

using Item = MenuBarItem;

// The super core count stays unset while the efficiency count is 0; the availability test relies
// on that difference. The limit of 50 W is the divisor for the power bar.
ChipProfile chip() {
  ChipProfile c;
  c.name = "Test chip";
  c.cpuTempF = {180, 200};
  c.gpuTempF = {170, 190};
  c.cpuPackageLimitWatts = 50;
  c.performanceCores = 4;
  c.efficiencyCores = 0;
  return c;
}

CoreStats core(CoreType type, double load) {
  CoreStats c;
  c.type = type;
  c.load = load;
  return c;
}

RunnerState runner(RunnerStatus status, double speed) {
  RunnerState r;
  r.status = status;
  r.tokensPerSecond = speed;
  return r;
}

OllamaModel model(std::uint64_t size, std::uint64_t vram) {
  OllamaModel m;
  m.sizeBytes = size;
  m.vramBytes = vram;
  return m;
}

TEST(MenuBarItemTest, RawValuesAreCaseSensitive) {
  EXPECT_EQ(fromRawValue<Item>("cpuTemp"), Item::cpuTemp);
  EXPECT_EQ(fromRawValue<Item>("CpuTemp"), std::nullopt);
  EXPECT_EQ(allCases<Item>().size(), 23u);
}

// Counting by item catches both mistakes: an item in no group leaves fewer than 23 keys, and an
// item in two groups has a count of 2.
TEST(MenuBarItemTest, EveryItemLiesInExactlyOneGroup) {
  std::map<Item, int> seen;
  for (MenuBarItemGroup g : menuBarItemGroups) {
    for (Item item : items(g)) {
      ++seen[item];
      EXPECT_EQ(group(item), g) << rawValue(item);
    }
  }
  EXPECT_EQ(seen.size(), 23u);
  for (const auto& [item, count] : seen) EXPECT_EQ(count, 1) << rawValue(item);
  EXPECT_EQ(title(MenuBarItemGroup::networkAndDisk), "Network and disk");
  EXPECT_EQ(title(MenuBarItemGroup::aiModels), "AI models");
}

TEST(MenuBarItemTest, FormsAndConstants) {
  EXPECT_EQ(defaultForm(Item::everyCore), MenuBarForm::bar);
  // The forms differ by item: everyCore can only be a bar, networkDown has no bar, and cpuLoad
  // supports both.
  EXPECT_FALSE(supports(Item::everyCore, MenuBarForm::number));
  EXPECT_EQ(supportedForms(Item::cpuLoad).size(), 2u);
  EXPECT_EQ(defaultForm(Item::cpuLoad), MenuBarForm::number);
  EXPECT_FALSE(supports(Item::networkDown, MenuBarForm::bar));
  EXPECT_EQ(kind(Item::superCoreLoad), StatKind::cpuLoad);
  EXPECT_EQ(kind(Item::everyCore), StatKind::coreLoads);
  EXPECT_EQ(heatRule(Item::gpuClock), MenuBarItemHeatRule::gpuThrottle);
  for (Item item : allCases<Item>()) {
    EXPECT_EQ(needsOllamaWatch(item), item == Item::aiMemory || item == Item::modelsLoaded);
    EXPECT_EQ(hidesWithoutReading(item), item == Item::tokensPerSecond);
  }
  EXPECT_EQ(temperatureThresholds(MenuBarItemHeatRule::gpuTemperature, chip()), chip().gpuTempF);
  EXPECT_EQ(temperatureThresholds(MenuBarItemHeatRule::load, chip()), std::nullopt);
}

TEST(MenuBarItemTest, MissingPartsGiveNothing) {
  // A snapshot with no parts must give an empty result for every item, never 0, which would look
  // like a measurement.
  const MetricsSnapshot empty;
  for (Item item : allCases<Item>()) {
    EXPECT_EQ(value(item, empty), std::nullopt) << rawValue(item);
    EXPECT_EQ(barFraction(item, empty, chip()), std::nullopt) << rawValue(item);
    EXPECT_EQ(reading(item, empty, chip()), StatReading::missing()) << rawValue(item);
  }
}

TEST(MenuBarItemTest, CPUValuesByCoreClass) {
  MetricsSnapshot s;
  s.cpu = CPUStats{{core(CoreType::performanceCore, 0.8), core(CoreType::performanceCore, 0.4),
                    core(CoreType::efficiencyCore, 0.1)}, {}};
  // Each class is averaged on its own: (0.8 + 0.4) / 2 = 0.6 for the performance cores. A class
  // without cores has no value, and everyCore averages all three loads, 1.3 / 3.
  EXPECT_DOUBLE_EQ(*value(Item::performanceCoreLoad, s), 0.6);
  EXPECT_DOUBLE_EQ(*value(Item::efficiencyCoreLoad, s), 0.1);
  EXPECT_EQ(value(Item::superCoreLoad, s), std::nullopt);
  EXPECT_DOUBLE_EQ(*value(Item::everyCore, s), 1.3 / 3);
  EXPECT_DOUBLE_EQ(*value(Item::cpuLoad, s), 1.3 / 3);
  // A mean exists, yet there is no single fraction for this item although its form is a bar.
  EXPECT_EQ(barFraction(Item::everyCore, s, chip()), std::nullopt);
  EXPECT_DOUBLE_EQ(*barFraction(Item::performanceCoreLoad, s, chip()), 0.6);
}

TEST(MenuBarItemTest, GPUClockShareIsCappedAndGuarded) {
  const double inf = std::numeric_limits<double>::infinity();
  // 1500 of 1400 would be about 1.07 and is capped at 1, while 700 of 1400 is 0.5. A negative or
  // infinite clock and a missing, zero or absurdly large top give no share.
  const struct {
    std::optional<double> clock, top, share;
  } cases[] = {
      {1500, 1400, 1.0},  {700, 1400, 0.5},         {1500, std::nullopt, std::nullopt},
      {-1, 1400, std::nullopt}, {700, 0, std::nullopt}, {inf, 1400, std::nullopt},
      {700, 2e12, std::nullopt},
  };
  for (const auto& c : cases) {
    MetricsSnapshot s;
    // The load of 0.9 is there so that a mix-up of load and clock share would fail.
    s.gpu = GPUStats{0.9, c.clock, c.top, std::nullopt, std::nullopt};
    EXPECT_EQ(value(Item::gpuClock, s), c.share);
    EXPECT_EQ(barFraction(Item::gpuClock, s, chip()), c.share);
  }
}

TEST(MenuBarItemTest, BarFractions) {
  MetricsSnapshot s;
  s.swap = SwapStats{100, 0};
  s.power = PowerStats{std::nullopt, std::nullopt, std::nullopt, std::nullopt, 60};
  // The second fan has a maximum of 0 and is left out of the bar on both sides: (3000 + 1000) /
  // (6000 + 2000) = 0.5. The value still averages all three speeds, 6000 / 3 = 2000.
  s.fans = std::vector<FanReading>{{0, 3000, std::nullopt, 6000}, {1, 2000, std::nullopt, 0},
                                   {2, 1000, std::nullopt, 2000}};
  s.gpu = GPUStats{std::nullopt, std::nullopt, std::nullopt, 9, 10};
  s.temperatures = TemperatureStats{180, std::nan(""), {}};
  EXPECT_EQ(barFraction(Item::swap, s, chip()), 0.0);
  // 60 W against a limit of 50 W gives 1.2: unlike the clock share, the power fraction is not
  // capped at 1.
  EXPECT_DOUBLE_EQ(*barFraction(Item::power, s, chip()), 1.2);
  EXPECT_DOUBLE_EQ(*barFraction(Item::fans, s, chip()), 4000.0 / 8000.0);
  EXPECT_DOUBLE_EQ(*value(Item::fans, s), 2000.0);
  EXPECT_DOUBLE_EQ(*barFraction(Item::gpuMemory, s, chip()), 0.9);
  // 180 is exactly the chip's lower CPU threshold, which lies at 0.55 of the bar. The NaN for the
  // GPU counts as no reading.
  EXPECT_DOUBLE_EQ(*barFraction(Item::cpuTemp, s, chip()), 0.55);
  EXPECT_EQ(barFraction(Item::gpuTemp, s, chip()), std::nullopt);

  ChipProfile noLimit = chip();
  noLimit.cpuPackageLimitWatts.reset();
  EXPECT_EQ(barFraction(Item::power, s, noLimit), std::nullopt);
  // An infinite limit is treated like a missing one; dividing by it would draw an empty bar.
  noLimit.cpuPackageLimitWatts = std::numeric_limits<double>::infinity();
  EXPECT_EQ(packageLimit(noLimit), std::nullopt);

  s.fans = std::vector<FanReading>{{0, 3000, std::nullopt, std::nullopt}};
  EXPECT_EQ(barFraction(Item::fans, s, chip()), std::nullopt);
  s.gpu->memoryLimitBytes = 0;
  EXPECT_EQ(barFraction(Item::gpuMemory, s, chip()), std::nullopt);
}

TEST(MenuBarItemTest, AIValues) {
  MetricsSnapshot s;
  s.ollama = OllamaStats{};
  // Ollama is present but has no models, so the answer is a true 0 and not a missing value.
  EXPECT_EQ(value(Item::aiMemory, s), 0.0);
  EXPECT_EQ(value(Item::modelsLoaded, s), 0.0);
  const std::uint64_t gb = 1'000'000'000;
  // The sum is 6 + 8 + 8 = 22 GB: the first model counts its GPU part, the second its full size
  // because that part is 0, and the third is held to its size of 8 although 9 is reported.
  s.ollama = OllamaStats{{model(8 * gb, 6 * gb), model(8 * gb, 0), model(8 * gb, 9 * gb)}};
  EXPECT_EQ(value(Item::aiMemory, s), static_cast<double>(22 * gb));
  EXPECT_EQ(value(Item::modelsLoaded, s), 3.0);

  // The busy runner's 20 is ignored because only the other one is generating.
  s.runners = std::vector<RunnerState>{runner(RunnerStatus::busy, 20), runner(RunnerStatus::generating, 35)};
  EXPECT_EQ(value(Item::tokensPerSecond, s), 35.0);
  // With two runners generating, the result is one runner's speed, not the sum of 47 or the higher
  // 35.
  s.runners = std::vector<RunnerState>{runner(RunnerStatus::generating, 12), runner(RunnerStatus::generating, 35)};
  EXPECT_EQ(value(Item::tokensPerSecond, s), 12.0);
  // An implausibly high speed is dropped, not clamped.
  s.runners = std::vector<RunnerState>{runner(RunnerStatus::generating, 100'000)};
  EXPECT_EQ(value(Item::tokensPerSecond, s), std::nullopt);
}

TEST(MenuBarItemTest, ReadingPassesTheSlowdownOnlyForTheGPUClock) {
  MetricsSnapshot s;
  s.gpu = GPUStats{0.9, 800, 1400, std::nullopt, std::nullopt};
  s.thermalPressure = ThermalPressure::heavy;
  // Stops the test here if the snapshot does not report a heat slowdown, since the comparisons
  // below would then prove nothing.
  ASSERT_EQ(s.gpuSlowdown(), ClockSlowdown::heat);
  EXPECT_EQ(reading(Item::gpuClock, s, chip()),
            StatReading::make(StatKind::gpuClock, value(Item::gpuClock, s), chip(), std::nullopt, true));
  EXPECT_EQ(reading(Item::gpuLoad, s, chip()),
            StatReading::make(StatKind::gpuLoad, 0.9, chip()));
}

TEST(MenuBarItemTest, Availability) {
  ChipProfile c = chip();
  EXPECT_FALSE(isAvailable(Item::superCoreLoad, c));
  EXPECT_TRUE(isAvailable(Item::efficiencyCoreLoad, c));  // a count of 0 is still a count

  MetricsSnapshot s;
  s.cpu = CPUStats{{core(CoreType::superCore, 0.5)}, {}};
  // The chip profile decides this one: a super core in the snapshot does not make up for the
  // missing count.
  EXPECT_FALSE(isAvailable(Item::superCoreLoad, c, &s));
  // Without a snapshot the item is offered; once there is one, it must carry a memory limit, and
  // an empty GPU part is not enough.
  EXPECT_TRUE(isAvailable(Item::gpuMemory, c, nullptr));
  EXPECT_FALSE(isAvailable(Item::gpuMemory, c, &s));
  s.gpu = GPUStats{};
  EXPECT_FALSE(isAvailable(Item::gpuMemory, c, &s));
  s.gpu->memoryLimitBytes = 10;
  EXPECT_TRUE(isAvailable(Item::gpuMemory, c, &s));
  EXPECT_FALSE(isAvailable(Item::batteryPower, c, &s));
  // For the battery an empty part is enough, whereas networkUp is available even though this
  // snapshot has no network part.
  s.battery = BatteryStats{};
  EXPECT_TRUE(isAvailable(Item::batteryPower, c, &s));
  EXPECT_TRUE(isAvailable(Item::networkUp, c, &s));
}

}  // namespace
}  // namespace vorbel
