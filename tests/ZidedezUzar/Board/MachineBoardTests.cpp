/*
 * Checks the board that keeps the latest status and snapshot of each machine. Updates arrive
 * through apply, the end of a stream through streamEnded, and silence through markStale, while
 * nextStaleAt tells when a machine could next turn stale. Times are passed in by the tests,
 * counted from a fixed start, so nothing waits on a real clock. The last tests cover exact status
 * texts, the default history name and which statuses count as offline.
 */
#include <gtest/gtest.h>

#include "ZidedezUzar/Board/MachineBoard.h"
#include "ZidedezUzar/Board/MachineSource.h"

namespace vorbel {
namespace {

using namespace std::chrono_literals;

MachineInfo machine(const char* id) {
  return MachineInfo{MachineID{id}, id, "Mac", ChipProfile::unknown()};
}

// The timestamp is wall time from the machine's own reading. It is separate from the Instant
// passed to apply, which silence is measured from.
MetricsSnapshot snapshotAt(std::int64_t ms, const char* id = "a") {
  MetricsSnapshot snapshot;
  snapshot.timestamp = WallTime(std::chrono::milliseconds(ms));
  snapshot.machineID = MachineID{id};
  return snapshot;
}

MachineUpdate update(const char* id, MachineStatus status,
                     std::optional<MetricsSnapshot> snapshot = std::nullopt) {
  return MachineUpdate{MachineID{id}, status, std::move(snapshot)};
}

class MachineBoardTest : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared, so start must stay above board, which
  // uses it.
  const Instant start{100s};
  MachineBoard board{{machine("a"), machine("b")}, start};

  // The entry is dereferenced without a check, so pass only the identifiers the fixture gave to
  // the board.
  MachineStatus status(const char* id) const { return board.entry(MachineID{id})->status; }
};

TEST_F(MachineBoardTest, StartsWithEveryMachineWaitingInOrder) {
  const auto entries = board.machines();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].info, machine("a"));
  EXPECT_EQ(entries[1].status, MachineStatus::waiting);
  EXPECT_FALSE(entries[1].snapshot);
  EXPECT_FALSE(entries[1].lastHeardAt);
  EXPECT_EQ(board.startedAt(), start);
}

TEST_F(MachineBoardTest, AppliesUpdatesAsTheirStatusAndSnapshotSay) {
  // A live update without a snapshot carries nothing and is ignored, status included.
  board.apply(update("a", MachineStatus::live), start + 1s);
  EXPECT_EQ(status("a"), MachineStatus::waiting);

  // The snapshot is filed under the update's machine, whatever its own identifier says.
  board.apply(update("a", MachineStatus::live, snapshotAt(5000, "elsewhere")), start + 2s);
  // This pointer is read again after later updates, which relies on apply changing the entry in
  // place.
  const MachineEntry* a = board.entry(MachineID{"a"});
  EXPECT_EQ(a->status, MachineStatus::live);
  EXPECT_EQ(a->lastHeardAt, start + 2s);
  EXPECT_EQ(a->liveSnapshot(), snapshotAt(5000, "elsewhere"));

  // Another status without a snapshot changes only the status.
  board.apply(update("a", MachineStatus::notSetUp), start + 3s);
  EXPECT_EQ(a->status, MachineStatus::notSetUp);
  EXPECT_EQ(a->lastHeardAt, start + 2s);
  EXPECT_EQ(a->snapshot, snapshotAt(5000, "elsewhere"));

  // An offline update with a snapshot stores it and still counts as heard.
  board.apply(update("b", MachineStatus::offline, snapshotAt(7000)), start + 4s);
  const MachineEntry* b = board.entry(MachineID{"b"});
  EXPECT_EQ(b->status, MachineStatus::offline);
  EXPECT_EQ(b->lastHeardAt, start + 4s);
  // The snapshot is stored, but an offline machine does not offer it as live.
  EXPECT_EQ(b->liveSnapshot(), std::nullopt);
  // Last seen comes from the snapshot's own timestamp, whereas lastHeardAt above is the time given
  // to apply.
  EXPECT_EQ(b->lastSeen(), WallTime(7000ms));
}

TEST_F(MachineBoardTest, IgnoresMachinesItDoesNotKnow) {
  const MachineBoard before = board;
  board.apply(update("z", MachineStatus::live, snapshotAt(1)), start + 1s);
  board.streamEnded(MachineID{"z"});
  board.setGPUWorkingSet(1024, MachineID{"z"});
  EXPECT_EQ(board, before);
  EXPECT_EQ(board.machines().size(), 2u);
}

TEST_F(MachineBoardTest, StreamEndTurnsMachinesOfflineUnlessNotSetUp) {
  // Machine b gets its status first, to show that the end of its stream does not overwrite
  // notSetUp, while a goes from waiting to offline.
  board.apply(update("b", MachineStatus::notSetUp), start);
  board.streamEnded(MachineID{"a"});
  board.streamEnded(MachineID{"b"});
  EXPECT_EQ(status("a"), MachineStatus::offline);
  EXPECT_EQ(status("b"), MachineStatus::notSetUp);
  // Only a live update with a snapshot brings a machine back.
  board.apply(update("a", MachineStatus::live, snapshotAt(1)), start + 1s);
  EXPECT_EQ(status("a"), MachineStatus::live);
}

