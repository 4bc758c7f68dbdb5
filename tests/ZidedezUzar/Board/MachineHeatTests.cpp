/*
 * Checks how die temperatures, memory pressure and thermal pressure become one heat level with a
 * cause, and which snapshot values count as usable readings. The table tests call the ChipProfile
 * methods with bare optionals; the snapshot tests then feed the same kinds of value through
 * MetricsSnapshot. An empty optional means no reading, which is kept apart from a calm one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ZidedezUzar/Board/ChipProfile.h"
#include "ZidedezUzar/Board/MachineHeatReading.h"
#include "ZidedezUzar/Board/MachineReadings.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"

namespace vorbel {
namespace {

using Level = std::optional<HeatLevel>;
using Reading = std::optional<MachineHeatReading>;
using F = std::optional<double>;
using Memory = std::optional<MemoryPressureLevel>;
using Thermal = std::optional<ThermalPressure>;

// One value for each level under the unknown chip's limits of 194 (warm) and 212 (hot).
constexpr double calmF = 150, warmF = 200, hotF = 220;

TEST(MachineHeat, TemperatureHeatTakesTheHotterUsableDie) {
  const ChipProfile& chip = ChipProfile::m5Pro();
  struct Case {
    F cpu, gpu;
    Level expected;
  };
  // The limits are inclusive: 194 is warm, 193.9 is calm and 212 is hot. An unusable value is
  // dropped, not clamped, so 1e13 beside 150 gives calm, and a lone NaN gives no level.
  for (const Case& c : {
           Case{{}, {}, {}},
           Case{194, {}, HeatLevel::warm},
           Case{212, {}, HeatLevel::hot},
           Case{193.9, {}, HeatLevel::calm},
           Case{calmF, hotF, HeatLevel::hot},
           Case{1e13, calmF, HeatLevel::calm},  // beyond 10^12: not a reading
           Case{std::nan(""), {}, {}},
       }) {
    EXPECT_EQ(chip.temperatureHeat(c.cpu, c.gpu), c.expected)
        << c.cpu.value_or(-1) << " " << c.gpu.value_or(-1);
  }
}

TEST(MachineHeat, PressureBeatsTemperatureOnlyWhenStrictlyHotter) {
  const ChipProfile& chip = ChipProfile::unknown();
  using C = StatusCause;
  struct Case {
    const char* what;
    F cpu;
    Memory memory;
    Thermal thermal;
    Reading expected;
  };
  // On equal levels temperature wins over both pressures, and thermal pressure wins over memory.
  // Calm pressures alone give no reading, whereas a calm temperature gives a calm one.
  const Case cases[] = {
      {"calm pressures alone say nothing", {}, MemoryPressureLevel::normal,
       ThermalPressure::nominal, {}},
      {"nothing at all", {}, {}, {}, {}},
      {"memory alone", {}, MemoryPressureLevel::warn, ThermalPressure::nominal,
       MachineHeatReading{HeatLevel::warm, C::memory}},
      {"thermal pressure wins a tie", {}, MemoryPressureLevel::warn, ThermalPressure::moderate,
       MachineHeatReading{HeatLevel::warm, C::thermalPressure}},
      {"hotter pressure beats a temperature", warmF, MemoryPressureLevel::critical,
       ThermalPressure::moderate, MachineHeatReading{HeatLevel::hot, C::memory}},
      {"temperature wins a tie", hotF, {}, ThermalPressure::sleeping,
       MachineHeatReading{HeatLevel::hot, C::temperature}},
      {"calm temperature without pressures", calmF, {}, {},
       MachineHeatReading{HeatLevel::calm, C::temperature}},
      {"heavy thermal pressure is hot", calmF, {}, ThermalPressure::heavy,
       MachineHeatReading{HeatLevel::hot, C::thermalPressure}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chip.machineHeatReading(c.cpu, {}, c.memory, c.thermal), c.expected) << c.what;
  }
}

TEST(MachineHeat, ReadsTheSnapshotsParts) {
  MetricsSnapshot snapshot;
  EXPECT_EQ(machineHeat(snapshot, ChipProfile::unknown()), std::nullopt);
  // The second field is the GPU die, so 200 reads as warm; critical memory is hot and therefore
  // takes over as the cause.
  snapshot.temperatures = TemperatureStats{{}, warmF, {}};
  snapshot.memory = MemoryStats{};
  snapshot.memory->pressureLevel = MemoryPressureLevel::critical;
  EXPECT_EQ(machineHeatReading(snapshot, ChipProfile::unknown()),
            (MachineHeatReading{HeatLevel::hot, StatusCause::memory}));
  EXPECT_EQ(machineHeat(snapshot, ChipProfile::unknown()), HeatLevel::hot);
}

TEST(MachineReadings, TakesUsableReadingsFromTheSnapshot) {
  MetricsSnapshot s;
  EXPECT_EQ(MachineReadings::of(s), MachineReadings{});

  s.cpu = CPUStats{};  // no cores: no CPU load
  // The infinite second value is dropped on its own; the load of 0.5 beside it is kept.
  s.gpu = GPUStats{0.5, std::numeric_limits<double>::infinity(), {}, {}, {}};
  s.temperatures = TemperatureStats{1e13, 180, {}};
  s.power = PowerStats{};
  s.power->packageWatts = 12.5;
  s.memory = MemoryStats{};
  s.memory->pressure = 0.4;
  s.swap = SwapStats{1ull << 30, 4ull << 30};
  s.swapActivity = SwapActivity{2048};
  s.thermalPressure = ThermalPressure::moderate;
  // False is a reading in its own right and must not come out as absent.
  s.lowPowerMode = false;

  MachineReadings expected;
  expected.gpuLoad = 0.5;
  expected.gpuDieF = 180;
  expected.packageWatts = 12.5;
  expected.memoryPressure = 0.4;
  expected.swapUsedGiB = 1.0;
  expected.swapWriteBytesPerSecond = 2048;
  expected.thermalPressure = ThermalPressure::moderate;
  expected.lowPowerMode = false;
  EXPECT_EQ(MachineReadings::of(s), expected);

  s.cpu->cores = {CoreStats{}, CoreStats{}};
  s.cpu->cores[0].load = 0.2;
  s.cpu->cores[1].load = 0.6;
  // The CPU load is the mean over the cores: (0.2 + 0.6) / 2 = 0.4, compared with a tolerance for
  // rounding.
  EXPECT_DOUBLE_EQ(MachineReadings::of(s).cpuLoad.value(), 0.4);
}

}  // namespace
}  // namespace vorbel
