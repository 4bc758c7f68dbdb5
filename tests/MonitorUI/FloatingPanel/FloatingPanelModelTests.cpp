/*
 * Drives the panel's model against an observable board and an executor run by hand, so the test
 * decides when a board change becomes a rebuild. Assigning the board only queues a task; the
 * tables follow once runUntilIdle has run it, so checks on them come after that call. The hold of
 * heat levels is tested apart, on sample times alone with no board.
 */
#include "MonitorUI/FloatingPanel/FloatingPanelModel.h"
#include "MonitorUI/MachineFixtures.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

using namespace test_support;

const FloatingPanelItem kCPULoad = FloatingPanelItem::stat(MenuBarItem::cpuLoad);

struct HoldCase {
  const char* name;
  // (sample time, the level the cell shows now; none: no level)
  std::vector<std::pair<double, std::optional<HeatLevel>>> samples;
  // Expected level after the sample at the same index, so both lists need the same length; none
  // means the hold returns no entry for the cell.
  std::vector<std::optional<HeatLevel>> held;
};

TEST(HeatFilterHold, HoldsTheHighestLevelOfTheLastTenSecondsOfSampleTime) {
  using L = HeatLevel;
  // The window is open at its far end: a hot sample at 0 s still counts at 9.999 s and is gone at
  // 10 s. When time runs backwards, from 100 s to 50 s, the later-stamped hot level is dropped at
  // once.
  const HoldCase cases[] = {
      {"hot at 0 s, calm after", {{0, L::hot}, {1, L::calm}, {9.999, L::calm}, {10, L::calm}}, {L::hot, L::hot, L::hot, L::calm}},
      {"a level that stops", {{0, L::warm}, {5, std::nullopt}, {9.9, std::nullopt}, {10, std::nullopt}},
       {L::warm, L::warm, L::warm, std::nullopt}},
      {"rises at once", {{0, L::calm}, {1, L::hot}}, {L::calm, L::hot}},
      {"the clock set back", {{100, L::hot}, {50, L::calm}}, {L::hot, L::calm}},
  };
  for (const HoldCase& c : cases) {
    // The hold carries levels from one update to the next, so each case needs its own.
    HeatFilterHold hold;
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
      HeldLevels current;
      // A sample without a level leaves the map empty, so what update returns can only come from
      // earlier samples, as with the warm level of 0 s still held at 5 s.
      if (c.samples[i].second) current[kCPULoad] = *c.samples[i].second;
      HeldLevels held = hold.update(current, sampleTime(c.samples[i].first));
      std::optional<HeatLevel> got;
      if (auto it = held.find(kCPULoad); it != held.end()) got = it->second;
      EXPECT_EQ(got, c.held[i]) << c.name << " at sample " << i;
    }
  }
}

// An observable board standing in for the app model.
class BoardHolder : public Observable {
 public:
  Observed<MachineBoard> board{registrar(), MachineBoard({}, heardAt(0))};
};

// The holder and the executor are declared before the model, so they are built first and destroyed
// last; the model's callbacks refer to them. The clock callback doubles as the rebuild counter.
struct ModelFixture {
  BoardHolder holder;
  ManualExecutor main;
  int rebuilds = 0;
  FloatingPanelModel model{[this] { return holder.board.get(); },
                           [this] {
                             ++rebuilds;
                             return heardAt(1);
                           },
                           main, [] { return LastSeenFormat{}; }};
};

// One snapshot fills both tables: 215 reads as hot, and the default disk reading brings up the low
// disk warning. The battery is optional so that its presence shows which snapshot the rows were
// built from.
MetricsSnapshot hotMachine(double t, bool battery = false) {
  MetricsSnapshot s = snapshotAt(t);
  s.temperatures = TemperatureStats{215, 150, {}};
  s.disk = DiskStats{};
  if (battery) s.battery = BatteryStats{-5, 3600, true};
  return s;
}

// Watching starts even with no machine on the board, so one that appears later still reaches the
// model.
TEST(FloatingPanelModelTest, EmptyBoardGivesEmptyTables) {
  ModelFixture f;
  f.model.setLive(true);
  EXPECT_TRUE(f.model.rows().empty());
  EXPECT_TRUE(f.model.warnings().empty());
  EXPECT_TRUE(f.model.heldLevels().empty());
  EXPECT_TRUE(f.model.isWatching());
}

