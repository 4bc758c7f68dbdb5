// links: monitor_ui mock_source desktop
// The work of one sample in each history and throttle tile of the detail window: the store
// records the sample, then the tile builds its model from a full 30-day history and is laid
// out and drawn at scale 2. Also counted: whether a still tile is drawn again when no sample
// came in (it should not be). Second argument `inWindow`: 0 draws the whole tile anew each
// sample; 1 spends the sample as an open window does, drawing only what it changed and then
// the frames of its motion until the next (the cost a live tile adds each second).
#include "MockSource/MockGenerator.h"
#include "MockSource/MockHistory.h"
#include "MonitorUI/DetailWindow/DetailEnvironment.h"
#include "MonitorUI/DetailWindow/HistoryRange.h"
#include "MonitorUI/HistoryTiles/Tile02SmoothArea.h"
#include "MonitorUI/HistoryTiles/Tile03MirroredNetwork.h"
#include "MonitorUI/HistoryTiles/Tile04GhostLine.h"
#include "MonitorUI/HistoryTiles/Tile05HeatRibbon.h"
#include "MonitorUI/HistoryTiles/Tile09ThrottleChart.h"
#include "MonitorUI/HistoryTiles/Tile15PowerDraw.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "Platform/Base/WallClock.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "ZidedezUzar/Board/MachineInfo.h"
#include "ZidedezUzar/History/HistoryStore.h"
#include "bench/LiveWindow.h"
#include "bench/QtApplication.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace vorbel;
using std::chrono::seconds;

// Thirty days of this Mac: one sample a minute, then the last five minutes one a second.
struct ThirtyDays {
  FakeWallClock clock{MockHistory::referenceDate() - std::chrono::hours(24 * 30)};
  std::shared_ptr<HistoryStore> store = std::make_shared<HistoryStore>(
      MachineID::thisMac(), std::nullopt, [this] { return clock.now(); }, HistoryStore::dayBeforeIn(MockHistory::timeZone()));
  MockGenerator generator{MachineID::thisMac(), false, MockHistory::standardSeed};
  MachineEntry entry{MachineInfo::demo(), MachineStatus::live, std::nullopt, Instant{}};

  ThirtyDays() {
    const WallTime liveStart = MockHistory::referenceDate() - seconds(300);
    while (clock.now() < liveStart) step(seconds(60));
    while (clock.now() < MockHistory::referenceDate()) step(seconds(1));
  }
  // One more sample a second later.
  void step(seconds by = seconds(1)) {
    clock.advance(by);
    entry.snapshot = generator.next(clock.now());
    store->record(*entry.snapshot);
  }
};

ThirtyDays& history() {
  static ThirtyDays h;
  return h;
}

using MakeTile = std::function<View(const ThirtyDays&)>;

void drawTilePerSample(benchmark::State& state, const MakeTile& make, HistoryRange range) {
  bench::ensureApplication();
  ThirtyDays& h = history();
  EnvironmentValues env;
  env.colorScheme = ColorScheme::dark;
  env.displayScale = 2;
  env.timeZone = MockHistory::timeZone();
  env.set<HistoryRangeKey>(range);
  env.set<WallClockKey>(&h.clock);
  ViewGraph graph(env);
  const Size size{928, 520};
  QImage image(int(size.width * 2), int(size.height * 2), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    h.step();
    graph.update(make(h));
    graph.layout(size);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(2, 2);
    graph.draw(painter);
  }
  // Between samples a still tile has nothing to draw again.
  graph.update(make(h));
  graph.layout(size);
  (void)graph.takeDamage();
  graph.update(make(h));
  graph.layout(size);
  state.counters["redrawnWhenStill"] = graph.takeDamage().has_value() ? 1 : 0;
}

// A second of the tile in an open window at scale 2: the sample recorded, the tile updated,
// only what changed repainted, and the frames its motion asks for drawn.
void tileSecondsInWindow(benchmark::State& state, const MakeTile& make, HistoryRange range) {
  bench::ensureApplication();
  ThirtyDays& h = history();
  EnvironmentValues env;
  env.colorScheme = ColorScheme::dark;
  env.timeZone = MockHistory::timeZone();
  env.set<HistoryRangeKey>(range);
  env.set<WallClockKey>(&h.clock);
  bench::LiveWindow window({928, 520}, 2, env);
  const auto second = [&] {
    h.step();
    window.second(make(h));
  };
  bench::measureSeconds(state, window, second, false);
}

void perSample(benchmark::State& state, const MakeTile& make, HistoryRange range) {
  if (state.range(1))
    tileSecondsInWindow(state, make, range);
  else
    drawTilePerSample(state, make, range);
}

const std::vector<std::int64_t> kBothRanges{int(HistoryRange::fiveMinutes), int(HistoryRange::month)};
const std::vector<std::int64_t> kFiveMinutes{int(HistoryRange::fiveMinutes)};
const std::vector<std::int64_t> kWholeAndInWindow{0, 1};

void BM_LoadArea(benchmark::State& state) {
  perSample(state, [](const ThirtyDays& h) { return Tile02SmoothArea(h.entry, h.store, {ChipPart::cpu}); },
                    HistoryRange(state.range(0)));
}
BENCHMARK(BM_LoadArea)->ArgsProduct({kBothRanges, kWholeAndInWindow})->Unit(benchmark::kMicrosecond);

void BM_MirroredNetwork(benchmark::State& state) {
  perSample(state, [](const ThirtyDays& h) { return Tile03MirroredNetwork(h.entry, h.store); },
                    HistoryRange(state.range(0)));
}
BENCHMARK(BM_MirroredNetwork)->ArgsProduct({kBothRanges, kWholeAndInWindow})->Unit(benchmark::kMicrosecond);

void BM_PowerDraw(benchmark::State& state) {
  perSample(state, [](const ThirtyDays& h) { return Tile15PowerDraw(h.entry, h.store); },
                    HistoryRange(state.range(0)));
}
BENCHMARK(BM_PowerDraw)->ArgsProduct({kBothRanges, kWholeAndInWindow})->Unit(benchmark::kMicrosecond);

void BM_ThrottleSpotter(benchmark::State& state) {
  perSample(state, [](const ThirtyDays& h) { return Tile09ThrottleSpotter{h.entry, h.store}; }, HistoryRange::fiveMinutes);
}
BENCHMARK(BM_ThrottleSpotter)->ArgsProduct({kFiveMinutes, kWholeAndInWindow})->Unit(benchmark::kMicrosecond);

void BM_GhostLine(benchmark::State& state) {
  perSample(state, [](const ThirtyDays& h) { return Tile04GhostLine(h.entry, h.store); }, HistoryRange::fiveMinutes);
}
BENCHMARK(BM_GhostLine)->ArgsProduct({kFiveMinutes, kWholeAndInWindow})->Unit(benchmark::kMicrosecond);

void BM_HeatRibbon(benchmark::State& state) {
  perSample(state, [](const ThirtyDays& h) { return Tile05HeatRibbon(h.entry, h.store); }, HistoryRange::fiveMinutes);
}
BENCHMARK(BM_HeatRibbon)->ArgsProduct({kFiveMinutes, kWholeAndInWindow})->Unit(benchmark::kMicrosecond);

}  // namespace
