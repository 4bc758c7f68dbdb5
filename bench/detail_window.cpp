// links: monitor_ui mock_source
// The detail window's full redraw: every tile of the standard layout built from the made-up
// history, laid out 1000 pt wide and drawn at scale 2, as after each sample while the window is
// seen; and whether the still window draws anything when no sample came in.
#include "MockSource/MockHistory.h"
#include "MonitorUI/DetailWindow/DetailEnvironment.h"
#include "MonitorUI/DetailWindow/DetailView.h"
#include "Platform/Base/WallClock.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "bench/QtApplication.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

using namespace vorbel;

void BM_DetailWindowFullRedraw(benchmark::State& state) {
  bench::ensureApplication();
  static const MockHistory history(MockHistory::standardSeed);
  static const FakeWallClock clock(MockHistory::referenceDate());
  auto selection = std::make_shared<DetailSelection>(MachineID::thisMac(), true, history.entry, history.store,
                                                     DetailChartSize::standard, DetailLayout::standard(),
                                                     HistoryRange::fiveMinutes);
  EnvironmentValues env;
  env.displayScale = 2;
  env.timeZone = MockHistory::timeZone();
  env.set<WallClockKey>(&clock);
  ViewGraph graph(env);
  graph.update(View(DetailView{selection, false}));
  const Size size{1000, graph.sizeThatFits(ProposedSize{1000.0, std::nullopt}).height};
  QImage image(int(size.width * 2), int(size.height * 2), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    // A new sample reaches every tile: the whole grid is built, laid out and drawn again.
    graph.update(View(DetailView{selection, false}).id(int(state.iterations())));
    graph.layout(size);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(2, 2);
    graph.draw(painter);
  }
  graph.update(View(DetailView{selection, false}));
  graph.layout(size);
  (void)graph.takeDamage();
  graph.update(View(DetailView{selection, false}));
  graph.layout(size);
  state.counters["redrawnWhenStill"] = graph.takeDamage().has_value() ? 1 : 0;
  state.counters["heightPt"] = size.height;
}
BENCHMARK(BM_DetailWindowFullRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
