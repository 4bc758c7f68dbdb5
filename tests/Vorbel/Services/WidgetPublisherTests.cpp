// When the app writes the widgets' feed file and asks the widget host to reload: on fake clocks
// (the heartbeat's own, the model's and the wall clock), a fake main thread and a recording write.
#include <gtest/gtest.h>

#include <mutex>

#include "Platform/Base/TempFolder.h"
#include "Vorbel/FedModel.h"
#include "Vorbel/Services/WidgetPublisher.h"
#include "ZidedezUzar/Snapshot/TemperatureUnit.h"

namespace vorbel {
namespace {

using namespace testing;

PlacedWidget placed(std::string id, std::string kind, WidgetConfiguration configuration) {
  return {std::move(id), std::move(kind), WidgetFamily::systemSmall, std::move(configuration), std::nullopt, std::nullopt};
}

class WidgetPublisherTest : public ::testing::Test {
 protected:
  ~WidgetPublisherTest() override {
    // The temperature unit is shared by the whole process, so a test that sets celsius would
    // change later ones unless it is put back. The publisher goes first, so it does not see that
    // change.
    publisher.reset();
    setCurrentTemperatureUnit(TemperatureUnit::fahrenheit);
  }

  void make(bool feedOn = true) {
    std::optional<SharedSnapshotStore> store;
    // Without a store the feed is off, as when the app group is missing.
    if (feedOn) store = SharedSnapshotStore{folder.path()};
    publisher = std::make_unique<WidgetPublisher>(WidgetPublisher::Services{
        .model = fed.model,
        .main = fed.main,
        .clock = beats,
        .wallClock = fed.wall,
        .store = store,
        .readPlacedWidgets = [this] {
          ++pickReads;
          return placedWidgets;
        },
        .reloadAllTimelines = [this] { ++reloads; },
        .sleepWake = &sleepWake,
        .write = [this](const SharedSnapshotFile& file) {
          // Writes land outside the main thread, hence the lock around the list; an empty error
          // code reports success.
          std::lock_guard lock(mutex);
          written.push_back(file);
          return std::error_code();
        },
    });
    fed.main.runUntilIdle();
  }

  void start() {
    fed.model.start();
    fed.main.runUntilIdle();
  }

  // The writes handed over have landed and their reloads reached the main thread.
  void landed() {
    // Before the first write the future is not valid and must not be waited on.
    if (publisher->lastWrite().valid()) publisher->lastWrite().wait();
    fed.main.runUntilIdle();
  }

  void feedLive(double t) {
    fed.wall.set(FakeWallClock::Exact(wallAt(t)));
    fed.source->sendLive(t);
    runPosted(fed.main);
    landed();
  }

  void beat() {
    // Advancing before the heartbeat is asleep would let it start its wait from the later instant.
    // Only the heartbeat's clock moves here; a test that cares about the written time sets the
    // wall clock itself.
    ASSERT_TRUE(beats.waitForSleepers(1));
    beats.advance(WidgetPublisher::heartbeat);
    runPosted(fed.main);
    landed();
  }

  void wakeAt(double t) {
    fed.wall.set(FakeWallClock::Exact(wallAt(t)));
    sleepWake.screensDidWake();
    ASSERT_TRUE(beats.waitForSleepers(2));  // the heartbeat and the wake delay
    beats.advance(WidgetPublisher::wakeDelay);
    runPosted(fed.main);
    landed();
  }

  std::size_t writes() {
    std::lock_guard lock(mutex);
    return written.size();
  }
  SharedSnapshotFile last() {
    std::lock_guard lock(mutex);
    return written.back();
  }

