/*
 * Pins down the fixed two-day history that MockHistory makes from a seeded generator, a timeline
 * of instants and a HistoryStore. The checks start with the instants, go on to the recorded store
 * and its entry, and end with adjustments that change or drop samples on their way in. Expected
 * snapshots come from a second MockGenerator with the same seed, run over the same timeline from
 * its first instant, because a sample depends on the draws before it. Instants are mostly written
 * as offsets back from one shared reference.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "MockSource/MockGenerator.h"
#include "MockSource/MockHistory.h"
#include "ZidedezUzar/Board/ChipProfile.h"
#include "ZidedezUzar/Board/MachineInfo.h"

namespace vorbel {
namespace {

using namespace std::chrono_literals;

// 1'793'737'259 s is 29'895'620 whole minutes plus 59 s, so the reference is the last second of
// its minute. The 300 live seconds ending here therefore start exactly on a minute and cover five
// calendar minutes, the fifth still open.
const WallTime reference = MockHistory::referenceDate();

TEST(MockHistory, FixesTheInstantZoneAndCalendarOfPictures) {
  EXPECT_EQ(reference.time_since_epoch(), 1'793'737'259'000ms);
  EXPECT_EQ(MockHistory::timeZone(), "America/New_York");
  // Daylight saving ended on 1 November 2026 in New York, so the day before 2 November is
  // 25 hours long and the others 24.
  const HistoryStore::DayBefore dayBefore = MockHistory::calendar();
  EXPECT_EQ(dayBefore(reference), reference - 24h);
  // 48 hours back falls on the day of the change, after the clocks went back. The same wall time
  // one day earlier is still daylight time, hence 25 hours and not 24.
  EXPECT_EQ(dayBefore(reference - 48h), reference - 48h - 25h);
}

TEST(MockHistory, TimelineHasTwoDaysOfMinutesThenFiveMinutesOfSeconds) {
  const std::vector<WallTime> timeline = MockHistory::timeline();
  ASSERT_EQ(timeline.size(), 3176u);
  const std::vector<WallTime> minutes(timeline.begin(), timeline.begin() + 2876);
  // Minute samples sit at second 30. The first is 2880 minutes before the reference's minute and
  // the last, 2875 steps later, is 5 minutes before it: 300 + 59 - 30 = 329 s before the
  // reference.
  EXPECT_EQ(minutes.front(), WallTime((29'895'620LL - 2880) * 60s + 30s));
  EXPECT_EQ(minutes.back(), reference - 329s);
  for (std::size_t i = 1; i < minutes.size(); ++i) ASSERT_EQ(minutes[i] - minutes[i - 1], 60s);
  for (std::size_t i = 0; i < 300; ++i) {
    // The live part starts 30 s after the last minute sample, so the two parts neither overlap nor
    // share an instant.
    ASSERT_EQ(timeline[2876 + i], reference - 299s + std::chrono::seconds(i));
  }
  EXPECT_EQ(timeline.back(), reference);
}

TEST(MockHistory, IsWithinCountsBackFromTheReferenceInstant) {
  struct Case {
    WallTime date;
    bool within;
  };
  // The window is open at its old end: 299 s ago is inside and exactly 300 s ago is outside, which
  // makes 300 whole seconds with the reference. Later dates count as inside, since there is no
  // upper bound.
  for (const Case& c : {Case{reference, true}, Case{reference - 299s, true},
                        Case{reference - 300s, false}, Case{reference - 300'001ms, false},
                        Case{reference + 3600s, true}, Case{WallTime{}, false}}) {
    EXPECT_EQ(MockHistory::isWithin(300, c.date), c.within) << c.date.time_since_epoch().count();
  }
}

TEST(MockHistory, RecordsEveryGeneratedSampleIntoAStoreWithoutAFile) {
  const MockHistory history(7);
  EXPECT_EQ(history.store->machineID(), MachineID::thisMac());
  EXPECT_EQ(history.store->live().timestamps().size(), 300u);
  EXPECT_EQ(history.store->live().timestamps().newest(), reference);
  // The live span adds four closed minutes, 2876 + 4 = 2880. Its fifth has only reached second 59
  // and is not counted.
  EXPECT_EQ(history.store->minutes().minutes().size(), 2880u);  // 2876 sampled + the live span's
  EXPECT_EQ(history.store->loadState(), HistoryStore::LoadState::notLoaded);

  MockGenerator generator(MachineID::thisMac(), false, 7);
  MetricsSnapshot last;
  // The whole timeline has to be replayed in order, though only the last snapshot is compared:
  // skipping instants would leave the generator in another state.
  for (WallTime at : MockHistory::timeline()) last = generator.next(at);
  EXPECT_EQ(history.entry.info, MachineInfo::demo());
  EXPECT_EQ(history.entry.status, MachineStatus::live);
  EXPECT_EQ(history.entry.snapshot, last);
  EXPECT_EQ(history.entry.lastHeardAt, std::nullopt);

  const SeriesKey cpuDie(SeriesKey::Case::cpuDieF);
  const MockHistory again(7);
  EXPECT_EQ(history.store->lastSeconds(300, cpuDie), again.store->lastSeconds(300, cpuDie));
  EXPECT_EQ(history.store->lastMinutes(2879, cpuDie), again.store->lastMinutes(2879, cpuDie));
  EXPECT_NE(history.store->lastSeconds(300, cpuDie), MockHistory(8).store->lastSeconds(300, cpuDie));

  const MockHistory copy = history;  // copies share the store
  EXPECT_EQ(copy.store, history.store);
}

TEST(MockHistory, AdjustmentChangesOrDropsSamples) {
  const MockHistory oddSeconds(7, [](MetricsSnapshot s) -> std::optional<MetricsSnapshot> {
    // Returning nullopt drops the sample. The minute samples at second 30 are on even seconds, so
    // this filter lets them through and thins out only the live span.
    if (s.timestamp.time_since_epoch() % 2s != 0ms) return std::nullopt;
    s.lowPowerMode = true;
    return s;
  });
  const RingBuffer<WallTime>& kept = oddSeconds.store->live().timestamps();
  std::size_t keptLive = 0;
  // Older minute samples may still sit in the live ring when fewer seconds are recorded, so only
  // dates in the last 300 s are counted. Half of those seconds are even, which gives 150.
  for (std::size_t i = 0; i < kept.size(); ++i) keptLive += MockHistory::isWithin(300, kept[i]);
  EXPECT_EQ(keptLive, 150u);
  ASSERT_TRUE(oddSeconds.entry.snapshot);
  EXPECT_EQ(oddSeconds.entry.snapshot->timestamp, reference - 1s);  // the reference is odd
  EXPECT_EQ(oddSeconds.entry.snapshot->lowPowerMode, true);
  EXPECT_EQ(oddSeconds.entry.status, MachineStatus::live);

  // With every sample dropped the entry never gets a snapshot, so it stays waiting instead of
  // going live.
  const MockHistory nothing(7, [](MetricsSnapshot) { return std::optional<MetricsSnapshot>(); });
  EXPECT_EQ(nothing.entry.status, MachineStatus::waiting);
  EXPECT_EQ(nothing.entry.snapshot, std::nullopt);
  EXPECT_TRUE(nothing.store->live().timestamps().isEmpty());
}

TEST(MockHistory, TileAdjustmentShapesHeatEpisodesInTheLastFiveMinutes) {
  MockGenerator generator(MachineID::thisMac(), false, 7);
  std::vector<MetricsSnapshot> plain;
  for (WallTime at : MockHistory::timeline()) plain.push_back(generator.next(at));
  // Counts samples back from the newest, which equals seconds only up to 299. Beyond that each
  // step is a minute: ago(300) is the last minute sample, 329 s before the reference.
  const auto ago = [&](int seconds) -> const MetricsSnapshot& {
    return plain[plain.size() - 1 - static_cast<std::size_t>(seconds)];
  };
  // Dereferences without a check, so it relies on the tile adjustment returning a snapshot for
  // each instant asked for here.
  const auto adjusted = [&](int seconds) { return *MockHistory::tileAdjustment(ago(seconds)); };
  const double cpuHot = ChipProfile::m5Pro().cpuTempF.hotAt;
  const double gpuHot = ChipProfile::m5Pro().gpuTempF.hotAt;

  // Two neighbouring seconds form the CPU's peak, where the readings are set to exact values and
  // can be compared for equality. Elsewhere in an episode only bounds are checked.
  for (int seconds : {39, 40}) {
    const MetricsSnapshot s = adjusted(seconds);
    EXPECT_EQ(s.temperatures->cpuDieF, cpuHot + 3);
    EXPECT_EQ(s.thermalPressure, ThermalPressure::heavy);
    EXPECT_EQ(s.thermalState, ThermalState::fair);
    EXPECT_EQ(s.throttle().cpuClockMHz, 4050);
    EXPECT_EQ(s.throttle().cpuLoad, 0.9);
    // Only the super cores have to show the throttled load and clock; cores of other types are
    // passed over.
    for (const CoreStats& core : s.cpu->cores) {
      if (core.type != CoreType::superCore) continue;
      EXPECT_EQ(core.load, 0.9);
      EXPECT_EQ(core.clockMHz, 4050);
    }
  }
  for (int seconds : {19, 20}) {
    const MetricsSnapshot s = adjusted(seconds);
    EXPECT_EQ(s.gpu->clockMHz, 1150);
    EXPECT_EQ(s.gpu->load, 0.9);
    EXPECT_EQ(s.temperatures->gpuDieF, gpuHot + 3);
  }
  // Mid-episode: the CPU runs hot and slowed at 150 s, the GPU at 230 s.
  const MetricsSnapshot cpuEpisode = adjusted(150);
  EXPECT_GT(*cpuEpisode.temperatures->cpuDieF, cpuHot);
  EXPECT_LT(*cpuEpisode.throttle().cpuClockMHz, 4500);
  EXPECT_GE(*cpuEpisode.throttle().cpuLoad, 0.55);
  const MetricsSnapshot gpuEpisode = adjusted(230);
  EXPECT_GT(*gpuEpisode.temperatures->gpuDieF, gpuHot);
  EXPECT_LT(*gpuEpisode.gpu->clockMHz, 1600);
  EXPECT_GE(*gpuEpisode.gpu->load, 0.55);
  // Outside the episodes only the caps apply: a cool CPU keeps its readings.
  const MetricsSnapshot calm = adjusted(5);
  EXPECT_EQ(calm.temperatures->cpuDieF, ago(5).temperatures->cpuDieF);
  EXPECT_EQ(calm.gpu->load, ago(5).gpu->load);

  // These three are minute samples, 329 s, 389 s and 2069 s before the reference, so they lie
  // outside the shaped span and must come back unchanged.
  for (int seconds : {300, 301, 329}) EXPECT_EQ(MockHistory::tileAdjustment(ago(seconds)), ago(seconds));

  // A snapshot without parts is only given its thermal readings.
  MetricsSnapshot bare;
  // 20 s ago is in the GPU's peak, so the pressure turns heavy, while the absent temperatures and
  // GPU must stay absent and not be created.
  bare.timestamp = reference - 20s;
  const MetricsSnapshot shaped = *MockHistory::tileAdjustment(bare);
  EXPECT_EQ(shaped.temperatures, std::nullopt);
  EXPECT_EQ(shaped.gpu, std::nullopt);
  EXPECT_EQ(shaped.thermalPressure, ThermalPressure::heavy);  // the GPU's hot second
}

TEST(MockHistory, ForTilesRecordsTheShapedSamples) {
  const MockHistory tiles = MockHistory::forTiles();
  const std::vector<TimedValue> gpuClock =
      tiles.store->lastSeconds(300, SeriesKey(SeriesKey::Case::gpuClockMHz));
  ASSERT_EQ(gpuClock.size(), 300u);
  // The series runs from oldest to newest with the reference at index 299, so 299 - n is the
  // sample n seconds ago.
  EXPECT_EQ(gpuClock[299 - 20].value, 1150);
  EXPECT_EQ(gpuClock[299 - 19].value, 1150);
  const std::vector<TimedValue> cpuClock =
      tiles.store->lastSeconds(300, SeriesKey(SeriesKey::Case::cpuThrottleClockMHz));
  EXPECT_EQ(cpuClock[299 - 40].value, 4050);
  // The minutes before the live span are the plain history's.
  const SeriesKey cpuDie(SeriesKey::Case::cpuDieF);
  std::vector<MinuteSample> shaped = tiles.store->lastMinutes(2879, cpuDie);
  std::vector<MinuteSample> plain = MockHistory(7).store->lastMinutes(2879, cpuDie);
  ASSERT_EQ(shaped.size(), plain.size());
  // The whole series must differ first; otherwise the equality after trimming would also hold for
  // a history that was never shaped.
  EXPECT_NE(shaped, plain);
  shaped.resize(shaped.size() - 4);  // the live span's closed minutes
  plain.resize(plain.size() - 4);
  EXPECT_EQ(shaped, plain);
}

}  // namespace
}  // namespace vorbel
