// links: monitor_ui
// The heat colours are evaluated per bar, gradient stop and chart segment on every redraw, and
// every held figure asks its readout what to show on every sample.
#include "MonitorUI/Controls/SteadyReadout.h"
#include "MonitorUI/Theme/HeatRamp.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vorbel;

void BM_HeatRampColour(benchmark::State& state) {
  double position = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(heatRamp(position));
    position += 0.0137;
    if (position > 1) position -= 1;
  }
}
BENCHMARK(BM_HeatRampColour);

// A 21-stop load gradient, as the load-area tile builds it for each redraw.
void BM_LoadGradientStops(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < 21; ++i) benchmark::DoNotOptimize(heatRamp(i / 20.0));
  }
}
BENCHMARK(BM_LoadGradientStops);

void BM_SteadyReadoutShownContent(benchmark::State& state) {
  SteadyReadout readout;
  Instant start(std::chrono::seconds(1000));
  readout.update({"1,234", "rpm", false}, start);
  ValueTextContent next{"1,240", "rpm", false};
  for (auto _ : state) benchmark::DoNotOptimize(readout.shownContent(next, start + std::chrono::seconds(1)));
}
BENCHMARK(BM_SteadyReadoutShownContent);

}  // namespace
