// links: monitor_ui mock_source desktop
// The detail window's redraws at scale 2 from the made-up history at the standard chart size:
// every tile of the standard layout built, laid out 1000 pt wide and drawn whole (the still
// picture of the grid); the same for what the live window shows of it, 1000 x 700 pt from the
// top (its lazy grid makes only the rows in view); and whether a still grid draws anything again
// when it is updated with nothing new.
#include "MockSource/MockHistory.h"
#include "MonitorUI/DetailWindow/DetailEnvironment.h"
#include "MonitorUI/DetailWindow/DetailView.h"
#include "Platform/Base/WallClock.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "bench/LiveWindow.h"
#include "bench/QtApplication.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>

namespace {

using namespace vorbel;

const MockHistory& history() {
  static const MockHistory h(MockHistory::standardSeed);
  return h;
}

std::shared_ptr<DetailSelection> standardSelection() {
  return std::make_shared<DetailSelection>(MachineID::thisMac(), true, history().entry, history().store,
                                           DetailChartSize::standard, DetailLayout::standard(), HistoryRange::fiveMinutes);
}

EnvironmentValues scaleTwo() {
  static const FakeWallClock clock(MockHistory::referenceDate());
  EnvironmentValues env;
  env.displayScale = 2;
  env.timeZone = MockHistory::timeZone();
  env.set<WallClockKey>(&clock);
  return env;
}

// Each iteration gives the view a new identity, so the whole grid is built, laid out and drawn
// again. No clearing first: the view's own opaque background covers the whole image.
void redrawEveryIteration(benchmark::State& state, bool scrolls) {
  bench::ensureApplication();
  auto selection = standardSelection();
  ViewGraph graph(scaleTwo());
  graph.update(View(DetailView{selection, scrolls}));
  const Size size = scrolls ? DetailView::minimumSize : Size{1000, graph.sizeThatFits(ProposedSize{1000.0, std::nullopt}).height};
  QImage image(int(size.width * 2), int(size.height * 2), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    graph.update(View(DetailView{selection, scrolls}).id(int(state.iterations())));
    graph.layout(size);
    QPainter painter(&image);
    painter.scale(2, 2);
    graph.draw(painter);
  }
  state.counters["heightPt"] = size.height;
}

void BM_DetailGridFullRedraw(benchmark::State& state) { redrawEveryIteration(state, false); }
BENCHMARK(BM_DetailGridFullRedraw)->Unit(benchmark::kMillisecond);

void BM_DetailWindowVisibleRedraw(benchmark::State& state) { redrawEveryIteration(state, true); }
BENCHMARK(BM_DetailWindowVisibleRedraw)->Unit(benchmark::kMillisecond);

// Updating a settled still grid with the same content: nothing should need drawing.
void BM_DetailGridStillUpdate(benchmark::State& state) {
  bench::ensureApplication();
  auto selection = standardSelection();
  ViewGraph graph(scaleTwo());
  const Size size{1000, [&] {
                    graph.update(View(DetailView{selection, false}));
                    return graph.sizeThatFits(ProposedSize{1000.0, std::nullopt}).height;
                  }()};
  graph.layout(size);
  graph.update(View(DetailView{selection, false}));  // what the first appearance set in motion
  graph.layout(size);
  (void)graph.takeDamage();
  bool redrawn = false;
  for (auto _ : state) {
    graph.update(View(DetailView{selection, false}));
    graph.layout(size);
    redrawn = graph.takeDamage().has_value() || redrawn;
  }
  state.counters["redrawnWhenStill"] = redrawn ? 1 : 0;
}
BENCHMARK(BM_DetailGridStillUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// Seconds of the open detail window (1000 x 700 pt at scale 1, the standard layout) on a live
// machine, as the window spends them: each new sample taken in and drawn, then every frame the
// charts' motion asks for until the next sample. Only the CPU load and the network move.
void measureDetailWindow(benchmark::State& state, bench::LiveMachine& machine, HistoryRange range, bench::PaintMode mode,
                         DetailLayout layout = DetailLayout::standard(), bool failsOnWakeUps = true) {
  bench::ensureApplication();
  EnvironmentValues env;
  env.timeZone = MockHistory::timeZone();
  env.set<WallClockKey>(&machine.wallClock());
  bench::LiveWindow window(DetailView::minimumSize, 1, env, mode);
  auto selection = std::make_shared<DetailSelection>(MachineID::thisMac(), true, machine.entry(), machine.store(),
                                                     DetailChartSize::standard, std::move(layout), range);
  const auto show = [&] {
    selection->setEntry(machine.step(window.now()));
    window.second(View(DetailView{selection, true}));
  };
  bench::measureSeconds(state, window, show, failsOnWakeUps);
}

// A window open for a while, its charts full: the range's history behind it. Arguments: the
// range, and whether the window paints each damaged area band by band (as hosted windows do) or
// at once.
void BM_DetailWindowSecond(benchmark::State& state) {
  const auto range = HistoryRange(state.range(0));
  bench::LiveMachine machine(true, minutesOf(range) > 5 ? 24 * 60 : 0);
  measureDetailWindow(state, machine, range, bench::PaintMode(state.range(1)));
}
BENCHMARK(BM_DetailWindowSecond)
    ->ArgNames({"range", "bands"})
    ->ArgsProduct({{int(HistoryRange::fiveMinutes), int(HistoryRange::day)},
                   {int(bench::PaintMode::areas), int(bench::PaintMode::bands)}})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// The same with the memory, power and network tiles at the top of the layout, where the window
// shows them: on the quiet machine the memory and the chip's draw rest while the network moves.
// The pool's wake-ups are only counted: over a day the network's dense lines reach it, as in the
// tile benchmarks.
void BM_DetailWindowLowerTilesSecond(benchmark::State& state) {
  const auto range = HistoryRange(state.range(0));
  bench::LiveMachine machine(true, minutesOf(range) > 5 ? 24 * 60 : 0);
  DetailLayout layout;
  const DetailTileID first[] = {DetailTileID::memoryPressure, DetailTileID::memoryUsed, DetailTileID::chipPower,
                                DetailTileID::network};
  for (DetailTileID id : first) layout.entries.push_back({id});
  for (const DetailLayoutEntry& entry : DetailLayout::standard().entries)
    if (std::find(std::begin(first), std::end(first), entry.id) == std::end(first)) layout.entries.push_back(entry);
  measureDetailWindow(state, machine, range, bench::PaintMode::bands, std::move(layout), false);
}
BENCHMARK(BM_DetailWindowLowerTilesSecond)
    ->ArgNames({"range"})
    ->ArgsProduct({{int(HistoryRange::fiveMinutes), int(HistoryRange::day)}})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// The window as a user usually meets it: opened at the shortest range on a machine sampled only
// for the given seconds, its charts mostly empty and filling from the right while it is open.
void BM_DetailWindowOpenedSecond(benchmark::State& state) {
  bench::LiveMachine machine(true, 0, std::chrono::seconds(state.range(0)));
  measureDetailWindow(state, machine, HistoryRange::fiveMinutes, bench::PaintMode::bands);
}
BENCHMARK(BM_DetailWindowOpenedSecond)
    ->ArgNames({"sampledSeconds"})
    ->Arg(0)
    ->Arg(60)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace
