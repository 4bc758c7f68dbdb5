/*
 * Checks the fixed-capacity ring that drops its oldest element when full, and the small value type
 * that pairs a time with an optional reading. Elements are addressed by logical position, with 0
 * the oldest, wherever they sit in storage. The tests therefore append past capacity or remove
 * from the ends first, so that logical and storage order differ, and then compare what iteration,
 * bisection, runs and equality give.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZidedezUzar/History/RingBuffer.h"
#include "ZidedezUzar/History/TimedValue.h"

namespace vorbel {
namespace {

template <class T>
std::vector<T> contents(const RingBuffer<T>& ring) {
  return {ring.begin(), ring.end()};
}

// The storage runs, as (first element, length) pairs.
std::vector<std::pair<int, std::size_t>> runs(const RingBuffer<int>& ring, std::size_t lo,
                                              std::size_t hi) {
  // The callback reads the front of each run, so it relies on never being handed an empty one. An
  // empty range has to give no run at all.
  std::vector<std::pair<int, std::size_t>> result;
  ring.withContiguousRuns(lo, hi, [&](std::span<const int> run) {
    result.emplace_back(run.front(), run.size());
  });
  return result;
}

TEST(RingBuffer, AppendingToAFullRingDropsTheOldest) {
  RingBuffer<std::string> one(1);
  one.append("a");
  one.append("b");
  EXPECT_EQ(contents(one), std::vector<std::string>{"b"});

  RingBuffer<std::string> three(3);
  for (const char* s : {"a", "b", "c", "d"}) three.append(s);
  EXPECT_EQ(contents(three), (std::vector<std::string>{"b", "c", "d"}));
  EXPECT_EQ(three[0], "b");
  EXPECT_TRUE(three.isFull());
}

TEST(RingBuffer, RemovingKeepsLogicalOrderAcrossStaleStorage) {
  RingBuffer<int> ring(4);
  for (int i : {1, 2, 3}) ring.append(i);
  ring.removeFirst(3);
  EXPECT_TRUE(ring.isEmpty());
  for (int i : {4, 5, 6}) ring.append(i);  // extends the storage, then wraps over stale slots
  EXPECT_EQ(contents(ring), (std::vector<int>{4, 5, 6}));

  RingBuffer<int> partly(5);
  for (int i : {1, 2}) partly.append(i);
  partly.removeFirst(1);
  // One element is left after the removal, so five appends make six for five places and push out
  // the 2.
  for (int i : {3, 4, 5, 6, 7}) partly.append(i);
  EXPECT_EQ(contents(partly), (std::vector<int>{3, 4, 5, 6, 7}));
  // Removing the newest two takes 6 and 7 away, so the 8 has to follow the 5.
  partly.removeLast(2);
  partly.append(8);
  EXPECT_EQ(contents(partly), (std::vector<int>{3, 4, 5, 8}));
}

TEST(RingBuffer, PartitionPointBisects) {
  RingBuffer<int> ring(4);
  // On an empty ring the answer is 0, which equals the count.
  EXPECT_EQ(ring.partitionPoint([](int) { return true; }), 0u);
  for (int i : {10, 20, 30, 40, 50}) ring.append(i);  // wrapped: 20 30 40 50
  // The predicate must be false for a leading stretch and true from there on; the result is the
  // first index where it holds. In 20 30 40 50 that is 40 at index 2, and the count 4 when it
  // holds nowhere.
  EXPECT_EQ(ring.partitionPoint([](int v) { return v >= 35; }), 2u);
  EXPECT_EQ(ring.partitionPoint([](int v) { return v > 50; }), 4u);
  EXPECT_EQ(ring.partitionPoint([](int) { return true; }), 0u);
}

TEST(RingBuffer, ContiguousRunsSplitOnlyWhereTheStorageWraps) {
  RingBuffer<int> ring(4);
  for (int i : {1, 2, 3, 4, 5, 6}) ring.append(i);  // storage 5 6 3 4, head at 2
  EXPECT_EQ(runs(ring, 0, 4), (std::vector<std::pair<int, std::size_t>>{{3, 2}, {5, 2}}));
  EXPECT_EQ(runs(ring, 0, 2), (std::vector<std::pair<int, std::size_t>>{{3, 2}}));
  // Index 1 is the last storage slot and index 2 the first, so even this range of two elements
  // splits into two runs.
  EXPECT_EQ(runs(ring, 1, 3), (std::vector<std::pair<int, std::size_t>>{{4, 1}, {5, 1}}));
  EXPECT_TRUE(runs(ring, 2, 2).empty());
}

TEST(RingBuffer, EqualityIgnoresWhereElementsSit) {
  RingBuffer<int> shifted(3);
  for (int i : {0, 1, 2, 3}) shifted.append(i);
  RingBuffer<int> plain(3);
  for (int i : {1, 2, 3}) plain.append(i);
  EXPECT_EQ(shifted, plain);
  // The same three elements in a ring of another capacity compare unequal: capacity is part of
  // equality, storage position is not.
  RingBuffer<int> wider(4);
  for (int i : {1, 2, 3}) wider.append(i);
  EXPECT_NE(plain, wider);
}

TEST(RingBuffer, ElementsCanBeWrittenInPlace) {
  RingBuffer<int> ring(2);
  for (int i : {1, 2, 3}) ring.append(i);
  // After the wrap, storage slot 0 holds the newest element, 3. Index 0 must reach the 2 instead.
  ring[0] = 20;
  ring.newest() = 30;
  EXPECT_EQ(contents(ring), (std::vector<int>{20, 30}));
}

TEST(RingBufferDeathTest, BrokenLimitsStopTheProcess) {
  EXPECT_DEATH(RingBuffer<int>(0), "");
  RingBuffer<int> ring(2);
  ring.append(1);
  // Index 1 is within the capacity of 2 but past the single stored element. The checks go by the
  // count, and the same holds for the removal and the run below.
  EXPECT_DEATH((void)ring[1], "");
  EXPECT_DEATH(ring.removeFirst(2), "");
  EXPECT_DEATH(ring.withContiguousRuns(0, 2, [](auto) {}), "");
}

TEST(TimedValue, AnAbsentValueIsNotZero) {
  const WallTime t{std::chrono::milliseconds(1000)};
  EXPECT_NE((TimedValue{t, std::nullopt}), (TimedValue{t, 0.0}));
  EXPECT_EQ((TimedValue{t, std::nullopt}), (TimedValue{t, std::nullopt}));
}

}  // namespace
}  // namespace vorbel
