// links: monitor_ui mock_source
// The work of one sample in each history and throttle tile of the detail window: the store
// records the sample, then the tile builds its model from a full 30-day history and is laid
// out and drawn at scale 2. Also counted: whether a still tile is drawn again when no sample
// came in (it should not be).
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
#include "bench/QtApplication.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>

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

void BM_LoadArea(benchmark::State& state) {
  drawTilePerSample(state, [](const ThirtyDays& h) { return Tile02SmoothArea(h.entry, h.store, {ChipPart::cpu}); },
                    HistoryRange(state.range(0)));
}
BENCHMARK(BM_LoadArea)->Arg(int(HistoryRange::fiveMinutes))->Arg(int(HistoryRange::month))->Unit(benchmark::kMicrosecond);

void BM_MirroredNetwork(benchmark::State& state) {
  drawTilePerSample(state, [](const ThirtyDays& h) { return Tile03MirroredNetwork(h.entry, h.store); },
                    HistoryRange(state.range(0)));
}
BENCHMARK(BM_MirroredNetwork)->Arg(int(HistoryRange::fiveMinutes))->Arg(int(HistoryRange::month))->Unit(benchmark::kMicrosecond);

void BM_PowerDraw(benchmark::State& state) {
  drawTilePerSample(state, [](const ThirtyDays& h) { return Tile15PowerDraw(h.entry, h.store); },
                    HistoryRange(state.range(0)));
}
BENCHMARK(BM_PowerDraw)->Arg(int(HistoryRange::fiveMinutes))->Arg(int(HistoryRange::month))->Unit(benchmark::kMicrosecond);

void BM_ThrottleSpotter(benchmark::State& state) {
  drawTilePerSample(state, [](const ThirtyDays& h) { return Tile09ThrottleSpotter{h.entry, h.store}; },
                    HistoryRange::fiveMinutes);
}
BENCHMARK(BM_ThrottleSpotter)->Unit(benchmark::kMicrosecond);

void BM_GhostLine(benchmark::State& state) {
  drawTilePerSample(state, [](const ThirtyDays& h) { return Tile04GhostLine(h.entry, h.store); }, HistoryRange::fiveMinutes);
}
BENCHMARK(BM_GhostLine)->Unit(benchmark::kMicrosecond);

void BM_HeatRibbon(benchmark::State& state) {
  drawTilePerSample(state, [](const ThirtyDays& h) { return Tile05HeatRibbon(h.entry, h.store); }, HistoryRange::fiveMinutes);
}
BENCHMARK(BM_HeatRibbon)->Unit(benchmark::kMicrosecond);

}  // namespace
