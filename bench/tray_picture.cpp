// links: vorbel_app mock_source
// The tray item's once-a-second work: this Mac's strip steadied from a new sample and, when
// what the icon shows changed, its picture drawn again as the status item draws it (fitted to
// the tray's room, with the contrast edge of a panel of unknown scheme).
#include "MockSource/MockGenerator.h"
#include "MockSource/MockHistory.h"
#include "MonitorUI/MenuBar/MenuBarStripSteadier.h"
#include "MonitorUI/MenuBar/MenuBarStripView.h"
#include "Vorbel/StatusItem/TrayPicture.h"
#include "bench/QtApplication.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

using namespace vorbel;

// A minute of made-up samples of this Mac, one a second; without temperatures the strip's first
// reading is the CPU's bar.
std::vector<MachineBoard> trayBoards(bool temperatures) {
  MockGenerator generator(MachineID::thisMac(), false, MockHistory::standardSeed);
  std::vector<MachineBoard> boards;
  for (int i = 0; i < 60; ++i) {
    MetricsSnapshot snapshot = generator.next(MockHistory::referenceDate() + std::chrono::seconds(i));
    if (!temperatures) snapshot.temperatures.reset();
    MachineBoard board({MachineInfo::demo()}, Instant{});
    board.apply({MachineID::thisMac(), MachineStatus::live, snapshot}, Instant{});
    boards.push_back(std::move(board));
  }
  return boards;
}

// Arguments: whether the tray gives a square room (the strip's first reading alone, filling it)
// or a wide one (the strip's first pieces that fit), whether this Mac reads temperatures, and
// whether a bare piece's size is kept between pictures or worked out for each.
void BM_TrayPicturePerSample(benchmark::State& state) {
  const bool square = state.range(0), temperatures = state.range(1), keptSize = state.range(2);
  bench::ensureApplication();
  const std::vector<MachineBoard> boards = trayBoards(temperatures);
  const MenuBarLayout layout = MenuBarLayout::defaultLayout();
  const Size room = square ? Size{22, 22} : Size{90, 22};
  const TrayLook look = TrayLook::forPanel(std::nullopt);
  MenuBarStripSteadier steadier;
  const MenuBarStripModel first = steadier.strip(boards.front(), layout, MenuBarLabels::icons);
  const double fullWidth = fittingWidth(View(MenuBarStripView{first, true}), look.scheme);
  const FittedStrip fitted = fitStrip(first, fullWidth, room, look.scheme);
  BareStripSize bareSize;
  // The item's first picture, drawn at start: fonts are loaded before the seconds measured.
  MenuBarStripModel drawn = fitted.fit.applied(first);
  benchmark::DoNotOptimize(trayPicture(View(MenuBarStripView{first, true}), room, 1, look.scheme));
  std::size_t i = 0, pictures = 0;
  for (auto _ : state) {
    const MenuBarStripModel strip = steadier.strip(boards[i], layout, MenuBarLabels::icons);
    i = (i + 1) % boards.size();
    MenuBarStripModel shown = fitted.fit.applied(strip);
    if (shown == drawn) continue;
    drawn = std::move(shown);
    ++pictures;
    benchmark::DoNotOptimize(withContrastEdge(fittedStripPicture(strip, fitted, room, 1, look.scheme, keptSize ? &bareSize : nullptr)));
  }
  state.counters["picturesPerSample"] = double(pictures) / double(state.iterations());
}
BENCHMARK(BM_TrayPicturePerSample)->ArgNames({"square", "temperatures", "keptSize"})
    ->ArgsProduct({{1, 0}, {1, 0}, {1, 0}})->Iterations(120);

}  // namespace
