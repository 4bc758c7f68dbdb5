/*
 * Runs MockMachineSource on fake clocks and compares its stream of updates with a MockGenerator
 * given the same seed and instants. The fixture builds sources on its own two clocks, and take()
 * plays a stream tick by tick: receive an update, wait until the producer sleeps, then move both
 * clocks one interval. That handshake makes the timestamps exact without any real waiting.
 */
#include <gtest/gtest.h>

#include <vector>

#include "MockSource/MockGenerator.h"
#include "MockSource/MockMachineSource.h"
#include "Platform/Base/FakeClock.h"
#include "ZidedezUzar/Board/ChipProfile.h"

namespace vorbel {
namespace {

using namespace std::chrono_literals;

const WallTime firstTick{1'793'737'000'000ms};

class MockMachineSourceTest : public ::testing::Test {
 protected:
  MockMachineSource source(std::optional<std::uint64_t> seed, bool hot = false) {
    return MockMachineSource(MachineInfo::demo(), seed, 1s, hot, clock, wall);
  }

  // The first `count` updates of a new stream, one interval apart on the fake clocks.
  std::vector<MachineUpdate> take(MockMachineSource& source, int count) {
    // Each new stream starts from the same wall time, so two runs can be compared whole,
    // timestamps included.
    wall.set(firstTick);
    MachineUpdateStream stream = source.updates();
    std::vector<MachineUpdate> updates;
    for (int i = 0; i < count; ++i) {
      std::optional<MachineUpdate> update = stream.next();
      // An ended stream or a sleeper that never comes leaves the result short, which is why
      // callers check the size before indexing.
      if (!update) break;
      updates.push_back(std::move(*update));
      // Advance only once the loop sleeps, so each tick reads the wall clock once, anew.
      if (!clock.waitForSleepers(1)) break;
      // The wall clock moves first because advancing the other clock wakes the sleeping producer,
      // which must then read the new time.
      wall.advance(1s);
      clock.advance(1s);
    }
    return updates;
  }

  // As fixture members the clocks outlive the locals of a test body, including its sources and
  // streams.
  FakeClock clock;
  FakeWallClock wall;
};

TEST_F(MockMachineSourceTest, NamesItsHistoryApartFromTheMachine) {
  EXPECT_EQ(source(7).historyName(), "this-mac-mock");
  EXPECT_EQ(source(7, true).historyName(), "this-mac-mock-hot");
  EXPECT_NE(source(7).historyName(), source(7).machine().id.rawValue);

  const MockMachineSource app = MockMachineSource::forApp();
  EXPECT_EQ(app.machine().id, MachineID::thisMac());
  EXPECT_EQ(app.machine().name, "Demo");
  EXPECT_EQ(app.machine().detail, MachineInfo::demo().detail);
  EXPECT_EQ(app.machine().chip, ChipProfile::m5Pro());
  EXPECT_EQ(app.seed(), std::nullopt);
  EXPECT_EQ(app.interval(), 1s);
  EXPECT_FALSE(app.forceHot());
  EXPECT_EQ(app.historyName(), "this-mac-mock");
}

TEST_F(MockMachineSourceTest, StreamsLiveSnapshotsOfASeededGenerator) {
  MockMachineSource seeded = source(7);
  const std::vector<MachineUpdate> updates = take(seeded, 5);
  ASSERT_EQ(updates.size(), 5u);
  MockGenerator generator(MachineID::thisMac(), false, 7);
  for (std::size_t i = 0; i < updates.size(); ++i) {
    EXPECT_EQ(updates[i].machineID, MachineID::thisMac());
    EXPECT_EQ(updates[i].status, MachineStatus::live);
    // The wall clock moves 1 s per update, so update i carries firstTick + i seconds. The
    // generator is stepped in the same loop to keep its draws in line with the stream's.
    EXPECT_EQ(updates[i].snapshot, generator.next(firstTick + std::chrono::seconds(i))) << i;
  }
  EXPECT_EQ(take(seeded, 5), updates);  // every stream starts the sequence afresh

  MockMachineSource hot = source(7, true);
  MockGenerator hotGenerator(MachineID::thisMac(), true, 7);
  EXPECT_EQ(take(hot, 1).at(0).snapshot, hotGenerator.next(firstTick));
}

TEST_F(MockMachineSourceTest, WithoutASeedEachStreamStartsElsewhere) {
  MockMachineSource unseeded = source(std::nullopt);
  const std::vector<MachineUpdate> first = take(unseeded, 2);
  const std::vector<MachineUpdate> second = take(unseeded, 2);
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 2u);
  // Both runs have identical timestamps, so a difference can only come from the generated values.
  EXPECT_NE(first, second);
  EXPECT_EQ(second[0].status, MachineStatus::live);
}

TEST_F(MockMachineSourceTest, DroppingTheStreamEndsItsTask) {
  MockMachineSource seeded = source(7);
  MachineUpdateStream stream = seeded.updates();
  ASSERT_TRUE(stream.next());
  // Once the task is in its sleep and the clock stands still, cancelling is what has to end it,
  // not the next tick.
  ASSERT_TRUE(clock.waitForSleepers(1));
  stream.cancel();
  // The count is read only after the task has ended; read earlier, it could still include the
  // sleeper.
  stream.waitForEnd();
  EXPECT_EQ(clock.sleeperCount(), 0u);
}

}  // namespace
}  // namespace vorbel
