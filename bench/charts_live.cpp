// links: monitor_ui
// The live primitives as the views use them, one sample a second on a fake clock, every frame
// the frame driver asks for drawn as a window's repaint would (the whole view at scale 2):
//   - a strip of 12 rolling figures and 8 live bars;
//   - one chart tile (header, grid, time labels, a sliding layer series and its now dot);
//   - the same tile standing still, which must draw no frame between samples.
// Each iteration is one second: the sample's update and layout, then the second's frames; the
// time per iteration is the CPU cost of one second (everything runs on this thread).
#include "bench/QtApplication.h"
#include "MonitorUI/Charts/ChartGrid.h"
#include "MonitorUI/Charts/ChartHeader.h"
#include "MonitorUI/Charts/ChartTimeLabels.h"
#include "MonitorUI/Charts/LiveBar.h"
#include "MonitorUI/Charts/LiveNowDot.h"
#include "MonitorUI/Charts/LiveSlide.h"
#include "MonitorUI/Charts/NumberRollView.h"
#include "MonitorUI/Charts/SparklineLayer.h"
#include "MonitorUI/Theme/HeatRamp.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "Platform/Base/FakeClock.h"
#include "Platform/ViewKit/Canvas.h"
#include "Platform/ViewKit/Layers/FrameDriver.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "ZidedezUzar/Board/HeatBand.h"

#include <QPainter>
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

using namespace vorbel;

constexpr double kScale = 2;
constexpr int kSlots = 62;

double wave(int sample, int i) { return 0.5 + 0.4 * std::sin(sample * 0.7 + i * 1.9); }

View strip(int sample) {
  ViewList items;
  for (int n = 0; n < 12; ++n) {
    const int value = 20 + (sample * 7 + n * 13) % 80;
    const ValueTextLabel label{.content = ValueTextContent::from(StatText{std::to_string(value), "%"}), .numberSize = 13,
                               .numberWeight = FontWeight::semibold, .unitSize = 11, .color = Color::white(),
                               .missingColor = Color::gray(0.35)};
    ValueTextLabel rolling = label;
    rolling.numberRolls = true;
    items.push_back(View(rolling));
  }
  for (int b = 0; b < 8; ++b) {
    const double fill = wave(sample, b);
    items.push_back(View(LiveBar{.fill = fill, .color = heatRamp(heatOfLoad(fill)), .track = Color::gray(0.2),
                                 .radius = 3, .moves = true})
                        .frame(FixedFrame{36, 6}));
  }
  return HStack(VerticalAlignment::center, 8, std::move(items)).padding(Edge::horizontal, 8);
}

SparklineLayer series(int sample) {
  SparklineLayer layer{.scale = {.top = 1, .bottomInset = 6, .verticalInsets = 20}, .lineWidth = 2.5,
                       .usesHeatGradient = true};
  for (int i = 0; i < kSlots; ++i) layer.values.push_back(wave(sample + i, 0) * 0.8);
  return layer;
}

View tile(int sample, const MachineEntry& entry, bool live) {
  const ChartTimeLabels labels(1, ChartTimeLabelStyle::ends());
  const SparklineLayer layer = series(sample);
  View grid = Canvas([](GraphicsContext& cx, Size size) {
    ChartGrid::drawTimeLines(5, cx, size);
    for (double y : {0.25, 0.5, 0.75}) ChartGrid::drawValueLine(size.height * y, std::nullopt, false, cx, size.width);
  });
  View slide(LiveSlide(entry, live, kSlots, 0, 0, std::nullopt, false,
                       [layer](const LiveSlideFrame& frame) {
                         // The series at rest: its oldest value one step left of the plot.
                         return View(layer)
                             .frame(FixedFrame{frame.plot.width, frame.plot.height})
                             .offset(frame.origin.x, frame.origin.y);
                       }));
  View dot(LiveNowDot{.lastHeardAt = live ? entry.lastHeardAt : std::nullopt, .mark = [layer](Size size) {
                        const auto points = layer.points(size);
                        return std::optional(LiveNowDotMark{.point = *points.back(),
                                                            .color = heatRamp(heatOfLoad(*layer.values.back())),
                                                            .haloRadius = 9,
                                                            .previousY = points[points.size() - 2]->y});
                      }});
  return VStack(HorizontalAlignment::leading, 10,
                {View(ChartHeader{"CPU load", "cpu", "1 min", LabelMode::both}),
                 ZStack({grid, slide, dot}).frame(FixedFrame{.height = 180}), View(labels)})
      .padding(20)
      .frame(FixedFrame{560, 290});
}

// A window: its view graph on a fake clock's layer engine, and a picture it repaints into.
class Window {
 public:
  explicit Window(bool chartsLive) : driver_(engine_, timer_) {
    bench::ensureApplication();
    EnvironmentValues env;
    env.colorScheme = ColorScheme::dark;
    env.displayScale = kScale;
    env.set<LayerEngineKey>(&engine_);
    env.set<ContinuousClockKey>(&clock_);
    env.set<ChartsLiveKey>(chartsLive);
    graph_ = std::make_unique<ViewGraph>(env);
    driver_.setFrameHandler([this] { paint(); });
  }

  // One second: the sample's update, layout and repaint, then every frame the driver asks for.
  template <class Make>
  void second(Make view) {
    const Instant end = clock_.now() + std::chrono::seconds(1);
    graph_->update(view(clock_.now()));
    const Size size = graph_->idealSize();
    graph_->layout(size);
    paint();
    while (timer_.isArmed() && clock_.now() + *timer_.delay() < end) {
      clock_.advance(*timer_.delay());
      timer_.fire();
    }
    clock_.set(end);
  }
  std::uint64_t frames() const { return driver_.frameCount(); }
  bool idle() const { return driver_.isIdle(); }

 private:
  void paint() {
    const Size size = graph_->size();
    if (image_.width() != int(size.width * kScale)) {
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

void BM_StripOfRollingFiguresAndBars(benchmark::State& state) {
  Window window(true);
  int sample = 0;
  window.second([&](Instant) { return strip(sample); });  // the first showing builds the layers
  const std::uint64_t before = window.frames();
  for (auto _ : state) {
    ++sample;
    window.second([&](Instant) { return strip(sample); });
  }
  state.counters["frames/s"] = double(window.frames() - before) / double(state.iterations());
}
BENCHMARK(BM_StripOfRollingFiguresAndBars)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void runTile(benchmark::State& state, bool live) {
  Window window(live);
  int sample = 0;
  const auto view = [&](Instant now) {
    return tile(sample, MachineEntry{.status = MachineStatus::live, .lastHeardAt = now}, live);
  };
  window.second(view);
  const std::uint64_t before = window.frames();
  for (auto _ : state) {
    ++sample;
    window.second(view);
  }
  state.counters["frames/s"] = double(window.frames() - before) / double(state.iterations());
  state.counters["idle"] = window.idle() ? 1 : 0;
}

void BM_ChartTileLive(benchmark::State& state) { runTile(state, true); }
BENCHMARK(BM_ChartTileLive)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ChartTileStill(benchmark::State& state) { runTile(state, false); }
BENCHMARK(BM_ChartTileStill)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
