// links: monitor_ui mock_source desktop
// The work of one sample in the menu bar and the dropdown: the strip steadied for this Mac, a
// machine card model built from the entry and its five minutes of history, and the full card
// laid out and drawn again with the new figures.
#include "MockSource/MockGenerator.h"
#include "MockSource/MockHistory.h"
#include "MonitorUI/Cards/MachineCard.h"
#include "MonitorUI/MenuBar/MenuBarStripSteadier.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "Platform/Desktop/Hosting/PaintBands.h"
#include "Platform/ViewKit/ScrollView.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "bench/LiveWindow.h"
#include "bench/QtApplication.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

using namespace vorbel;

// A minute of made-up samples of this Mac, one a second.
std::vector<MetricsSnapshot> samples() {
  MockGenerator generator(MachineID::thisMac(), false, MockHistory::standardSeed);
  std::vector<MetricsSnapshot> out;
  for (int i = 0; i < 60; ++i) out.push_back(generator.next(MockHistory::referenceDate() + std::chrono::seconds(i)));
  return out;
}

MachineBoard boardWith(const MetricsSnapshot& snapshot) {
  MachineBoard board({MachineInfo::demo()}, Instant{});
  board.apply({MachineID::thisMac(), MachineStatus::live, snapshot}, Instant{});
  return board;
}

void BM_StripSteadiedPerSample(benchmark::State& state) {
  std::vector<MachineBoard> boards;
  for (const auto& s : samples()) boards.push_back(boardWith(s));
  MenuBarLayout layout({{MenuBarItem::cpuTemp, MenuBarForm::number, true},
                        {MenuBarItem::everyCore, MenuBarForm::bar, true},
                        {MenuBarItem::memoryPressure, MenuBarForm::bar, true},
                        {MenuBarItem::gpuLoad, MenuBarForm::number, true},
                        {MenuBarItem::networkDown, MenuBarForm::number, true}});
  MenuBarStripSteadier steadier;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(steadier.strip(boards[i], layout, MenuBarLabels::icons));
    i = (i + 1) % boards.size();
  }
}
BENCHMARK(BM_StripSteadiedPerSample);

void BM_CardModelWithHistory(benchmark::State& state) {
  static const MockHistory history(MockHistory::standardSeed);
  for (auto _ : state) {
    benchmark::DoNotOptimize(MachineCardModel::make(history.entry, history.store.get(), Instant{}, LastSeenFormat{}));
  }
}
BENCHMARK(BM_CardModelWithHistory);

void BM_FullCardLayoutAndDraw(benchmark::State& state) {
  bench::ensureApplication();
  static const MockHistory history(MockHistory::standardSeed);
  std::vector<MachineEntry> entries;
  for (const auto& s : samples()) {
    MachineEntry e = history.entry;
    e.snapshot = s;
    entries.push_back(e);
  }
  EnvironmentValues env;
  env.colorScheme = ColorScheme::dark;
  env.displayScale = 2;
  ViewGraph graph(env);
  QImage image(376 * 2, 600 * 2, QImage::Format_ARGB32_Premultiplied);
  std::size_t i = 0;
  for (auto _ : state) {
    MachineCard card{MachineCardModel::build(entries[i], {}, {}, Instant{}, LastSeenFormat{})};
    graph.update(View(card));
    graph.layout({376, 600});
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(2, 2);
    graph.draw(painter);
    i = (i + 1) % entries.size();
  }
}
BENCHMARK(BM_FullCardLayoutAndDraw)->Unit(benchmark::kMicrosecond);

