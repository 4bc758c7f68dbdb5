/*
 * Pins the exact wording of the plain-text report that SnapshotReport::lines builds from a
 * snapshot and a chip. The tests start from an empty snapshot, fill in the readings they care
 * about, and compare either the whole report or the lines that share a prefix. Three states matter
 * throughout: a reading that is unset prints a dash, one that is set but empty says so in words,
 * and one with data prints its figures. Temperatures also depend on a process-wide unit, so a test
 * that changes it has to put it back.
 */
#include <gtest/gtest.h>

#include "ZidedezUzar/Board/ChipProfile.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"
#include "ZidedezUzar/Snapshot/SnapshotReport.h"
#include "ZidedezUzar/Snapshot/TemperatureUnit.h"

namespace vorbel {
namespace {

using std::chrono::milliseconds;
using Lines = std::vector<std::string>;

// One chip serves all the tests, so differences between the reports come from the snapshot or the
// current temperature unit.
const ChipProfile kChip{"M4 Pro", {194, 212}, {194, 212}};

// The default WallTime is the Unix epoch, hence the 1970 time in the report. All other readings
// stay unset until a test assigns them.
MetricsSnapshot bare() { return MetricsSnapshot{WallTime{}, MachineID::thisMac()}; }

// Keeps the report's order. The trailing dot in a prefix matters: "temp." picks the detail lines
// but not the "temp:" line of a snapshot without temperatures.
Lines linesStartingWith(const Lines& lines, std::string_view prefix) {
  Lines found;
  for (const auto& line : lines) {
    if (line.starts_with(prefix)) found.push_back(line);
  }
  return found;
}

TEST(SnapshotReportTest, ABareSnapshotSaysWhatIsMissing) {
  // Comparing the whole list fixes the order of the lines too, which the next test relies on when
  // it reads the time from lines[1]. The throttle lines still say "slowed: no" when load and clock
  // are unknown, and a missing battery reads "none", not a dash.
  EXPECT_EQ(SnapshotReport::lines(bare(), kChip),
            (Lines{"machine: this-mac", "time: 1970-01-01T00:00:00Z", "cpu: \u2013", "temp: \u2013",
                   "fans: \u2013", "power: \u2013", "gpu: \u2013", "thermalState: \u2013",
                   "thermalPressure: \u2013", "lowPowerMode: \u2013",
                   "throttle.cpu: \u2013 of \u2013, load \u2013, slowed: no",
                   "throttle.gpu: \u2013 of \u2013, load \u2013, slowed: no", "memory: \u2013",
                   "swap: \u2013", "net.down: \u2013", "net.up: \u2013", "disk.free: \u2013 of \u2013",
                   "apps: \u2013", "ollama: \u2013", "swap.writes: \u2013", "disk.read: \u2013",
                   "disk.write: \u2013", "battery: none"}));
}

TEST(SnapshotReportTest, CPUClustersCoresAndThrottle) {
  MetricsSnapshot s = bare();
  // The 999 ms are cut off, not rounded: the time prints as 09:30:05, not 09:30:06.
  s.timestamp = WallTime(milliseconds(1'767'259'805'999));
  // Core 5 belongs to no listed cluster, so the report must show it in a cluster named after its
  // type, without a clock. The total load is the mean of the cores: (0.64 + 0.1) / 2 = 37%.
  s.cpu = CPUStats::fromClusterClocks(
      {{4, CoreType::performanceCore, 0.64, 1020}, {5, CoreType::efficiencyCore, 0.1, 900}},
      {{"P0", CoreType::performanceCore, {4}, 1020, 3228}});
  // Heavy pressure turns the slowdown into one by heat: P0 is at 64% load and runs at 1020 of 3228
  // MHz.
  s.thermalPressure = ThermalPressure::heavy;
  const auto lines = SnapshotReport::lines(s, kChip);
  EXPECT_EQ(lines[1], "time: 2026-01-01T09:30:05Z");
  EXPECT_EQ(linesStartingWith(lines, "cpu."),
            (Lines{"cpu.load: 37%", "cpu.cluster.P0 (performance): 1 cores 4, load 64%, clock 1.0 GHz of 3.2 GHz",
                   "cpu.cluster.efficiency (efficiency): 1 cores 5, load 10%, clock \u2013 of \u2013",
                   "cpu.core.4 (performance): 64%, 1.0 GHz", "cpu.core.5 (efficiency): 10%, 0.9 GHz"}));
  EXPECT_EQ(linesStartingWith(lines, "throttle.cpu"),
            Lines{"throttle.cpu: 1.0 GHz of 3.2 GHz, load 64%, slowed: Slowed by heat"});
  EXPECT_EQ(linesStartingWith(lines, "thermalPressure"), Lines{"thermalPressure: heavy"});
}

TEST(SnapshotReportTest, PartsInTheirOwnWords) {
  MetricsSnapshot s = bare();
  s.temperatures = TemperatureStats{71.6, std::nullopt, {{"SSD", 100}}};
  // An empty list means the fans were read and there are none, which prints "none"; an unset list
  // prints a dash.
  s.fans = std::vector<FanReading>{};
  // Half a watt is not enough for the report to call the neural engine active.
  s.power = PowerStats{.aneWatts = 0.5};
  s.gpu = GPUStats{0.5, 1200, 1400, 1'073'741'824};
  // The lists feed the cpu, memory, disk and gpu lines; the empty fourth one adds no line. A
  // process count of 1 is left out of the brackets, and 1.25% prints as 1.2%.
  s.processes = ProcessStats{{{412, "Builder", std::nullopt, 23.5, 1'288'490'189, 0, 0, 0, 14}},
                             {{9, "Mail", "com.apple.mail", 1.25, 0, 0, 0, 0, 1}},
                             {{9, "Mail", "com.apple.mail", 0, 0, 1500, 2, 0, 2}},
                             {},
                             std::vector<ProcessUsage>{{7, "Game", std::nullopt, 0, 0, 0, 0, 0.255, 3}}};
  // Stats that are present win over the absence reason, so the report says that no models are
  // loaded although the reason is set to off.
  s.ollama = OllamaStats{};
  s.ollamaAbsence = OllamaAbsence::off;
  // What a runner holds is its shared memory plus its model files: 4 GB + 1 GB gives 5.0 GB for
  // the first one. An empty file list still prints "0 model files".
  s.runners = std::vector<RunnerState>{
      {RunnerKind::lmStudio, RunnerStatus::generating, 41.7, {},
       RunnerMemory::held({4'294'967'296, {{"m.gguf", 1'073'741'824}}})},
      {RunnerKind::llamaServer, RunnerStatus::idle, std::nullopt, {}, RunnerMemory::held({1'073'741'824, {}})},
      {RunnerKind::omlx, RunnerStatus::unknown, std::nullopt, {}, RunnerMemory::cannotSee()}};
  s.battery = BatteryStats{12.4, 7500, false};
  const auto lines = SnapshotReport::lines(s, kChip);
  EXPECT_EQ(linesStartingWith(lines, "temp."),
            (Lines{"temp.cpuDie: 72\u00B0F", "temp.gpuDie: \u2013", "temp.sensor SSD: 100\u00B0F"}));
  EXPECT_EQ(linesStartingWith(lines, "fans"), Lines{"fans: none"});
  EXPECT_EQ(linesStartingWith(lines, "ane.active"), Lines{"ane.active: no"});
  EXPECT_EQ(linesStartingWith(lines, "gpu."),
            (Lines{"gpu.load: 50%", "gpu.clock: 1.20 GHz of 1.40 GHz", "gpu.memory: 1.0 GB of \u2013"}));
  EXPECT_EQ(linesStartingWith(lines, "apps."),
            (Lines{"apps.cpu Builder [pid 412, \u2013, 14 processes]: 23.5% cpu, 1.2 GB",
                   "apps.memory Mail [pid 9, com.apple.mail]: 1.2% cpu, 0 GB",
                   "apps.disk Mail [pid 9, com.apple.mail, 2 processes]: read 1.5 KB/s, write 0 KB/s",
                   "apps.gpu Game [pid 7, \u2013]: 25.5% of GPU time"}));
  EXPECT_EQ(linesStartingWith(lines, "ollama"), Lines{"ollama: no models loaded"});
  EXPECT_EQ(linesStartingWith(lines, "runner."),
            (Lines{"runner.lmStudio: generating, 41.7 tok/s, holds 5.0 GB (4.0 GB shared with the GPU, 1 model file)",
                   "runner.llamaServer: idle, holds 1.0 GB (1.0 GB shared with the GPU, 0 model files)",
                   "runner.omlx: unknown, memory can't be seen"}));
  EXPECT_EQ(linesStartingWith(lines, "battery."),
            (Lines{"battery.watts: +12 W", "battery.onBattery: no", "battery.timeLeft: 2 h 5 min of battery"}));

  // The unit is read when the report is built, so the same snapshot now gives (71.6 - 32) * 5 / 9
  // = 22 degrees. The checks are EXPECTs, so a failure still reaches the line that restores
  // Fahrenheit for later tests.
  setCurrentTemperatureUnit(TemperatureUnit::celsius);
  EXPECT_EQ(linesStartingWith(SnapshotReport::lines(s, kChip), "temp.cpuDie"), Lines{"temp.cpuDie: 22\u00B0C"});
  setCurrentTemperatureUnit(TemperatureUnit::fahrenheit);
}

TEST(SnapshotReportTest, OllamaModelsAndAbsence) {
  MetricsSnapshot s = bare();
  s.ollamaAbsence = OllamaAbsence::notInstalled;
  EXPECT_EQ(linesStartingWith(SnapshotReport::lines(s, kChip), "ollama"), Lines{"ollama: notInstalled"});
  // The absence reason is still set here, yet the model lines replace it. The second model has no
  // expiry time and must show a dash.
  s.ollama = OllamaStats{{{"llama3", 2'147'483'648, 1'073'741'824, WallTime(milliseconds(60'000))},
                          {"tiny", 0, 0}}};
  EXPECT_EQ(linesStartingWith(SnapshotReport::lines(s, kChip), "ollama"),
            (Lines{"ollama.model llama3: 2.0 GB, 1.0 GB on GPU, expires 1970-01-01T00:01:00Z",
                   "ollama.model tiny: 0 GB, 0 GB on GPU, expires \u2013"}));
}

}  // namespace
}  // namespace vorbel
