// links: monitor_ui mock_source
// The expanded card's memory section (pressure gauge, breakdown, swap, memory apps, loaded
// models) as one sample a second changes it: updated, laid out and drawn at scale 2 (timed),
// with the live hands and bars then animating on a fake clock's layer engine (not timed). And the gauge held at one value, which
// must draw no frame at all between samples (counter "frames/s" 0).
#include "MockSource/MockGenerator.h"
#include "MockSource/MockHistory.h"
#include "MonitorUI/Cards/ExpandedSections.h"
#include "MonitorUI/MemoryTiles/Tile21MemoryPressureGauge.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "Platform/Base/FakeClock.h"
#include "Platform/ViewKit/Layers/FrameDriver.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "bench/QtApplication.h"

#include <QPainter>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace vorbel;
constexpr double kScale = 2;

// A window on a fake clock: its graph, layer engine and frame driver, repainting into a picture.
class Window {
 public:
  Window() : driver_(engine_, timer_) {
    bench::ensureApplication();
    EnvironmentValues env;
    env.colorScheme = ColorScheme::dark;
    env.displayScale = kScale;
    env.set<LayerEngineKey>(&engine_);
    env.set<ContinuousClockKey>(&clock_);
    graph_ = std::make_unique<ViewGraph>(env);
    driver_.setFrameHandler([this] { paint(); });
  }
  Instant now() const { return clock_.now(); }
  // One sample: update, layout at 376 wide, repaint.
  void sample(const View& view) {
    graph_->update(view);
    graph_->layout({376, graph_->idealSize().height});
    paint();
  }
  // The rest of the second: every frame the driver asks for.
  void frames() {
    const Instant end = clock_.now() + std::chrono::seconds(1);
    while (timer_.isArmed() && clock_.now() + *timer_.delay() < end) {
      clock_.advance(*timer_.delay());
      timer_.fire();
    }
    clock_.set(end);
  }
  void second(const View& view) {
    sample(view);
    frames();
  }
  std::uint64_t frameCount() const { return driver_.frameCount(); }

 private:
  void paint() {
    const Size size = graph_->size();
    if (image_.height() != int(size.height * kScale)) {
      image_ = QImage(int(size.width * kScale), int(size.height * kScale), QImage::Format_ARGB32_Premultiplied);
    }
    image_.fill(Qt::transparent);
    QPainter p(&image_);
    p.scale(kScale, kScale);
    graph_->draw(p);
  }

  FakeClock clock_;
  LayerEngine engine_{clock_};
  FakeTimerSource timer_;
  FrameDriver driver_;
  std::unique_ptr<ViewGraph> graph_;
  QImage image_;
};

const MockHistory& history() {
  static const MockHistory h(MockHistory::standardSeed);
  return h;
}

std::vector<MetricsSnapshot> minuteOfSamples() {
  MockGenerator generator(MachineID::thisMac(), false, MockHistory::standardSeed);
  std::vector<MetricsSnapshot> out;
  for (int i = 0; i < 60; ++i) out.push_back(generator.next(MockHistory::referenceDate() + std::chrono::seconds(i)));
  return out;
}

void BM_ExpandedMemorySectionPerSample(benchmark::State& state) {
  Window window;
  const std::vector<MetricsSnapshot> samples = minuteOfSamples();
  std::size_t i = 0;
  const auto section = [&] {
    MachineEntry entry = history().entry;
    entry.snapshot = samples[i++ % samples.size()];
    entry.lastHeardAt = window.now();
    return View(MemorySection(entry, history().store, nullptr, LabelMode::both));
  };
  window.second(section());
  const std::uint64_t before = window.frameCount();
  for (auto _ : state) {
    window.sample(section());  // timed: the sample's update, layout and drawing
    state.PauseTiming();
    window.frames();           // not timed: the animation frames of the second
    state.ResumeTiming();
  }
  state.counters["frames/s"] = double(window.frameCount() - before) / double(state.iterations());
}
BENCHMARK(BM_ExpandedMemorySectionPerSample)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_GaugeHeldAtOneValue(benchmark::State& state) {
  Window window;
  const auto gauge = [&] {
    MachineEntry entry = history().entry;
    entry.lastHeardAt = window.now();
    return View(Tile21MemoryPressureGauge{entry, LabelMode::both});
  };
  window.second(gauge());
  window.second(gauge());
  const std::uint64_t before = window.frameCount();
  for (auto _ : state) window.second(gauge());
  state.counters["frames/s"] = double(window.frameCount() - before) / double(state.iterations());
}
BENCHMARK(BM_GaugeHeldAtOneValue)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