TEST_F(MachineBoardTest, SilenceOfFiveSecondsOrMoreIsOffline) {
  board.apply(update("a", MachineStatus::live, snapshotAt(1)), start + 10s);
  const Instant heard = start + 10s;

  struct Case {
    Duration silence;
    MachineStatus expected;
  };
  for (const Case& c : {Case{4999ms, MachineStatus::live}, Case{5s, MachineStatus::offline}}) {
    // Each case works on a copy because markStale changes the board. The limit is inclusive: 4999
    // ms is still live and exactly 5 s is offline.
    MachineBoard copy = board;
    copy.markStale(heard + c.silence);
    EXPECT_EQ(copy.entry(MachineID{"a"})->status, c.expected) << c.silence.count();
    // Checking an entry returns a judged result and must agree with what markStale does to the
    // copy.
    EXPECT_EQ(board.entry(MachineID{"a"})->checked(heard + c.silence).status, c.expected);
  }
  // The board itself is not changed by checking an entry.
  EXPECT_EQ(status("a"), MachineStatus::live);
}

TEST_F(MachineBoardTest, AMachineNeverHeardCountsFromTheStart) {
  EXPECT_EQ(board.nextStaleAt(), start + 5s);
  // The result tells whether any status changed; at 4 s neither machine is due.
  EXPECT_FALSE(board.markStale(start + 4s));
  // checked(at:) judges only live machines that were heard.
  EXPECT_EQ(board.entry(MachineID{"b"})->checked(start + 60s).status, MachineStatus::waiting);
  // Checking an entry leaves the waiting machine alone even after 60 s; it is markStale that turns
  // it offline, counting from the board's start.
  board.apply(update("a", MachineStatus::live, snapshotAt(1)), start + 3s);
  // Machine a is now due at 3 + 5 = 8 s and b at 0 + 5 = 5 s, and the earlier time is returned.
  EXPECT_EQ(board.nextStaleAt(), start + 5s) << "b, never heard, comes first";
  EXPECT_TRUE(board.markStale(start + 5s));
  EXPECT_EQ(status("a"), MachineStatus::live);
  EXPECT_EQ(status("b"), MachineStatus::offline);
  EXPECT_EQ(board.nextStaleAt(), start + 8s) << "a, heard at 3 s";
  // Offline and not-set-up machines stay as they are.
  board.apply(update("a", MachineStatus::notSetUp), start + 6s);
  // By now b is offline and a is not set up, so no amount of silence changes either.
  EXPECT_FALSE(board.markStale(start + 100s));
  EXPECT_EQ(board.nextStaleAt(), std::nullopt) << "no machine can turn stale";
  EXPECT_EQ(status("a"), MachineStatus::notSetUp);
  EXPECT_EQ(board.entry(MachineID{"a"})->snapshot, snapshotAt(1));
}

TEST(MachineBoard, KeepsTheFirstOfTwoMachinesWithOneIdentifier) {
  // The demo and placeholder machines share an identifier. There is one entry per identifier, but
  // machines() still returns one item per place in the given list, so both places show the demo
  // machine.
  const MachineBoard board({MachineInfo::demo(), MachineInfo::placeholder()}, Instant{});
  EXPECT_EQ(board.entries().size(), 1u);
  const auto entries = board.machines();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].info, MachineInfo::demo());
  EXPECT_EQ(entries[1].info, MachineInfo::demo());
}

TEST_F(MachineBoardTest, SetsAndClearsTheGPUWorkingSet) {
  // The ull suffix matters: 48 shifted by 30 bits does not fit in a 32-bit int.
  board.setGPUWorkingSet(48ull << 30, MachineID{"a"});
  EXPECT_EQ(board.entry(MachineID{"a"})->info.chip.gpuWorkingSetBytes, 48ull << 30);
  board.setGPUWorkingSet(std::nullopt, MachineID{"a"});
  EXPECT_EQ(board.entry(MachineID{"a"})->info.chip.gpuWorkingSetBytes, std::nullopt);
}

TEST(MachineStatus, RawValuesAreExact) {
  // The text must match in case and spacing, and unknown text gives no value instead of a default.
  EXPECT_EQ(fromRawValue<MachineStatus>("notSetUp"), MachineStatus::notSetUp);
  for (const char* text : {"NotSetUp", "notsetup", "not-set-up", "not set up", ""}) {
    EXPECT_EQ(fromRawValue<MachineStatus>(text), std::nullopt) << text;
  }
}

// A minimal source that leaves historyName as the base class defines it, which is what the test
// after it needs.
class FixedSource final : public MachineSource {
 public:
  const MachineInfo& machine() const override { return MachineInfo::demo(); }
  MachineUpdateStream updates() override {
    // The sender is local and is destroyed on return, so no update is ever sent through this
    // stream.
    auto [sender, receiver] = LatestChannel<MachineUpdate>::make();
    return MachineUpdateStream(std::move(receiver), Task());
  }
};

TEST(MachineSource, HistoryNameDefaultsToTheMachineIdentifier) {
  EXPECT_EQ(FixedSource().historyName(), "this-mac");
}

TEST(MachineEntry, OfflineAndNotSetUpHideTheirReadings) {
  for (const auto& [status, offline] : {std::pair{MachineStatus::waiting, false}, {MachineStatus::live, false},
                                        {MachineStatus::offline, true}, {MachineStatus::notSetUp, true}}) {
    // Only the status is set; the entry has no snapshot, so the answer depends on the status
    // alone.
    EXPECT_EQ(MachineEntry{.status = status}.isOffline(), offline) << rawValue(status);
  }
}

}  // namespace
}  // namespace vorbel