  FedModel fed;
  FakeClock beats{instantAt(0)};
  TempFolder folder;
  FakeSleepWake sleepWake;
  Expected<PlacedWidgets, std::string> placedWidgets = PlacedWidgets{};
  int pickReads = 0;
  int reloads = 0;
  std::mutex mutex;
  std::vector<SharedSnapshotFile> written;
  // Declared last, as its callbacks use the members above.
  std::unique_ptr<WidgetPublisher> publisher;
};

TEST_F(WidgetPublisherTest, WithoutTheAppGroupNothingIsWrittenOrAsked) {
  make(false);
  start();
  feedLive(1);
  publisher->publishNow();
  publisher->willTerminate();
  EXPECT_FALSE(publisher->isOn());
  EXPECT_EQ(writes(), 0u);
  EXPECT_EQ(pickReads, 0);
  EXPECT_EQ(beats.sleeperCount(), 0u);
}

TEST_F(WidgetPublisherTest, AWaitingMachineHoldsWritesForTheSettleWindow) {
  make();
  start();  // a new board: the settle window starts again
  // At 9 seconds a beat still writes nothing and at 10 it does: the window is measured on the wall
  // clock, not in beats.
  fed.wall.set(FakeWallClock::Exact(wallAt(9)));
  beat();
  EXPECT_EQ(writes(), 0u);
  fed.wall.set(FakeWallClock::Exact(wallAt(10)));
  beat();
  ASSERT_EQ(writes(), 1u);
  EXPECT_EQ(last().machines.at(0).status, MachineStatus::waiting);
  EXPECT_EQ(reloads, 1);
}

TEST_F(WidgetPublisherTest, ALiveBoardReloadsAtOnceAndTheHeartbeatRewritesWithoutReload) {
  make();
  start();
  feedLive(1);
  ASSERT_EQ(writes(), 1u);
  EXPECT_EQ(last().machines.at(0).status, MachineStatus::live);
  EXPECT_EQ(reloads, 1);

  feedLive(41);  // nothing the widgets show changed: no write on the change
  EXPECT_EQ(writes(), 1u);
  beat();
  EXPECT_EQ(writes(), 2u);
  // The rewrite keeps the file's time fresh, from 1 to 41, while the reload count stays at 1
  // because the widgets would look the same.
  EXPECT_EQ(last().writtenAt, wallAt(41));
  EXPECT_EQ(reloads, 1);
}

TEST_F(WidgetPublisherTest, SwitchingToMadeUpDataStopsThisMachineOnceAndThenWritesNothing) {
  make();
  start();
  feedLive(1);
  ASSERT_EQ(writes(), 1u);
  fed.wall.set(FakeWallClock::Exact(wallAt(2)));
  fed.clock.advance(std::chrono::seconds(1));  // the new board starts at a new instant
  fed.model.restart({std::make_shared<FakeSource>(studio(), "made-up")});
  fed.main.runUntilIdle();
  landed();
  ASSERT_EQ(writes(), 2u);
  // The real machine is written once more as offline, so the widgets do not go on showing it as
  // live.
  EXPECT_EQ(last().machines.at(0).status, MachineStatus::offline);
  EXPECT_EQ(last().writtenAt, wallAt(2));
  EXPECT_EQ(reloads, 2);

  fed.wall.set(FakeWallClock::Exact(wallAt(20)));
  beat();
  publisher->publishNow();
  landed();
  // Neither a beat nor an explicit publish writes the made-up machine.
  EXPECT_EQ(writes(), 2u);
}

TEST_F(WidgetPublisherTest, StatPicksAreReadAtStartAndEveryFourthBeat) {
  placedWidgets = PlacedWidgets{{placed("a", "stat", {{"stat", "gpuTemp"}}), placed("b", "stat", {{"stat", "gpuTemp"}}),
                                 placed("c", "cores", {{"machine", "brambel"}}), placed("d", "stat", {{"stat", "Power"}})}};
  make();
  EXPECT_EQ(pickReads, 1);
  // Four widgets give one pick: the two gpuTemp ones are the same pick on this machine, the third
  // is not a stat widget, and "Power" names no known stat.
  EXPECT_EQ(publisher->picks(), (std::unordered_set<WidgetStatPick>{{MachineID::thisMac(), WidgetStat::gpuTemp}}));

  std::vector<int> readsAfterBeat;
  placedWidgets = unexpected(std::string("unreadable"));
  for (int n = 1; n <= 9; ++n) {
    beat();
    readsAfterBeat.push_back(pickReads);
  }
  // One read at the start, then on beats 1, 5 and 9, which makes 2, 3 and 4 in all. Failed reads
  // keep to the same rhythm.
  EXPECT_EQ(readsAfterBeat, (std::vector<int>{2, 2, 2, 2, 3, 3, 3, 3, 4}));
  EXPECT_EQ(publisher->picks().size(), 1u) << "an unreadable file keeps the picks";

  placedWidgets = PlacedWidgets{};
  // The next read falls on beat 13. It succeeds with no widgets, and unlike a failed read that
  // does clear the picks.
  for (int n = 10; n <= 13; ++n) beat();
  EXPECT_TRUE(publisher->picks().empty());
}

TEST_F(WidgetPublisherTest, ScreensWakingCatchUpOnlyOnceTheLastReloadIs30SecondsOld) {
  make();
  start();
  feedLive(1);
  ASSERT_EQ(reloads, 1);
  // The last reload was at 1: waking at 21 is 20 seconds later and does nothing, while 41 is 40
  // seconds later and brings a write and a reload.
  wakeAt(21);
  EXPECT_EQ(writes(), 1u);
  EXPECT_EQ(reloads, 1);
  wakeAt(41);
  EXPECT_EQ(writes(), 2u);
  EXPECT_EQ(reloads, 2);
}

TEST_F(WidgetPublisherTest, ATemperatureUnitChangeWritesAndReloadsAtOnce) {
  make();
  start();
  feedLive(1);
  setCurrentTemperatureUnit(TemperatureUnit::celsius);
  fed.wall.set(FakeWallClock::Exact(wallAt(3)));
  // No new sample comes; the unit alone differs from what was last written, and that is enough for
  // a write and a reload.
  publisher->publishNow();
  landed();
  ASSERT_EQ(writes(), 2u);
  EXPECT_EQ(last().temperatureUnit, TemperatureUnit::celsius);
  EXPECT_EQ(reloads, 2);
}

TEST_F(WidgetPublisherTest, QuittingWritesEveryMachineStoppedAndEndsTheHeartbeat) {
  make();
  start();
  feedLive(1);
  fed.wall.set(FakeWallClock::Exact(wallAt(5)));
  publisher->willTerminate();
  // Checked without landed(), so the last write must be finished when willTerminate() returns; at
  // a quit nothing would wait for it afterwards.
  ASSERT_EQ(writes(), 2u);
  EXPECT_EQ(last().machines.at(0).status, MachineStatus::offline);
  EXPECT_EQ(last().writtenAt, wallAt(5));
  EXPECT_EQ(reloads, 2) << "asked from the quit itself, not through the main thread";
  beats.advance(WidgetPublisher::heartbeat);
  fed.main.runUntilIdle();
  EXPECT_EQ(writes(), 2u) << "no beat after the quit";
}

}  // namespace
}  // namespace vorbel