// What a window does with each sample while the dropdown is open: the card takes the new
// entry (a new beat included), is laid out, and only the areas it damaged are drawn again, in
// the window's bands.
// `quiet`: only the CPU load and the network move, as on a machine at rest; temperatures,
// fans, memory and disk keep the first sample's figures.
void perSampleDamageOnly(benchmark::State& state, bool quiet) {
  bench::ensureApplication();
  static const MockHistory history(MockHistory::standardSeed);
  const std::vector<MetricsSnapshot> made = samples();
  std::vector<MachineEntry> entries;
  int second = 0;
  for (MetricsSnapshot s : made) {
    if (quiet) {
      MetricsSnapshot moving = s;
      s = made.front();
      s.timestamp = moving.timestamp;
      s.cpu = moving.cpu;
      s.network = moving.network;
    }
    MachineEntry e = history.entry;
    e.snapshot = s;
    e.lastHeardAt = Instant{} + std::chrono::seconds(++second);
    entries.push_back(e);
  }
  EnvironmentValues env;
  env.colorScheme = ColorScheme::dark;
  env.displayScale = 1;
  ViewGraph graph(env);
  QImage image(376, 600, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  auto show = [&](const MachineEntry& entry) {
    graph.update(View(MachineCard{MachineCardModel::build(entry, {}, {}, Instant{}, LastSeenFormat{})}));
    graph.layout({376, 600});
    QRegion damaged;
    for (const Rect& d : graph.takeDamagedAreas())
      damaged += QRectF(d.minX(), d.minY(), d.width(), d.height()).toAlignedRect().adjusted(-1, -1, 1, 1);
    QPainter painter(&image);
    for (const QRectF& band : paintBands(damaged, 1))
      graph.draw(painter, Rect{{band.x(), band.y()}, {band.width(), band.height()}});
  };
  show(entries.back());
  std::size_t i = 0;
  for (auto _ : state) {
    show(entries[i]);
    i = (i + 1) % entries.size();
  }
}

void BM_FullCardPerSampleDamageOnly(benchmark::State& state) { perSampleDamageOnly(state, false); }
BENCHMARK(BM_FullCardPerSampleDamageOnly)->Unit(benchmark::kMicrosecond);

void BM_FullCardPerSampleOnAQuietMachine(benchmark::State& state) { perSampleDamageOnly(state, true); }
BENCHMARK(BM_FullCardPerSampleOnAQuietMachine)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// A second of the dropdown's card on a live machine, as its window spends it: the new sample
// taken in and drawn, then every frame its figures' motion asks for until the next sample.
// Arguments: whether the machine is quiet (only the CPU load and the network move) or every
// figure moves, whether the card is expanded, and whether the window paints each damaged area
// band by band (as hosted windows do) or at once, to compare the two: painted at once, the
// larger translucent fills wake Qt's raster thread pool.
// `scrolled`: the card sits in a scroll view, as in a dropdown capped by the screen; the
// expanded card is taller than the window, and what lies below its edge is out of sight. Bare,
// the window cuts the card off, yet its hidden part draws and moves as if shown.
void cardSeconds(benchmark::State& state, bool scrolled) {
  const bool quiet = state.range(0), expanded = state.range(1);
  const auto mode = bench::PaintMode(state.range(2));
  bench::ensureApplication();
  bench::LiveMachine machine(quiet);
  EnvironmentValues env;
  env.colorScheme = ColorScheme::dark;
  env.set<NumbersRollKey>(true);  // as in the dropdown
  bench::LiveWindow window({376, expanded ? 1400.0 : 600.0}, 1, env, mode);
  const auto card = [&](const MachineEntry& entry) {
    MachineCard card{MachineCardModel::make(entry, machine.store().get(), window.now(), LastSeenFormat{})};
    card.isExpanded = expanded;
    card.history = machine.store();
    View shown(std::move(card));
    return scrolled ? ScrollView(std::move(shown)) : shown;
  };
  bench::measureSeconds(state, window, [&] { window.second(card(machine.step(window.now()))); });
}

void BM_CardSecond(benchmark::State& state) { cardSeconds(state, false); }
BENCHMARK(BM_CardSecond)
    ->ArgNames({"quiet", "expanded", "bands"})
    ->ArgsProduct({{1, 0}, {0, 1}, {int(bench::PaintMode::areas), int(bench::PaintMode::bands)}})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

void BM_CardSecondScrolled(benchmark::State& state) { cardSeconds(state, true); }
BENCHMARK(BM_CardSecondScrolled)
    ->ArgNames({"quiet", "expanded", "bands"})
    ->ArgsProduct({{1, 0}, {1}, {int(bench::PaintMode::bands)}})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace
