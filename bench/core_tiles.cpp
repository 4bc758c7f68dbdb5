// links: monitor_ui mock_source desktop
// The core tiles per sample on a 64-core machine with five minutes of history: the expanded CPU
// section (mosaic, core type split, per-core bars, top apps) laid out and drawn at scale 2, the
// detail window's core timeline model, and the newest column's layers given the same sample
// again (what a frame between samples asks of them). Most of the section's time is the raster
// engine filling and stroking the cells' and bars' layers; run it pinned to one core
// (`taskset -c 0`) to see the cost without the paint engine's helper threads waking. The
// section is also spent second by second in an open window, drawing only what each sample
// changed and the frames of its motion: the cost a live section adds each second.
#include "MonitorUI/Cards/ExpandedSections.h"
#include "MonitorUI/CoreTiles/Tile11CoreTimelineModel.h"
#include "MonitorUI/CoreTiles/Tile11NewestColumn.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "bench/LiveWindow.h"
#include "bench/QtApplication.h"
#include "tests/MonitorUI/CoreTiles/CoreTileFixtures.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

using namespace vorbel;
using namespace vorbel::test_support;

const CoreMachine& machine64() {
  static const CoreMachine m = coreMachine(48, 16);
  return m;
}

void BM_CPUSection64CoresLayoutAndDraw(benchmark::State& state) {
  bench::ensureApplication();
  const CoreMachine& m = machine64();
  std::vector<MachineEntry> entries;
  for (int t = 240; t < 300; ++t) {
    MachineEntry e = m.entry;
    e.snapshot.edit().cpu = coreSample(t, 48, 16).cpu;
    entries.push_back(e);
  }
  EnvironmentValues env;
  env.colorScheme = ColorScheme::dark;
  env.displayScale = 2;
  ViewGraph graph(env);
  const Size size{344, 1000};
  QImage image(static_cast<int>(size.width * 2), static_cast<int>(size.height * 2), QImage::Format_ARGB32_Premultiplied);
  std::size_t i = 0;
  for (auto _ : state) {
    graph.update(View(CPUSection{entries[i], m.history, nullptr, LabelMode::both}));
    graph.layout(size);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(2, 2);
    graph.draw(painter);
    i = (i + 1) % entries.size();
  }
}
BENCHMARK(BM_CPUSection64CoresLayoutAndDraw)->Unit(benchmark::kMillisecond);

void BM_CPUSection64CoresSecondInAWindow(benchmark::State& state) {
  bench::ensureApplication();
  const CoreMachine& m = machine64();
  EnvironmentValues env;
  env.colorScheme = ColorScheme::dark;
  bench::LiveWindow window({344, 1000}, 2, env);
  int t = 240;
  const auto second = [&] {
    MachineEntry e = m.entry;
    e.snapshot.edit().cpu = coreSample(t, 48, 16).cpu;
    e.lastHeardAt = window.now();
    t = t + 1 < 300 ? t + 1 : 240;
    window.second(View(CPUSection{e, m.history, nullptr, LabelMode::both}));
  };
  bench::measureSeconds(state, window, second, false);
}
BENCHMARK(BM_CPUSection64CoresSecondInAWindow)->Unit(benchmark::kMillisecond);

void BM_CoreTimelineModel64Cores(benchmark::State& state) {
  const CoreMachine& m = machine64();
  const std::vector<Tile11CoreGroup> groups = Tile11CoreGroup::groups(m.entry.snapshot->cpu->cores);
  for (auto _ : state) {
    std::optional<WallTime> newest;
    benchmark::DoNotOptimize(Tile11CoreTimelineModel::make(
        groups, [&] { return CoreTimelineSeconds::phase(newest); },
        [&](std::int64_t core) { return CoreTimelineSeconds::coreValues(core, m.history.get(), newest); }));
  }
}
BENCHMARK(BM_CoreTimelineModel64Cores)->Unit(benchmark::kMicrosecond);

void BM_NewestColumnSameSampleAgain(benchmark::State& state) {
  const CoreMachine& m = machine64();
  std::optional<WallTime> newest;
  const Tile11CoreTimelineModel model = Tile11CoreTimelineModel::make(
      Tile11CoreGroup::groups(m.entry.snapshot->cpu->cores), [&] { return CoreTimelineSeconds::phase(newest); },
      [&](std::int64_t core) { return CoreTimelineSeconds::coreValues(core, m.history.get(), newest); });
  const Tile11NewestColumn column{model.newest, Tile11Placement{7, 2, 1, model.labelTops}, heardAt(1)};
  const auto looks = column.looks(2);
  Tile11NewestColumnView view;
  view.apply(looks, heardAt(1), 0.5);
  for (auto _ : state) {
    view.apply(looks, heardAt(1), 0.5);
    benchmark::DoNotOptimize(view.rows().size());
  }
}
BENCHMARK(BM_NewestColumnSameSampleAgain)->Unit(benchmark::kMicrosecond);

}  // namespace
