/*
 * Checks which warnings a metrics snapshot raises, first through the free functions and then
 * through the watch that feeds them over time. The free functions take the snapshot, the seconds
 * of fast swap writing and an optional disk forecast as plain arguments, so each limit can be
 * tested without a clock. The watch works those last two out itself from successive snapshots,
 * which makes the order and spacing of the update calls part of each test. Times are synthetic and
 * count from one fixed instant.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "ZidedezUzar/Layouts/FloatingPanelWarning.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"

namespace vorbel {
namespace {

using W = FloatingPanelWarning;
using Warnings = std::vector<W>;
using std::chrono::milliseconds;

// Seconds become whole milliseconds, so at(10.5) lies 10,500 ms after the base and equal inputs
// give exactly equal times.
WallTime at(double seconds) {
  return WallTime(milliseconds(1'700'000'000'000 + static_cast<long long>(seconds * 1000)));
}

MetricsSnapshot snapshotAt(double seconds) {
  MetricsSnapshot s;
  s.timestamp = at(seconds);
  return s;
}

// The default rate is twice the 1,000,000 limit, so a call without a rate counts as fast writing.
MetricsSnapshot swapping(double seconds, double rate = 2'000'000) {
  MetricsSnapshot s = snapshotAt(seconds);
  s.swapActivity = SwapActivity{rate};
  return s;
}

DiskStats disk(std::uint64_t freeBytes) { return DiskStats{freeBytes, 500'000'000'000, std::nullopt, std::nullopt}; }

OllamaModel model(std::uint64_t size, std::uint64_t vram) {
  OllamaModel m;
  m.sizeBytes = size;
  m.vramBytes = vram;
  return m;
}

TEST(FloatingPanelWarningTest, FactsAndRawValues) {
  EXPECT_EQ(word(W::swapOnLowDisk), "Swap, low disk");
  EXPECT_EQ(symbolName(W::nearGPULimit), "gauge.with.dots.needle.100percent");
  EXPECT_EQ(spokenPhrase(W::onBattery), "On battery with a model loaded");
  EXPECT_EQ(level(W::cpuFallback), HeatLevel::warm);
  EXPECT_EQ(level(W::heat), HeatLevel::hot);
  // Severity and notification are separate: heat is hot yet sends nothing, while onBattery can
  // send but is not in the default set below.
  EXPECT_FALSE(sendsNotification(W::heat));
  EXPECT_TRUE(sendsNotification(W::onBattery));
  EXPECT_EQ(floatingPanelWarningsNotifiedByDefault(),
            (std::set<W>{W::swapOnLowDisk, W::lowDisk, W::diskFilling, W::swapGrowing, W::nearGPULimit}));
  EXPECT_EQ(fromRawValue<W>("heat"), W::heat);
  EXPECT_EQ(fromRawValue<W>("Heat"), std::nullopt);
}

TEST(FloatingPanelWarningTest, EachConditionOnItsOwn) {
  MetricsSnapshot s = snapshotAt(0);
  EXPECT_EQ(allActiveWarnings(s, 0, std::nullopt), Warnings{});
  EXPECT_EQ(activeWarning(s, 0, std::nullopt), std::nullopt);

  // Exactly 20 GB free is not yet low, so only the 10 seconds of swap writing count here. One byte
  // less adds lowDisk, and the two conditions together also raise swapOnLowDisk, which comes first
  // and is therefore the single active warning.
  s.disk = disk(20'000'000'000);
  EXPECT_EQ(allActiveWarnings(s, 10, std::nullopt), Warnings{W::swapGrowing});
  s.disk = disk(19'999'999'999);
  EXPECT_EQ(allActiveWarnings(s, 10, std::nullopt), (Warnings{W::swapOnLowDisk, W::lowDisk, W::swapGrowing}));
  EXPECT_EQ(activeWarning(s, 10, std::nullopt), W::swapOnLowDisk);
  // At 9.9 seconds swapGrowing drops out and takes swapOnLowDisk with it, although the disk is
  // still low.
  EXPECT_EQ(allActiveWarnings(s, 9.9, DiskFillForecast{1e6, 600}), (Warnings{W::lowDisk, W::diskFilling}));

  MetricsSnapshot gpu = snapshotAt(0);
  // 9 of 10 GB is a share of 0.9, which is enough to warn. A limit of 0 or a missing used count
  // gives no share, hence no warning.
  gpu.gpu = GPUStats{std::nullopt, std::nullopt, std::nullopt, 9'000'000'000, 10'000'000'000};
  EXPECT_EQ(allActiveWarnings(gpu, 0, std::nullopt), Warnings{W::nearGPULimit});
  gpu.gpu->memoryLimitBytes = 0;
  EXPECT_EQ(allActiveWarnings(gpu, 0, std::nullopt), Warnings{});
  gpu.gpu->memoryLimitBytes = 10'000'000'000;
  gpu.gpu->memoryUsedBytes.reset();
  EXPECT_EQ(allActiveWarnings(gpu, 0, std::nullopt), Warnings{});

  MetricsSnapshot thermal = snapshotAt(0);
  thermal.thermalPressure = ThermalPressure::moderate;
  EXPECT_EQ(allActiveWarnings(thermal, 0, std::nullopt), Warnings{});
  thermal.thermalPressure = ThermalPressure::trapping;
  EXPECT_EQ(allActiveWarnings(thermal, 0, std::nullopt), Warnings{W::heat});

  MetricsSnapshot ai = snapshotAt(0);
  ai.battery = BatteryStats{std::nullopt, std::nullopt, true};
  // A running Ollama with no models loaded does not count as load, so battery power alone raises
  // nothing.
  ai.ollama = OllamaStats{};
  EXPECT_EQ(allActiveWarnings(ai, 0, std::nullopt), Warnings{});
  ai.ollama->models = {model(5'000'000'000, 5'000'000'000)};
  EXPECT_EQ(allActiveWarnings(ai, 0, std::nullopt), Warnings{W::onBattery});
  ai.ollama->models = {model(5'000'000'000, 0)};  // Ollama's 0: wholly on the CPU
  EXPECT_EQ(allActiveWarnings(ai, 0, std::nullopt), (Warnings{W::cpuFallback, W::onBattery}));
  ai.ollama->models = {model(5'000'000'000, 5'000'000'000)};
  // One model that is only partly in GPU memory, 4 of 5 GB, is enough for cpuFallback even when
  // the model before it fits completely.
  ai.ollama->models.push_back(model(5'000'000'000, 4'000'000'000));
  EXPECT_EQ(allActiveWarnings(ai, 0, std::nullopt), (Warnings{W::cpuFallback, W::onBattery}));
  // An unknown power source is not taken for battery power.
  ai.battery->isOnBattery.reset();
  EXPECT_EQ(allActiveWarnings(ai, 0, std::nullopt), Warnings{W::cpuFallback});
}

TEST(FloatingPanelWarningWatchTest, SwapMustBeWrittenFastForTenSeconds) {
  FloatingPanelWarningWatch watch;
  // The stretch starts at second 0, so at second 9 it is 9 seconds long and one short of the
  // limit.
  for (int t = 0; t <= 9; ++t) EXPECT_EQ(watch.update(swapping(t)), std::nullopt) << t;
  EXPECT_EQ(watch.update(swapping(10)), W::swapGrowing);

  // A rate of exactly 1 MB/s neither starts nor keeps a stretch.
  watch.update(swapping(11, 1'000'000));
  EXPECT_EQ(watch.swapWritingSince, std::nullopt);
  // The slow reading at 11 ended the old stretch. The new one starts at 12 and reaches ten seconds
  // at 22.
  for (int t = 12; t <= 21; ++t) watch.update(swapping(t));
  EXPECT_EQ(watch.update(swapping(22)), W::swapGrowing);
  EXPECT_EQ(watch.update(snapshotAt(23)), std::nullopt);  // no swap part
}

TEST(FloatingPanelWarningWatchTest, GapsAndBackwardClocksForget) {
  FloatingPanelWarningWatch watch;
  watch.update(swapping(0));
  watch.update(swapping(5));
  EXPECT_EQ(watch.swapWritingSince, at(0));
  // The 5 seconds between the first two readings kept the stretch, but 5.5 seconds is too long a
  // gap, so it starts again at this reading.
  watch.update(swapping(10.5));
  EXPECT_EQ(watch.swapWritingSince, at(10.5));
  // A reading older than the last one also restarts the stretch, and lastRead follows the clock
  // back to 9.
  watch.update(swapping(9));
  EXPECT_EQ(watch.swapWritingSince, at(9));
  EXPECT_EQ(watch.lastRead, at(9));

  watch.reset();
  EXPECT_EQ(watch, FloatingPanelWarningWatch());
  EXPECT_EQ(watch.updateAll(snapshotAt(0)), Warnings{});
}

TEST(FloatingPanelWarningWatchTest, ForecastsAFillingDisk) {
  FloatingPanelWarningWatch watch;
  std::uint64_t freeBytes = 100'000'000'000;
  Warnings last;
  // Nine readings five seconds apart lose 5 GB each time, or 1 GB per second. The last one has 60
  // GB free, about a minute's worth and far above the lowDisk limit, so diskFilling stands alone.
  for (int t = 0; t <= 40; t += 5) {
    MetricsSnapshot s = snapshotAt(t);
    s.disk = disk(freeBytes);
    s.disk->readAt = s.timestamp;
    last = watch.updateAll(s);
    freeBytes -= 5'000'000'000;
  }
  ASSERT_TRUE(watch.diskForecast());
  EXPECT_EQ(last, Warnings{W::diskFilling});

  // A gap forgets the samples.
  MetricsSnapshot later = snapshotAt(60);
  // The disk has 55 GB free now, but 20 seconds have passed since the reading at 40, so the
  // forecast has to start over.
  later.disk = disk(freeBytes);
  later.disk->readAt = later.timestamp;
  EXPECT_EQ(watch.updateAll(later), Warnings{});
  EXPECT_EQ(watch.diskForecast(), std::nullopt);
}

}  // namespace
}  // namespace vorbel
