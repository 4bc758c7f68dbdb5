// The widget feed file: making it from a board and histories, its JSON form, stopping machines,
// heat cells, slimming, and the stats it carries.
#include "ZidedezUzar/History/HistoryStore.h"
#include "ZidedezUzar/WidgetFeed/SharedSnapshotFile.h"

#include <gtest/gtest.h>

#include <limits>

namespace vorbel {
namespace {

using namespace std::chrono_literals;

// Falls on a whole hour, so samples counted back from it fill whole minutes and no average is
// taken over a partial one.
const WallTime kNow{std::chrono::milliseconds(1'793'736'000'000)};

// Gives the efficiency core half the load, so that the averages per core type can be told apart.
// It also fills in processes, runners, core clocks and CPU watts, which the feed is expected to
// strip.
MetricsSnapshot sampleAt(WallTime t, double load) {
  MetricsSnapshot s;
  s.timestamp = t;
  s.machineID = MachineID::thisMac();
  s.cpu = CPUStats{{{0, CoreType::performanceCore, load, 3000.0}, {1, CoreType::efficiencyCore, load / 2, 1000.0}}, {}};
  s.temperatures = TemperatureStats{180, 150, {}};
  PowerStats power;
  power.cpuWatts = 5;
  power.packageWatts = 9;
  s.power = power;
  s.processes = ProcessStats{};
  s.runners = std::vector<RunnerState>{};
  s.runnersSeen = std::vector<RunnerKind>{RunnerKind::llamaServer};
  s.lowPowerMode = true;
  return s;
}

// A second machine that never gets a history, to show what the feed holds without one.
MachineInfo other() { return {MachineID{"studio"}, "Studio", "Mac Studio", ChipProfile::m5Pro()}; }

TEST(SharedSnapshotFile, MadeFromTheBoardAndHistories) {
  MachineBoard board({MachineInfo::demo(), other()}, Instant{});
  // The store's clock is pinned to kNow, so its idea of the last hour matches the time passed to
  // make.
  auto store = std::make_shared<HistoryStore>(MachineID::thisMac(), std::nullopt, [] { return kNow; }, HistoryStore::dayBeforeIn(""));
  // One sample a second for two hours, ending one second before kNow: more than enough for the 300
  // seconds and the 60 minutes checked below, but not for all the heat cells.
  for (int t = -7200; t < 0; t += 1) store->record(sampleAt(kNow + std::chrono::seconds(t), 0.5));
  board.apply({MachineID::thisMac(), MachineStatus::live, sampleAt(kNow, 0.5)}, Instant{});
  const std::unordered_map<MachineID, std::shared_ptr<const HistoryStore>> histories{{MachineID::thisMac(), store}};

  // The third argument names the machines whose data is made up. No file is produced when this Mac
  // is among them; with only the studio named, the file is made and marks that machine.
  EXPECT_FALSE(SharedSnapshotFile::make(board, histories, {MachineID::thisMac()}, kNow));
  const auto file = SharedSnapshotFile::make(board, histories, {MachineID{"studio"}}, kNow);
  ASSERT_TRUE(file);
  ASSERT_EQ(file->machines.size(), 2u);
  const SharedMachine& mac = file->machines[0];
  // One value a second for the last five minutes.
  EXPECT_EQ(mac.cpuLoad.size(), 300u);
  ASSERT_TRUE(mac.lastHour);
  EXPECT_EQ(mac.lastHour->at(WidgetStat::cpuTemp).size(), 60u);
  ASSERT_TRUE(mac.coreHour);
  // The mean over the hour per core type: 0.5 for the performance core and half of that for the
  // efficiency core. The tolerance allows for rounding in the averages.
  EXPECT_NEAR(mac.coreHour->at(CoreType::performanceCore), 0.5, 1e-9);
  EXPECT_NEAR(mac.coreHour->at(CoreType::efficiencyCore), 0.25, 1e-9);
  ASSERT_TRUE(mac.heatRibbon);
  // 72 cells of ten minutes cover twelve hours. The newest cell is last, and it holds the sampled
  // 180 degrees.
  EXPECT_EQ(mac.heatRibbon->size(), 72u);
  EXPECT_EQ(mac.heatRibbon->back(), 180);
  // The feed carries a slimmed copy of the snapshot: the lists are dropped, as are core clocks and
  // CPU watts.
  EXPECT_FALSE(mac.snapshot->processes);
  EXPECT_FALSE(mac.snapshot->runners);
  EXPECT_FALSE(mac.snapshot->runnersSeen);
  EXPECT_EQ(mac.snapshot->cpu->cores[0].clockMHz, std::nullopt);
  EXPECT_EQ(mac.snapshot->power->cpuWatts, std::nullopt);

  const SharedMachine& studio = file->machines[1];
  EXPECT_TRUE(studio.isMadeUp);
  // Without a history the load series is an empty list, while the other three are unset.
  EXPECT_TRUE(studio.cpuLoad.empty());
  EXPECT_FALSE(studio.lastHour || studio.coreHour || studio.heatRibbon);

  // The JSON round trip keeps everything, the write time included.
  const auto text = file->encode();
  ASSERT_TRUE(text);
  // The two kinds of absence are written differently: an empty series stays as [], and an unset
  // one is left out instead of being written as null.
  EXPECT_NE(text->find("\"cpuLoad\":[]"), std::string::npos);
  EXPECT_EQ(text->find("\"heatRibbon\":null"), std::string::npos);
  const auto back = SharedSnapshotFile::decode(*text);
  ASSERT_TRUE(back) << back.error().description();
  // Equality of the whole file catches a field that is written but not read back, or the reverse.
  EXPECT_EQ(*back, *file);
}

TEST(SharedSnapshotFile, RefusesNonFiniteNumbersAndIncompleteFiles) {
  SharedSnapshotFile file;
  file.writtenAt = kNow;
  SharedMachine m;
  m.info = MachineInfo::demo();
  // JSON has no form for NaN, so encoding the whole file fails rather than writing a changed
  // value.
  m.cpuLoad = {0.5, std::numeric_limits<double>::quiet_NaN()};
  file.machines.push_back(m);
  EXPECT_FALSE(file.encode());
  // The write time is required, and the next text is cut off before its value. Both are refused.
  EXPECT_FALSE(SharedSnapshotFile::decode(R"({"machines":[],"version":1})"));
  EXPECT_FALSE(SharedSnapshotFile::decode("{\"machines\":[], \"version\":1, \"writtenAt\":"));
  // An unknown key is ignored, and the write time may have a fraction.
  const auto empty = SharedSnapshotFile::decode(R"({"machines":[],"version":1,"writtenAt":1.5,"extra":true})");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->machines.empty());
}

// A feed written by anyone but the app: counts and lists far beyond what the app writes are cut
// to it as the file is read, before any widget builds bars, cells or lines from them.
TEST(SharedSnapshotFile, ReadingCutsCountsAndListsToWhatTheAppWrites) {
  SharedSnapshotFile hostile;
  hostile.writtenAt = kNow;
  SharedMachine m;
  m.info = MachineInfo::demo();
  // Widened before the shift, so the result does not overflow an int; it lies just beyond the
  // 32-bit signed range.
  m.info.chip.efficiencyCores = std::int64_t{1} << 31;
  m.info.chip.performanceCores = -5;
  m.info.chip.totalCores = std::numeric_limits<std::int64_t>::max();
  MetricsSnapshot snapshot = sampleAt(kNow, 0.5);
  snapshot.cpu->cores.assign(3000, CoreStats{7, CoreType::efficiencyCore, 0.5, std::nullopt});
  snapshot.cpu->cores.back().load = 0.25;
  m.snapshot = snapshot;
  m.cpuLoad = OptionalSeries(5000, 0.5);
  // Marks the newest value, so the check below can tell whether the list was cut at the front or
  // at the back.
  m.cpuLoad.back() = 0.75;
  m.lastHour = std::map<WidgetStat, OptionalSeries>{{WidgetStat::cpuTemp, OptionalSeries(1000, 90.0)}};
  m.heatRibbon = OptionalSeries(1000, 100.0);
  hostile.machines.push_back(m);
  const auto text = hostile.encode();
  ASSERT_TRUE(text);

  const auto read = SharedSnapshotFile::decode(*text);
  ASSERT_TRUE(read) << read.error().description();
  const SharedMachine& back = read->machines.at(0);
  // Counts are clamped to a range, not rejected: too large becomes the maximum, and the negative
  // one becomes 0.
  EXPECT_EQ(back.info.chip.efficiencyCores, CPUStats::maxCores);
  EXPECT_EQ(back.info.chip.performanceCores, 0);
  EXPECT_EQ(back.info.chip.totalCores, CPUStats::maxCores);
  EXPECT_EQ(back.snapshot->cpu->cores.size(), static_cast<std::size_t>(CPUStats::maxCores));
  EXPECT_EQ(back.cpuLoad.size(), std::size_t{SharedMachine::seriesSeconds});
  EXPECT_EQ(back.cpuLoad.back(), 0.75) << "the newest values are kept";
  EXPECT_EQ(back.lastHour->at(WidgetStat::cpuTemp).size(), std::size_t{SharedMachine::lastHourMinutes});
  EXPECT_EQ(back.heatRibbon->size(), std::size_t{SharedMachine::heatCellCount});
}

TEST(SharedSnapshotFile, HeatCellsKeepTheHottestMinute) {
  // The number of cells is fixed; minutes without data leave cells empty instead of shortening the
  // ribbon.
  EXPECT_EQ(SharedSnapshotFile::heatCells({}), OptionalSeries(72, std::nullopt));
  // The series is aligned to its end, so five minutes fall into the last cell and the other 71
  // stay empty. The missing and the infinite value are skipped, and the maximum 95.06 is rounded
  // to tenths, giving 95.1.
  const OptionalSeries five = SharedSnapshotFile::heatCells({90, 95.04, 95.06, std::nullopt, std::numeric_limits<double>::infinity()});
  EXPECT_EQ(std::count(five.begin(), five.end(), std::nullopt), 71);
  EXPECT_EQ(five.back(), 95.1);
  // 72 cells of ten minutes hold 720 values, so the first 80 of these 800 are dropped. If the 300
  // were counted, it would show up in the front cell.
  OptionalSeries long_(800, 100.0);
  long_[0] = 300;  // older than the last 720 minutes
  const OptionalSeries cells = SharedSnapshotFile::heatCells(long_);
  EXPECT_EQ(cells.front(), 100);
}

TEST(SharedSnapshotFile, StoppingAndSourceSwaps) {
  SharedSnapshotFile file;
  file.writtenAt = kNow;
  for (auto [id, status] : std::vector<std::pair<std::string, MachineStatus>>{
           {"this-mac", MachineStatus::live}, {"a", MachineStatus::waiting}, {"b", MachineStatus::notSetUp}}) {
    SharedMachine m;
    m.info = MachineInfo{MachineID{id}, id, "", ChipProfile::m5Pro()};
    m.status = status;
    file.machines.push_back(m);
  }
  // No set at all means all machines: the live and the waiting one go offline, while one that was
  // not set up keeps its status.
  const SharedSnapshotFile all = file.stopping(std::nullopt, kNow + 1s);
  EXPECT_EQ(all.writtenAt, kNow + 1s);
  EXPECT_EQ(all.machines[0].status, MachineStatus::offline);
  EXPECT_EQ(all.machines[1].status, MachineStatus::offline);
  EXPECT_EQ(all.machines[2].status, MachineStatus::notSetUp);
  // An empty set is not the same as none given: it stops nobody.
  const SharedSnapshotFile none = file.stopping(std::set<MachineID>{}, kNow + 1s);
  EXPECT_EQ(none.machines, file.machines);

  const std::set<MachineID> mock{MachineID::thisMac()};
  // Only the machines in the set go offline, so the waiting one is left alone here.
  const auto swapped = SharedSnapshotFile::afterSourceSwap(file, mock, kNow + 2s);
  ASSERT_TRUE(swapped);
  EXPECT_EQ(swapped->machines[0].status, MachineStatus::offline);
  EXPECT_EQ(swapped->machines[1].status, MachineStatus::waiting);
  // The result is empty when there is nothing to change: the machine is already offline, the set
  // is empty, or there is no file. A caller can take that as no need to write.
  EXPECT_FALSE(SharedSnapshotFile::afterSourceSwap(*swapped, mock, kNow + 3s));
  EXPECT_FALSE(SharedSnapshotFile::afterSourceSwap(file, {}, kNow + 3s));
  EXPECT_FALSE(SharedSnapshotFile::afterSourceSwap(std::nullopt, mock, kNow + 3s));

  // The age limit of 75 minutes is inclusive and works in both directions, so a write time that
  // far in the future, as after a clock change, also counts as old.
  EXPECT_TRUE(file.isOld(kNow + 4500s));
  EXPECT_TRUE(file.isOld(kNow - 4500s));
  EXPECT_FALSE(file.isOld(kNow + 4499s));
}

TEST(WidgetStats, ValuesAndReadings) {
  EXPECT_EQ(fromRawValue<WidgetStat>("power"), WidgetStat::power);
  EXPECT_EQ(fromRawValue<WidgetStat>("Power"), std::nullopt);
  EXPECT_EQ(label(WidgetStat::gpuLoad), "GPU active");
  MetricsSnapshot s;
  EXPECT_EQ(widgetStatValue(s, WidgetStat::cpuTemp), std::nullopt);
  EXPECT_TRUE(widgetStatReading(s, WidgetStat::cpuTemp, ChipProfile::m5Pro()).text.isMissing());
  s.gpu = GPUStats{};
  s.gpu->load = std::numeric_limits<double>::infinity();
  // A reading that is present but infinite gives no value, just like an absent one.
  EXPECT_EQ(widgetStatValue(s, WidgetStat::gpuLoad), std::nullopt);
  // The widget must round as the watt texts do, with tenths only below 1 W: 0.94 shows "0.9" and
  // 0.95 shows "1".
  for (const auto& [watts, number] : std::vector<std::pair<double, std::string>>{{0.04, "0"}, {0.05, "0.1"}, {0.94, "0.9"}, {0.95, "1"}}) {
    PowerStats power;
    power.packageWatts = watts;
    s.power = power;
    const StatReading reading = widgetStatReading(s, WidgetStat::power, ChipProfile::m5Pro());
    EXPECT_EQ(reading.text, (StatText{number, "W"})) << watts;
  }
  // Equal picks must hash alike to work as keys. The unequal pair is compared directly, since
  // different picks may share a hash.
  EXPECT_EQ((std::hash<WidgetStatPick>{}({MachineID{"a"}, WidgetStat::power})), (std::hash<WidgetStatPick>{}({MachineID{"a"}, WidgetStat::power})));
  EXPECT_NE((WidgetStatPick{MachineID{"a"}, WidgetStat::power}), (WidgetStatPick{MachineID{"a"}, WidgetStat::cpuLoad}));
}

}  // namespace
}  // namespace vorbel
