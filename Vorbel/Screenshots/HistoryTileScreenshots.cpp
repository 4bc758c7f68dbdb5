/*
 * Makes the history tile pictures by bending a made-up history before a tile reads it. Small
 * adjusters take one sample at a time, judge it by its age against a fixed reference instant, and
 * return it changed or return nothing to leave it out. history() builds a MockHistory with such an
 * adjuster, and the entry sets hand its entry and store to the tiles. Each set is a function-local
 * static built on first use, and entries() copies the four into one list.
 */
#include "Vorbel/Screenshots/HistoryTileScreenshots.h"

#include "MockSource/MockHistory.h"
#include "MonitorUI/HistoryTiles/Tile02SmoothArea.h"
#include "MonitorUI/HistoryTiles/Tile03MirroredNetwork.h"
#include "MonitorUI/HistoryTiles/Tile04GhostLine.h"
#include "MonitorUI/HistoryTiles/Tile05HeatRibbon.h"
#include "MonitorUI/HistoryTiles/Tile09ThrottleChart.h"
#include "MonitorUI/HistoryTiles/Tile15PowerDraw.h"
#include "MonitorUI/HistoryTiles/Tile16GPUThrottleSpotter.h"
#include "MonitorUI/HistoryTiles/Tile19NeuralEngine.h"
#include "Vorbel/Screenshots/TileScreenshotFrames.h"

#include <algorithm>
#include <cmath>

