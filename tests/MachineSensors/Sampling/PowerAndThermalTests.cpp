/*
 * Checks battery readings and thermal levels against small trees laid out like Linux's sys folder,
 * and the power saver switch against a callable that names the profile. Tests rewrite files
 * between reads to tell what is read afresh from what depends on earlier reads: the power source,
 * the list of supplies and the throttle counts. The number and order of read() calls therefore
 * matter, and an extra call in the middle can change what later lines must expect.
 */
#include <gtest/gtest.h>

#include "FixtureTree.h"
#include "MachineSensors/Sampling/BatteryReader.h"
#include "MachineSensors/Sampling/ThermalReaders.h"

namespace vorbel {
namespace {

using testing::FixtureTree;

// A system battery at 12 V drawing `microamps`, with `microwattHours` left.
void writeBattery(FixtureTree& tree, const std::string& name, const std::string& status,
                  std::int64_t microamps, std::int64_t microwattHours) {
  // Writing the same name again replaces the earlier values, which the tests use to change a
  // battery. Microamps times 12 V gives microwatts, so power_now agrees with voltage and current.
  // The current has no sign here; the status tells the direction.
  const std::string folder = "sys/class/power_supply/" + name + "/";
  tree.write({{folder + "type", "Battery\n"},
              {folder + "present", "1\n"},
              {folder + "status", status + "\n"},
              {folder + "voltage_now", "12000000\n"},
              {folder + "current_now", std::to_string(microamps) + "\n"},
              {folder + "energy_now", std::to_string(microwattHours) + "\n"},
              {folder + "power_now", std::to_string(microamps * 12) + "\n"}});
}

// A laptop: BAT0 with its charger AC, and a wireless mouse's battery that must be ignored.
void writeLaptop(FixtureTree& tree, const std::string& status, const std::string& acOnline) {
  // The mouse's battery also has the type Battery; the scope Device is what sets it apart from
  // BAT0.
  tree.write({{"sys/class/power_supply/AC/type", "Mains\n"},
              {"sys/class/power_supply/AC/online", acOnline + "\n"},
              {"sys/class/power_supply/hidpp_battery_0/type", "Battery\n"},
              {"sys/class/power_supply/hidpp_battery_0/scope", "Device\n"}});
  writeBattery(tree, "BAT0", status, 1500000, 36000000);
}

TEST(BatteryReaderTest, LaptopOnBatteryDrainsWithComputedTimeLeft) {
  FixtureTree tree;
  writeLaptop(tree, "Discharging", "0");
  BatteryReader reader(tree.root());
  // 12 V × 1.5 A discharging; 36 Wh at 18 W is two hours.
  EXPECT_EQ(reader.read(), (BatteryStats{-18.0, 7200.0, true}));
}

TEST(BatteryReaderTest, PowerSourceIsReadOnEveryFifthRead) {
  FixtureTree tree;
  writeLaptop(tree, "Discharging", "0");
  BatteryReader reader(tree.root());
  EXPECT_EQ(reader.read()->isOnBattery, true);
  // Status and charger both change after the first read. Reads 2 to 5 show the new sign of the
  // power but the old power source; the sixth looks at the charger again. While charging there is
  // no time left to report.
  writeLaptop(tree, "Charging", "1");
  for (int read = 2; read <= 5; ++read) {
    const auto stats = reader.read();
    EXPECT_EQ(stats->isOnBattery, true) << read;  // the first read's power source
    EXPECT_EQ(stats->watts, 18.0) << read;          // power is read every time
  }
  EXPECT_EQ(reader.read(), (BatteryStats{18.0, std::nullopt, false}));
  EXPECT_EQ(reader.reads(), 6);
}

TEST(BatteryReaderTest, KernelEstimateAndLimits) {
  FixtureTree tree;
  writeLaptop(tree, "Discharging", "0");
  // 20 V x -30 A is the -600 W. power_now still holds 18 W from writeLaptop, but it does not stand
  // in for the rejected value.
  tree.write({{"sys/class/power_supply/BAT0/time_to_empty_now", "5400\n"},
              {"sys/class/power_supply/BAT0/voltage_now", "20000000\n"},
              {"sys/class/power_supply/BAT0/current_now", "-30000000\n"}});
  // −600 W is no reading; the kernel's 90 minutes are used as they are.
  EXPECT_EQ(BatteryReader(tree.root()).read(), (BatteryStats{std::nullopt, 5400.0, true}));
}

// A drain too small to measure gives days of battery: beyond ten days there is no estimate.
TEST(BatteryReaderTest, NoTimeLeftBeyondTenDays) {
  struct Case {
    const char* what;
    std::int64_t microamps;
    std::optional<std::string> kernelSeconds;
    std::optional<double> secondsToEmpty;
  };
  // 12500 uA at 12 V is 0.15 W, and 36 Wh / 0.15 W = 240 hours = 864000 s, so the limit itself is
  // still allowed. At 0.12 W it would be 300 hours. In the last case the kernel's value is too
  // long and the two hours that 1.5 A would give are not used instead.
  const std::vector<Case> cases{
      {"36 Wh at 0.15 W: exactly ten days", 12'500, std::nullopt, 864'000.0},
      {"36 Wh at 0.12 W", 10'000, std::nullopt, std::nullopt},
      {"the kernel's ten days", 1'500'000, "864000", 864'000.0},
      {"the kernel's twenty days", 1'500'000, "1728000", std::nullopt},
  };
  for (const Case& c : cases) {
    FixtureTree tree;
    writeLaptop(tree, "Discharging", "0");
    writeBattery(tree, "BAT0", "Discharging", c.microamps, 36'000'000);
    // The file exists just for the cases that name a kernel value; without it the time is computed
    // from energy and power.
    if (c.kernelSeconds) tree.write({{"sys/class/power_supply/BAT0/time_to_empty_now", *c.kernelSeconds + "\n"}});
    const auto stats = BatteryReader(tree.root()).read();
    ASSERT_TRUE(stats) << c.what;
    EXPECT_EQ(stats->secondsToEmpty, c.secondsToEmpty) << c.what;
    EXPECT_EQ(stats->isOnBattery, true) << c.what;
  }
}

TEST(BatteryReaderTest, MachinesWithoutABatteryGetNoPart) {
  FixtureTree desktop;
  desktop.write({{"sys/class/power_supply/AC/type", "Mains\n"},
                 {"sys/class/power_supply/AC/online", "1\n"}});
  BatteryReader reader(desktop.root());
  EXPECT_FALSE(reader.hasBattery());
  EXPECT_EQ(reader.read(), std::nullopt);
  // A read that finds no battery is not counted.
  EXPECT_EQ(reader.reads(), 0);

  FixtureTree removed;
  writeLaptop(removed, "Unknown", "1");
  // The type still says Battery, but an empty bay reports present as 0 and must count as no
  // battery. The mouse's battery in this tree does not change that.
  removed.write("sys/class/power_supply/BAT0/present", "0\n");
  BatteryReader noBattery(removed.root());
  EXPECT_EQ(noBattery.read(), std::nullopt);
  EXPECT_EQ(noBattery.reads(), 0);
}

// A laptop with a second battery runs from one at a time: the idle one still counts for the
// time left.
TEST(BatteryReaderTest, SystemBatteriesCountAsOne) {
  FixtureTree tree;
  writeLaptop(tree, "Unknown", "0");
  // Replaces the BAT0 that writeLaptop made: no current and 4 Wh left, to be added to the 44 Wh of
  // BAT1.
  writeBattery(tree, "BAT0", "Unknown", 0, 4000000);
  writeBattery(tree, "BAT1", "Discharging", 1000000, 44000000);
  // 12 W from BAT1; 48 Wh in both last four hours at that drain.
  EXPECT_EQ(BatteryReader(tree.root()).read(), (BatteryStats{-12.0, 4 * 3600.0, true}));
}

TEST(BatteryReaderTest, BatteryFittedAfterLaunchIsPickedUp) {
  FixtureTree tree;
  tree.write({{"sys/class/power_supply/AC/type", "Mains\n"}, {"sys/class/power_supply/AC/online", "0\n"}});
  BatteryReader reader(tree.root());
  EXPECT_EQ(reader.read(), std::nullopt);
  writeBattery(tree, "BAT0", "Discharging", 1500000, 36000000);
  // The list of supplies is read again on the call numbered listSuppliesEvery, so the loop stops
  // one short of it and the read after the loop is the one that finds BAT0. Calls without a
  // battery must count towards this, or a new one would not be found.
  for (std::int64_t read = 2; read < BatteryReader::listSuppliesEvery; ++read) {
    EXPECT_EQ(reader.read(), std::nullopt) << read;
  }
  EXPECT_EQ(reader.read(), (BatteryStats{-18.0, 7200.0, true}));  // once a minute of reads
  EXPECT_TRUE(reader.hasBattery());
}

TEST(ThermalSignalsTest, WorstTripReachedAcrossZones) {
  const std::vector<TripPoint> trips{{60000, ThermalPressure::moderate},
                                     {90000, ThermalPressure::heavy},
                                     {105000, ThermalPressure::sleeping}};
  // Temperatures are in thousandths of a degree. A trip counts as reached at its exact value, and
  // the highest one reached decides: 95000 is past both 60000 and 90000, so it is heavy.
  EXPECT_EQ(zoneLevel(40000, trips), ThermalPressure::nominal);
  EXPECT_EQ(zoneLevel(60000, trips), ThermalPressure::moderate);
  EXPECT_EQ(zoneLevel(95000, trips), ThermalPressure::heavy);
  EXPECT_EQ(zoneLevel(110000, trips), ThermalPressure::sleeping);

  FixtureTree tree;
  tree.write({{"sys/class/thermal/thermal_zone0/temp", "45000\n"},
              {"sys/class/thermal/thermal_zone0/trip_point_0_type", "passive\n"},
              {"sys/class/thermal/thermal_zone0/trip_point_0_temp", "95000\n"},
              {"sys/class/thermal/thermal_zone0/trip_point_1_type", "critical\n"},
              {"sys/class/thermal/thermal_zone0/trip_point_1_temp", "105000\n"},
              {"sys/class/thermal/thermal_zone1/temp", "30000\n"},  // no trip points
              {"sys/devices/system/cpu/cpu0/thermal_throttle/package_throttle_count", "4\n"},
              {"sys/devices/system/cpu/cpu0/topology/physical_package_id", "0\n"},
              {"sys/devices/system/cpu/cpu1/thermal_throttle/package_throttle_count", "4\n"},
              {"sys/devices/system/cpu/cpu1/topology/physical_package_id", "0\n"}});
  ThermalSignals signals(tree.root());
  // The throttle counts already stand at 4, but the first read just records them: what matters is
  // growth since the previous read, not the total.
  EXPECT_EQ(signals.read(), ThermalPressure::nominal);
  tree.write("sys/devices/system/cpu/cpu0/thermal_throttle/package_throttle_count", "5\n");
  EXPECT_EQ(signals.read(), ThermalPressure::heavy);  // the processor throttled meanwhile
  // The count stays at 5, so nothing was throttled since the last read and the level falls back.
  EXPECT_EQ(signals.read(), ThermalPressure::nominal);
  // 106000 is past the critical trip at 105000. last() then returns the same level without another
  // read.
  tree.write("sys/class/thermal/thermal_zone0/temp", "106000\n");
  EXPECT_EQ(signals.read(), ThermalPressure::sleeping);
  EXPECT_EQ(signals.last(), ThermalPressure::sleeping);
  EXPECT_EQ(thermalStateFor(ThermalPressure::sleeping), ThermalState::critical);
  EXPECT_EQ(thermalStateFor(ThermalPressure::moderate), ThermalState::fair);
}

TEST(ThermalSignalsTest, MachineWithoutZonesOrCountersGivesNothing) {
  FixtureTree tree;
  tree.write("sys/devices/system/cpu/present", "0-3\n");
  ThermalSignals signals(tree.root());
  // No source at all gives no value, which differs from nominal: that would claim the machine had
  // been measured and found cool.
  EXPECT_EQ(signals.read(), std::nullopt);
  EXPECT_EQ(signals.last(), std::nullopt);
}

TEST(LowPowerModeReaderTest, OnOnlyForThePowerSaverProfile) {
  const struct {
    std::optional<std::string> profile;
    bool on;
  } cases[] = {{"power-saver", true}, {"balanced", false}, {"performance", false}, {std::nullopt, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(LowPowerModeReader([&] { return c.profile; }).read(), c.on) << c.profile.value_or("none");
  }
  // Without a callable to ask, the mode counts as off, just as when the callable knows no profile.
  EXPECT_FALSE(LowPowerModeReader(nullptr).read());
}

}  // namespace
}  // namespace vorbel
