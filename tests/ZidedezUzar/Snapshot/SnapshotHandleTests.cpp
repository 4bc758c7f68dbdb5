/*
 * Checks that machine rows share one snapshot when copied and separate only when one of them is
 * edited. Sharing is proved by comparing the addresses of the snapshots, since equal values alone
 * would not rule out a copy. The remaining tests cover comparison by value and the behaviour of a
 * handle that holds nothing.
 */
#include <gtest/gtest.h>

#include "ZidedezUzar/Board/MachineEntry.h"

namespace vorbel {
namespace {

MetricsSnapshot withTopApp(const char* name) {
  MetricsSnapshot snapshot;
  snapshot.processes = ProcessStats{.topByCPU = {ProcessUsage{.pid = 1, .name = name}}};
  return snapshot;
}

// The reference points into the entry's own snapshot, so the entry must outlive it and must
// already hold a snapshot with process readings. An empty list throws from at(0).
const std::string& topApp(const MachineEntry& entry) { return entry.snapshot->processes->topByCPU.at(0).name; }

TEST(SnapshotHandleTest, CopiesOfAMachineRowReadTheOneSnapshot) {
  MachineEntry entry;
  entry.status = MachineStatus::live;
  entry.snapshot = withTopApp("a");
  const MachineEntry copy = entry;
  const MachineEntry checked = entry.checked(Instant{});
  EXPECT_EQ(&*copy.snapshot, &*entry.snapshot);
  EXPECT_EQ(&*checked.snapshot, &*entry.snapshot);
  EXPECT_EQ(&*entry.liveSnapshot(), &*entry.snapshot);
}

TEST(SnapshotHandleTest, AnEditChangesOnlyTheRowItIsMadeIn) {
  MachineEntry shown;
  shown.snapshot = withTopApp("a");
  MachineEntry edited = shown;
  // Both rows share the snapshot at this point, so edit() has to give this row its own copy before
  // the name is changed; otherwise shown would read "b" too.
  edited.snapshot.edit().processes->topByCPU[0].name = "b";
  EXPECT_EQ(topApp(shown), "a");
  EXPECT_EQ(topApp(edited), "b");
  EXPECT_NE(shown, edited);

  // Held by one row only, its snapshot is changed in place.
  const MetricsSnapshot* own = &*edited.snapshot;
  edited.snapshot.edit().lowPowerMode = true;
  EXPECT_EQ(&*edited.snapshot, own);
  EXPECT_EQ(edited.snapshot->lowPowerMode, true);
  EXPECT_FALSE(shown.snapshot->lowPowerMode);
}

TEST(SnapshotHandleTest, HandlesAreEqualWhenTheirReadingsAre) {
  // A snapshot converts to a handle implicitly, which also lets the table below mix snapshots,
  // handles and nullopt.
  const SnapshotHandle shared = withTopApp("a");
  struct Case {
    const char* name;
    SnapshotHandle left, right;
    bool equal;
  };
  const Case cases[] = {
      {"both without a snapshot", std::nullopt, SnapshotHandle(), true},
      {"one without a snapshot", std::nullopt, withTopApp("a"), false},
      {"the same snapshot shared", shared, shared, true},
      {"equal snapshots made apart", withTopApp("a"), withTopApp("a"), true},
      {"different readings", withTopApp("a"), withTopApp("b"), false},
      {"an empty snapshot and none", MetricsSnapshot{}, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Comparing both ways round shows that equality is symmetric, also when just one side is
    // empty.
    EXPECT_EQ(c.left == c.right, c.equal);
    EXPECT_EQ(c.right == c.left, c.equal);
    EXPECT_EQ(c.left == std::nullopt, !c.left.has_value());
    EXPECT_EQ(c.left.copied(), c.left ? std::optional(*c.left) : std::nullopt);
  }
}

TEST(SnapshotHandleTest, ReadingNoneThrowsAndEditingNoneStartsAnEmptySnapshot) {
  SnapshotHandle none;
  EXPECT_THROW((void)none.value(), std::bad_optional_access);
  // The arrow gives a null pointer on an empty handle and does not throw as value() does, so
  // callers must check for a snapshot before reading through it.
  EXPECT_EQ(none.operator->(), nullptr);
  // Editing an empty handle creates a default snapshot first, so a caller may fill one in without
  // assigning it beforehand.
  none.edit().lowPowerMode = false;
  ASSERT_TRUE(none);
  MetricsSnapshot expected;
  expected.lowPowerMode = false;
  EXPECT_EQ(none.value(), expected);
  none.reset();
  EXPECT_FALSE(none.has_value());
}

}  // namespace
}  // namespace vorbel
