/*
 * Checks the store of recent per-second snapshots through what it answers after a series of
 * appends. Each test fills its own history with snapshots at chosen offsets from one base time,
 * then asks for slot values, window summaries or peaks of a series. Appends have to come in rising
 * time order, since a sample that is not newer than the newest is refused. The three kinds of
 * question treat window edges differently: summaries include the start and leave out the end,
 * peaks do the reverse, and slot queries count back from the end.
 */
#include <gtest/gtest.h>

#include "HistorySnapshots.h"
#include "ZidedezUzar/History/LiveHistory.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"

namespace vorbel {
namespace {

using testing::at;
using testing::cpuTempSnapshot;
using testing::gpuWattsSnapshot;
using Values = std::vector<std::optional<double>>;
const SeriesKey temp(SeriesKey::Case::cpuDieF);
const SeriesKey gpuWatts(SeriesKey::Case::gpuWatts);
// Times are written as offsets from this base, so T - 1 is one millisecond earlier and T + 1000
// one second later.
const std::int64_t T = 1'000'000'000;  // ms

TEST(LiveHistory, AppendRefusesSamplesNotNewerThanTheNewest) {
  LiveHistory live;
  EXPECT_TRUE(live.append(cpuTempSnapshot(at(T), 1)));
  // An equal time is refused just like an older one, so the value 2 never replaces the 1 read back
  // below.
  EXPECT_FALSE(live.append(cpuTempSnapshot(at(T), 2)));
  EXPECT_FALSE(live.append(cpuTempSnapshot(at(T - 1), 2)));
  EXPECT_EQ(live.timestamps().count(), 1u);
  EXPECT_EQ(live.lastSecondValues(1, temp, at(T)), (Values{1.0}));
}

TEST(LiveHistory, TheSampleAfterCapacityDropsTheFirstEverywhere) {
  LiveHistory live;
  // 301 appends are one more than the capacity of 300, so the sample at T, with value 0, has to
  // go.
  for (int i = 0; i < 301; ++i) {
    auto snapshot = cpuTempSnapshot(at(T + i * 1000), i);
    // Just the sample that gets dropped is marked as held, so the eviction also covers a first
    // sample whose held state differs from the others.
    snapshot.powerAndGPUHeld = i == 0;
    live.append(snapshot);
  }
  EXPECT_EQ(live.timestamps().count(), 300u);
  EXPECT_EQ(live.timestamps()[0], at(T + 1000));
  // The window holds T and T + 1000. With sample 0 gone, what is left is the value 1; had it
  // stayed, the mean would be 0.5 and the minimum 0.
  EXPECT_EQ(live.summary(at(T), at(T + 2000))[0].second, (MinuteStat{1, 1, 1}));
}

TEST(LiveHistory, ASeriesMetLaterIsAbsentBefore) {
  LiveHistory live;
  // Nine samples carry no temperature, so the series first appears with the tenth. Its earlier
  // slots must read as absent, not as zero or as a shifted value.
  for (int i = 0; i < 10; ++i) live.append(cpuTempSnapshot(at(T + i * 1000), i < 9 ? std::nullopt : std::optional(5.0)));
  const auto values = live.lastSecondValues(10, temp, at(T + 9000));
  EXPECT_EQ(values, (Values{std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                            std::nullopt, std::nullopt, std::nullopt, std::nullopt, 5.0}));
}

TEST(LiveHistory, SummaryOfAWindow) {
  LiveHistory live;
  live.append(cpuTempSnapshot(at(T - 1000), 100));  // before the window
  for (int i = 0; i < 3; ++i) live.append(cpuTempSnapshot(at(T + i * 1000), std::vector{1.0, 2.0, 6.0}[i]));
  live.append(cpuTempSnapshot(at(T + 60'000), 100));  // at its end: outside
  const auto summary = live.summary(at(T), at(T + 60'000));
  ASSERT_EQ(summary.size(), 1u);
  // MinuteStat lists mean, minimum, maximum: (1 + 2 + 6) / 3 = 3, then 1 and 6. Either 100 would
  // show up as the maximum if a window edge were wrong.
  EXPECT_EQ(summary[0].second, (MinuteStat{3, 1, 6}));
  // A window whose end lies before its start gives an empty summary, and so does one that falls
  // between two samples.
  EXPECT_TRUE(live.summary(at(T + 60'000), at(T)).empty());
  EXPECT_TRUE(live.summary(at(T + 500), at(T + 900)).empty());

  LiveHistory noValues;
  noValues.append(cpuTempSnapshot(at(T), std::nullopt));
  // A sample inside the window is not enough: a series without a value there is left out rather
  // than given a zero statistic.
  EXPECT_TRUE(noValues.summary(at(T), at(T + 1000)).empty());
}

TEST(LiveHistory, SecondsLandInSlotsByTheirGaps) {
  LiveHistory live;
  for (int i = 0; i < 5; ++i) live.append(cpuTempSnapshot(at(T - 4000 + i * 1000), i));
  EXPECT_EQ(live.lastSecondValues(5, temp, at(T)), (Values{0.0, 1.0, 2.0, 3.0, 4.0}));
  // The newest sample 2.7 s before the end lands in slot 2 of 0...4.
  EXPECT_EQ(live.lastSecondValues(5, temp, at(T + 2700)),
            (Values{2.0, 3.0, 4.0, std::nullopt, std::nullopt}));
  // Five slots reach back less than five seconds, so the newest sample falls just before slot 0
  // and each slot is absent.
  EXPECT_EQ(live.lastSecondValues(5, temp, at(T + 5000)), Values(5));  // five seconds old
  EXPECT_TRUE(live.lastSecondValues(0, temp, at(T)).empty());
  // A series the history has never met still yields the requested number of slots, all absent.
  EXPECT_EQ(live.lastSecondValues(2, SeriesKey(SeriesKey::Case::gpuLoad), at(T)), Values(2));

  LiveHistory gaps;
  // Each value is its own offset from T, which shows where every sample landed. Rounding 0.4 s to
  // zero slots would put -400 and 0 in the same place; the expected result needs at least one slot
  // between samples.
  for (std::int64_t t : {T - 2000, T - 400, T}) gaps.append(cpuTempSnapshot(at(t), double(t - T)));
  // 0.4 s apart: neighbouring slots; 1.6 s apart: one absent slot between.
  EXPECT_EQ(gaps.lastSecondValues(4, temp, at(T)), (Values{-2000.0, std::nullopt, -400.0, 0.0}));
}

TEST(LiveHistory, HeldSecondsShowTheNextReadingForFiveSeconds) {
  LiveHistory live;
  // Six held samples without a reading lie at T - 6000 to T - 1000. The 12 at T fills the five
  // nearest, back to T - 5000, and leaves the oldest absent.
  for (int i = 6; i >= 1; --i) live.append(gpuWattsSnapshot(at(T - i * 1000), std::nullopt, true));
  live.append(gpuWattsSnapshot(at(T), 12, false));
  EXPECT_EQ(live.lastSecondValues(7, gpuWatts, at(T)),
            (Values{std::nullopt, 12.0, 12.0, 12.0, 12.0, 12.0, 12.0}));

  LiveHistory temps;  // series of no IOReport part are never filled
  for (int i = 2; i >= 1; --i) {
    auto snapshot = cpuTempSnapshot(at(T - i * 1000), std::nullopt);
    snapshot.powerAndGPUHeld = true;
    temps.append(snapshot);
  }
  temps.append(cpuTempSnapshot(at(T), 90));
  EXPECT_EQ(temps.lastSecondValues(3, temp, at(T)), (Values{std::nullopt, std::nullopt, 90.0}));

  LiveHistory notHeld;  // an absent reading that was not held breaks the carry
  // The 12 at T cannot pass the sample at T - 1000, which is absent but not held, so this held
  // second stays absent although it is just two seconds away.
  notHeld.append(gpuWattsSnapshot(at(T - 2000), std::nullopt, true));
  notHeld.append(gpuWattsSnapshot(at(T - 1000), std::nullopt, false));
  notHeld.append(gpuWattsSnapshot(at(T), 12, false));
  EXPECT_EQ(notHeld.lastSecondValues(3, gpuWatts, at(T)), (Values{std::nullopt, std::nullopt, 12.0}));
}

TEST(LiveHistory, LastSecondsPairsValuesWithWholeSecondsEndingAtTheEnd) {
  LiveHistory live;
  // The sample lies 300 ms before the end, yet its value belongs to the last slot. The points
  // carry the slot times T - 4000 to T, not the sample's own time.
  live.append(cpuTempSnapshot(at(T - 300), 7));
  const auto points = live.lastSeconds(5, temp, at(T));
  ASSERT_EQ(points.size(), 5u);
  for (int j = 0; j < 5; ++j) EXPECT_EQ(points[j].time, at(T - (4 - j) * 1000));
  EXPECT_EQ(points[4].value, 7.0);
}

TEST(LiveHistory, PeakExcludesTheWindowStartAndIncludesItsEnd) {
  LiveHistory live;
  live.append(cpuTempSnapshot(at(T - 10'000), 99));  // exactly 10 s before the end
  live.append(cpuTempSnapshot(at(T - 5000), 5));
  live.append(cpuTempSnapshot(at(T), 8));
  live.append(cpuTempSnapshot(at(T + 1), 50));
  // Of 99, 5, 8 and 50, the 99 sits on the excluded start and the 50 lies one millisecond past the
  // end, so 8 wins. One more second of window lets the 99 in.
  EXPECT_EQ(live.peak(temp, 10, at(T)), 8.0);
  EXPECT_EQ(live.peak(temp, 11, at(T)), 99.0);
  EXPECT_EQ(live.peak(gpuWatts, 10, at(T)), std::nullopt);
  LiveHistory empty;
  empty.append(cpuTempSnapshot(at(T), std::nullopt));
  EXPECT_EQ(empty.peak(temp, 10, at(T)), std::nullopt);
}

}  // namespace
}  // namespace vorbel