namespace vorbel::HistoryTileScreenshots {

namespace {

using Adjust = MockHistory::Adjust;

// Seconds from a sample to the reference instant.
double age(const MetricsSnapshot& s) {
  // Larger means older: 0 is the reference instant itself, and a sample stamped after it would
  // give a negative age.
  return std::chrono::duration<double>(MockHistory::referenceDate() - s.timestamp).count();
}

// The start is included and the end is not, so ranges that touch never share a sample: an age of
// 150 lies outside 120 to 150.
bool within(double a, double from, double to) { return a >= from && a < to; }

std::optional<MetricsSnapshot> firstDay(MetricsSnapshot s) {
  // 82,800 s is 23 hours; older samples are dropped, so there is less than a full day of history.
  if (age(s) > 82'800) return std::nullopt;
  return s;
}

std::optional<MetricsSnapshot> hotWithGap(MetricsSnapshot s) {
  const double a = age(s);
  // Leaves a 30 s hole between two and two and a half minutes back.
  if (within(a, 120, 150)) return std::nullopt;
  if (a < 60) {
    // Squeezes each core's load into the top tenth while keeping its variation: 0.5 becomes 0.95
    // and 0 becomes 0.9. The cap holds a load above 1 at 1.
    if (s.cpu)
      for (CoreStats& core : s.cpu->cores) core.load = std::min(0.1 * core.load + 0.9, 1.0);
    if (s.gpu) s.gpu->load = 0.93;
  }
  return s;
}

std::optional<MetricsSnapshot> quietWithGap(MetricsSnapshot s) {
  const double a = age(s);
  if (within(a, 120, 150)) return std::nullopt;
  // The quiet stretch starts right where the gap ends, so no sample at the normal rate lies
  // between them.
  if (a < 120 && s.network) {
    s.network->bytesInPerSecond /= 200;
    s.network->bytesOutPerSecond /= 100;
  }
  return s;
}

std::optional<MetricsSnapshot> fullGigabit(MetricsSnapshot s) {
  // 125,000,000 bytes a second times 8 is one gigabit a second. Only the incoming side is raised.
  if (age(s) < 60 && s.network) s.network->bytesInPerSecond = 125'000'000;
  return s;
}

std::optional<MetricsSnapshot> nearLimit(MetricsSnapshot s) {
  // Shrinks the swing of the sampled power to a twentieth and lifts it above 44 W: 20 W becomes 45
  // W and 60 W becomes 47 W.
  if (age(s) < 120 && s.power && s.power->packageWatts) s.power->packageWatts = 0.05 * *s.power->packageWatts + 44;
  return s;
}

std::optional<MetricsSnapshot> neuralEngineBusy(MetricsSnapshot s) {
  if (!s.power) return s;
  const double a = age(s);
  // Two bursts over a 0.04 W floor: the older one moves between 1.9 and 2.9 W, the recent one
  // between 2.9 and 3.5 W. The sine runs on the age in seconds, so dividing by 6 gives a wave of
  // about 38 s and dividing by 4 one of about 25 s.
  s.power->aneWatts = within(a, 170, 230) ? 2.4 + 0.5 * std::sin(a / 6)
                      : within(a, 0, 40)  ? 3.2 + 0.3 * std::sin(a / 4)
                                          : 0.04;
  return s;
}

std::optional<MetricsSnapshot> neuralEngineIdle(MetricsSnapshot s) {
  // A sample without power readings passes unchanged, so no neural engine value is invented for
  // it.
  if (s.power) s.power->aneWatts = 0.03;
  return s;
}

MockHistory history(const Adjust& adjust = {}) { return MockHistory(MockHistory::standardSeed, adjust); }

// A tile made from a history's entry and store.
template <class Tile>
View tileOf(const MockHistory& h) {
  // The history is often a temporary, as in history(firstDay), that is gone once the entry is
  // made, so a tile must hold its own copy or share of what it is given here.
  return Tile(h.entry, h.store);
}

}  // namespace

const ScreenshotEntries& throttleEntries() {
  static const ScreenshotEntries entries = [] {
    // The two spotters for CPU and GPU share the tiles history; the calm picture uses the
    // unadjusted one.
    const MockHistory tiles = MockHistory::forTiles(), plain = history();
    return ScreenshotEntries{
        {"tile-09-throttle-spotter.png", wideTileShot(Tile09ThrottleSpotter{tiles.entry, tiles.store}), std::nullopt},
        {"tile-09-throttle-spotter-calm.png", wideTileShot(Tile09ThrottleSpotter{plain.entry, plain.store}), std::nullopt},
        {"tile-16-gpu-throttle-spotter.png", wideTileShot(Tile16GPUThrottleSpotter{tiles.entry, tiles.store}),
         std::nullopt},
    };
  }();
  return entries;
}

const ScreenshotEntries& heatHistoryEntries() {
  static const ScreenshotEntries entries{
      {"tile-05-heat-ribbon.png", HeatHistoryShot{tileOf<Tile05HeatRibbon>(history())}, std::nullopt},
      {"tile-05-heat-ribbon-first-day.png", HeatHistoryShot{tileOf<Tile05HeatRibbon>(history(firstDay))}, std::nullopt},
      {"tile-04-ghost-line.png", HeatHistoryShot{tileOf<Tile04GhostLine>(history())}, std::nullopt},
      {"tile-04-ghost-line-first-day.png", HeatHistoryShot{tileOf<Tile04GhostLine>(history(firstDay))}, std::nullopt},
  };
  return entries;
}

const ScreenshotEntries& loadHistoryEntries() {
  static const ScreenshotEntries entries = [] {
    const auto loadArea = [](const MockHistory& h) {
      return LoadTileShot{Tile02SmoothArea(h.entry, h.store, {ChipPart::cpu, ChipPart::gpu})};
    };
    const MockHistory plain = history();
    // A copy of the entry, so removing the package limit affects the one no-limit tile and leaves
    // the pictures made from plain as they are.
    MachineEntry noLimit = plain.entry;
    noLimit.info.chip.cpuPackageLimitWatts.reset();
    return ScreenshotEntries{
        {"tile-02-smooth-area.png", loadArea(plain), std::nullopt},
        {"tile-02-hot-with-gap.png", loadArea(history(hotWithGap)), std::nullopt},
        {"tile-03-mirrored-network.png", LoadTileShot{tileOf<Tile03MirroredNetwork>(plain)}, std::nullopt},
        {"tile-03-quiet-with-gap.png", LoadTileShot{tileOf<Tile03MirroredNetwork>(history(quietWithGap))}, std::nullopt},
        {"tile-03-full-gigabit.png", LoadTileShot{tileOf<Tile03MirroredNetwork>(history(fullGigabit))}, std::nullopt},
        {"tile-15-power-draw.png", LoadTileShot{tileOf<Tile15PowerDraw>(plain)}, std::nullopt},
        {"tile-15-near-limit.png", LoadTileShot{tileOf<Tile15PowerDraw>(history(nearLimit))}, std::nullopt},
        {"tile-15-no-limit.png", LoadTileShot{Tile15PowerDraw(noLimit, plain.store)}, std::nullopt},
        {"tile-15-waiting.png", LoadTileShot{Tile15PowerDraw(std::nullopt, nullptr)}, std::nullopt},
    };
  }();
  return entries;
}

const ScreenshotEntries& neuralEngineEntries() {
  static const ScreenshotEntries entries = [] {
    const auto tile = [](const MockHistory& h) { return cardTileShot(Tile19NeuralEngine{h.entry, h.store, LabelMode::both}); };
    return ScreenshotEntries{
        {"tile-19-neural-engine.png", tile(history(neuralEngineBusy)), std::nullopt},
        {"tile-19-neural-engine-idle.png", tile(history(neuralEngineIdle)), std::nullopt},
    };
  }();
  return entries;
}

const ScreenshotEntries& entries() {
  static const ScreenshotEntries all = [] {
    ScreenshotEntries joined;
    // The order of this list is the order of the joined entries. Taking each address calls the
    // function, so a set not yet built is built here, and the pointers avoid copying whole sets
    // before the insert.
    for (const ScreenshotEntries* set : {&throttleEntries(), &heatHistoryEntries(), &loadHistoryEntries(),
                                         &neuralEngineEntries()})
      joined.insert(joined.end(), set->begin(), set->end());
    return joined;
  }();
  return all;
}

}  // namespace vorbel::HistoryTileScreenshots