TEST(FloatingPanelModelTest, FollowsTheBoardWhileLive) {
  ModelFixture f;
  f.holder.board = boardOf({liveEntry(hotMachine(0, true))});
  f.model.setLive(true);
  ASSERT_EQ(f.model.rows().size(), 1u);
  EXPECT_EQ(f.model.warnings().at(MachineID::thisMac()), FloatingPanelWarning::lowDisk);
  const HeldLevels& held = f.model.heldLevels().at(MachineID::thisMac());
  EXPECT_EQ(held.at(FloatingPanelItem::stat(MenuBarItem::cpuTemp)), HeatLevel::hot);
  EXPECT_EQ(held.at(FloatingPanelItem(FloatingPanelItem::Special::hottestTemp)), HeatLevel::hot);
  EXPECT_EQ(f.model.rows()[0].hasBattery(), true);

  // A change reaches the model through one task on the main thread.
  f.holder.board = boardOf({liveEntry(hotMachine(1))});
  EXPECT_EQ(f.main.pendingCount(), 1u);
  f.main.runUntilIdle();
  // One rebuild came from setLive and one from the queued task.
  EXPECT_EQ(f.rebuilds, 2);
  EXPECT_EQ(f.model.rows()[0].hasBattery(), false);

  // Going offline drops the warning and the held levels; the row stays.
  f.holder.board = boardOf({entryOf(MachineStatus::offline, hotMachine(1, true))});
  f.main.runUntilIdle();
  EXPECT_TRUE(f.model.warnings().empty());
  EXPECT_TRUE(f.model.heldLevels().empty());
  // Three answers are possible: the offline entry's snapshot has a battery, yet the row reports
  // none rather than true or false.
  EXPECT_EQ(f.model.rows()[0].hasBattery(), std::nullopt);

  // A waiting machine (live without a snapshot) gets neither.
  f.holder.board = boardOf({entryOf(MachineStatus::waiting, std::nullopt)});
  f.main.runUntilIdle();
  EXPECT_TRUE(f.model.warnings().empty());
  EXPECT_TRUE(f.model.heldLevels().empty());
}

TEST(FloatingPanelModelTest, SameBoardSendsNoChangeNotices) {
  ModelFixture f;
  f.holder.board = boardOf({liveEntry(hotMachine(0))});
  f.model.setLive(true);
  bool noticed = false;
  withObservationTracking(
      [&] {
        // Reading the tables is what registers them for tracking; the values are not needed.
        f.model.rows();
        f.model.warnings();
        f.model.heldLevels();
      },
      [&] { noticed = true; });
  // Same content, a new value: the rebuild stores equal tables without notices.
  f.holder.board = boardOf({liveEntry(hotMachine(0))});
  f.holder.board.modify([](MachineBoard&) {});
  f.main.runUntilIdle();
  // A lower bound, because two writes before the queue runs may share one rebuild; at least one
  // must follow the first, or the missing notice would prove nothing.
  EXPECT_GE(f.rebuilds, 2);
  EXPECT_FALSE(noticed);
}

TEST(FloatingPanelModelTest, LiveSwitching) {
  ModelFixture f;
  f.model.setLive(true);
  f.model.setLive(true);
  // The second call finds the model already live and does nothing.
  EXPECT_EQ(f.rebuilds, 1);

  // Off then on before the board changes: one rebuild at once, and still one observation.
  f.model.setLive(false);
  // Switching off leaves the armed observation in place until the next board change, so the model
  // still counts as watching.
  EXPECT_TRUE(f.model.isWatching());
  f.model.setLive(true);
  EXPECT_EQ(f.rebuilds, 2);
  f.holder.board = boardOf({liveEntry(hotMachine(0))});
  // Two tasks here would mean that switching on again had armed a second observation.
  EXPECT_EQ(f.main.pendingCount(), 1u);
  f.main.runUntilIdle();
  EXPECT_EQ(f.rebuilds, 3);

  // Off: the armed observation fires once more, rebuilds nothing and ends the chain.
  f.model.setLive(false);
  f.holder.board = boardOf({liveEntry(hotMachine(1))});
  f.main.runUntilIdle();
  EXPECT_EQ(f.rebuilds, 3);
  EXPECT_FALSE(f.model.isWatching());
  f.holder.board = boardOf({liveEntry(hotMachine(2))});
  EXPECT_EQ(f.main.pendingCount(), 0u);
  // The rows still come from the last rebuild, at 0 s; the boards of 1 s and 2 s were not taken
  // in.
  EXPECT_EQ(f.model.rows()[0].entry.snapshot->timestamp, sampleTime(0));
}

TEST(FloatingPanelModelTest, ACallbackAfterTheModelIsGoneDoesNothing) {
  BoardHolder holder;
  ManualExecutor main;
  {
    FloatingPanelModel model([&] { return holder.board.get(); }, [] { return heardAt(1); }, main, [] { return LastSeenFormat{}; });
    model.setLive(true);
  }
  holder.board = boardOf({liveEntry(hotMachine(0))});
  // The observation outlives the model and still queues its task, which must run without touching
  // the destroyed model.
  EXPECT_EQ(main.runUntilIdle(), 1u);
}

}  // namespace
}  // namespace vorbel
