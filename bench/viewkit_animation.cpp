// links: viewkit desktop
// A window of 30 live bars (15 frames a second) and 12 rolling numbers (30 frames a second)
// animated by the layer engine, one sample a second: the CPU time one second of animation
// costs (every frame drawn into a 400 x 300 point window at scale 2), and a still window that
// draws no frame and arms no timer. Six charts sliding a few points a second, drawn only at the
// frames where they moved a device pixel. Then hosted windows (HostingView, with their own engine and
// frame driver): one whose 30 bars move to new widths once a second in an animated change, and
// one that stays still, with layer hosts and moving views in it, and draws nothing.
#include "bench/QtApplication.h"
#include "Platform/Desktop/Hosting/HostingView.h"
#include "Platform/Base/Clock.h"
#include "Platform/Base/FakeClock.h"
#include "Platform/ViewKit/Layers/FrameDriver.h"
#include "Platform/ViewKit/Layers/LayerHost.h"
#include "Platform/ViewKit/Layers/LayerRenderer.h"
#include "Platform/ViewKit/Layers/QtTimerSource.h"
#include "Platform/ViewKit/Rendering.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"

#include <QApplication>
#include <QEventLoop>
#include <QPainter>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <time.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace vorbel;

constexpr Size kWindow{400, 300};
constexpr double kScale = 2;
constexpr int kBars = 30;
constexpr int kNumbers = 12;
constexpr int kDigits = 4;
const TimingCurve kSnappy = TimingCurve::cubicBezier(0.2, 0.9, 0.25, 1.0);
constexpr FrameRateRange kBarRate{7.5, 15, 15};
constexpr FrameRateRange kRollRate{15, 30, 30};

void ensureApplication() { bench::ensureApplication<QApplication>(); }

const std::array<LayerImage, 10>& glyphs() {
  static const auto images = [] {
    std::array<LayerImage, 10> out;
    for (int d = 0; d < 10; ++d) {
      RenderOptions options;
      options.scale = kScale;
      View digit = Text(std::to_string(d)).font(Font::system(15, FontWeight::semibold)).monospacedDigit().padding(Edge::horizontal, 4);
      out[std::size_t(d)] = std::make_shared<const QImage>(renderImage(digit, options));
    }
    return out;
  }();
  return images;
}

Color barColor(int sample, int i) {
  double heat = double((sample * 7 + i * 13) % 10) / 10;
  return Color::sRGB(heat, 0.6, 1 - heat);
}

// The window's layers and the once-a-second changes the live primitives make to them.
class AnimatedWindow {
 public:
  explicit AnimatedWindow(LayerEngine& engine) : root_(engine.makeRootLayer()) {
    LayerTransaction tx;
    tx.setDisableActions();
    root_->setFrame({{0, 0}, kWindow});
    for (int i = 0; i < kBars; ++i) {
      Rect track{{10, 10 + i * 8.0}, {180, 6}};
      auto t = Layer::make();
      t->setFrame(track);
      t->setCornerRadius(3);
      t->setBackgroundColor(Color::gray(0.2));
      root_->addSublayer(t);
      auto f = Layer::make();
      f->setFrame({track.origin, {90, 6}});
      f->setCornerRadius(3);
      f->setBackgroundColor(barColor(0, i));
      root_->addSublayer(f);
      fills_.push_back(f);
    }
    for (int n = 0; n < kNumbers; ++n) {
      auto box = Layer::make();
      box->setFrame({{220, 10 + n * 24.0}, {80, 22}});
      box->setMasksToBounds(true);
      root_->addSublayer(box);
      std::vector<std::shared_ptr<Layer>> columns;
      for (int k = 0; k < kDigits; ++k) columns.push_back(column(*box, k, 0));
      numbers_.push_back({box, columns});
    }
  }

  const Layer& root() const { return *root_; }

  // One sample: every bar moves from where it is on screen, and the last two digits of every
  // number roll (the new ones in from below, the old ones out upwards, removed when done).
  void sample(int s) {
    for (int i = 0; i < kBars; ++i) moveBar(*fills_[std::size_t(i)], s, i);
    for (auto& number : numbers_) {
      for (int k = kDigits - 2; k < kDigits; ++k) roll(number, k, (s + k) % 10);
    }
  }

 private:
  struct Number {
    std::shared_ptr<Layer> box;
    std::vector<std::shared_ptr<Layer>> columns;
  };

  std::shared_ptr<Layer> column(Layer& box, int k, int digit) {
    const LayerImage& g = glyphs()[std::size_t(digit)];
    auto c = Layer::make();
    c->setFrame({{k * 10.0 - 4, 0}, {g->width() / kScale, g->height() / kScale}});
    c->setContents(g, kScale);
    c->setBlurRadius(0);
    box.addSublayer(c);
    return c;
  }

  void moveBar(Layer& fill, int s, int i) {
    LayerState shown = fill.presentation();
    LayerTransaction tx;
    tx.setDisableActions();
    Rect f = fill.frame();
    f.size.width = 18.0 * double((s * 3 + i * 7) % 10 + 1);
    fill.setFrame(f);
    fill.setBackgroundColor(barColor(s, i));
    auto from = [&](const char* key) { return LayerKeyPath::parse(key)->read(shown); };
    auto to = [&](const char* key) { return LayerKeyPath::parse(key)->read(fill.model()); };
    std::vector<LayerAnimation> parts;
    for (const char* key : {"bounds", "position", "cornerRadius", "backgroundColor"}) {
      parts.push_back(LayerAnimation::basic(key, from(key), to(key), 0.45).timed(kSnappy));
    }
    fill.addAnimation(LayerAnimation::group(parts, 0.45).framed(kBarRate), "level");
  }

  void roll(Number& number, int k, int digit) {
    auto& slot = number.columns[std::size_t(k)];
    auto old = slot;
    double travel = 22;
    auto group = [&](double y0, double y1, double o0, double o1, double b0, double b1) {
      return LayerAnimation::group({LayerAnimation::basic("transform.translation.y", y0, y1),
                                    LayerAnimation::basic("opacity", o0, o1),
                                    LayerAnimation::basic("filters.blur.inputRadius", b0, b1)},
                                   0.45)
          .timed(kSnappy)
          .framed(kRollRate);
    };
    LayerTransaction tx;
    tx.setDisableActions();
    slot = column(*number.box, k, digit);
    slot->addAnimation(group(travel, 0, 0, 1, 1.8, 0), "roll");
    {
      LayerTransaction out;
      out.setCompletion([old] { old->removeFromSuperlayer(); });
      old->setTransform(LayerTransform::translation(0, -travel));
      old->setOpacity(0);
      old->setBlurRadius(1.8);
      old->addAnimation(group(0, -travel, 1, 0, 0, 1.8), "roll");
    }
  }

  std::shared_ptr<Layer> root_;
  std::vector<std::shared_ptr<Layer>> fills_;
  std::vector<Number> numbers_;
};

// Draws each frame as a window's repaint would: the whole window, into one reused picture.
struct Painter {
  QImage image{int(kWindow.width * kScale), int(kWindow.height * kScale), QImage::Format_ARGB32_Premultiplied};
  void paint(const Layer& root) {
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.scale(kScale, kScale);
    drawLayerTree(p, root);
  }
};

// One iteration is one second of animation on a fake clock: a sample, then every frame the
// driver asks for until the second is over.
void BM_AnimatedWindowSecond(benchmark::State& state) {
  ensureApplication();
  FakeClock clock;
  LayerEngine engine(clock);
  FakeTimerSource timer;
  FrameDriver driver(engine, timer);
  AnimatedWindow window(engine);
  Painter painter;
  driver.setFrameHandler([&] { painter.paint(window.root()); });
  int s = 0;
  for (auto _ : state) {
    Instant end = clock.now() + std::chrono::seconds(1);
    window.sample(++s);
    while (timer.isArmed() && clock.now() + *timer.delay() < end) {
      clock.advance(*timer.delay());
      timer.fire();
    }
    clock.set(end);
  }
  state.counters["frames/s"] = double(driver.frameCount()) / double(state.iterations());
}
BENCHMARK(BM_AnimatedWindowSecond)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Six charts that slide one step a second, each a picture moved from its step to the left of
// where it rests, over the whole second (as live charts slide between samples); their steps of 3
// to 8 points a second are less than a device pixel a frame at 15 frames a second. The argument
// is the window's scale in device pixels a point, 0 where the engine is not told it (every frame
// at the animations' pace is drawn then). One iteration is one second on a fake clock.
void BM_SlidingChartsSecond(benchmark::State& state) {
  ensureApplication();
  const double scale = double(state.range(0));
  FakeClock clock;
  LayerEngine engine(clock);
  FakeTimerSource timer;
  FrameDriver driver(engine, timer);
  std::shared_ptr<Layer> root = engine.makeRootLayer();
  root->setSight({.shown = true, .pixelsPerPoint = scale});
  std::vector<std::shared_ptr<Layer>> charts;
  {
    LayerTransaction tx;
    tx.setDisableActions();
    root->setFrame({{0, 0}, kWindow});
    for (int i = 0; i < 6; ++i) {
      auto chart = Layer::make();
      chart->setFrame({{10, 10 + i * 40.0}, {300, 36}});
      chart->setBackgroundColor(barColor(0, i));
      root->addSublayer(chart);
      charts.push_back(chart);
    }
  }
  Painter painter;
  driver.setFrameHandler([&] { painter.paint(*root); });
  for (auto _ : state) {
    const Instant end = clock.now() + std::chrono::seconds(1);
    for (std::size_t i = 0; i < charts.size(); ++i) {
      const double step = 3.0 + double(i);
      charts[i]->addAnimation(LayerAnimation::basic("transform.translation.x", step, 0.0, 1).framed(kBarRate), "slide");
    }
    while (timer.isArmed() && clock.now() + *timer.delay() < end) {
      clock.advance(*timer.delay());
      timer.fire();
    }
    clock.set(end);
  }
  state.counters["frames/s"] = double(driver.frameCount()) / double(state.iterations());
}
BENCHMARK(BM_SlidingChartsSecond)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Turns the Qt event loop for `ms` real milliseconds.
void runEventLoop(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// One real second per iteration on the event loop, `eachSecond(n)` at its start; reports the
// process CPU time per second and returns the number of seconds.
int runSeconds(benchmark::State& state, const std::function<void(int)>& eachSecond) {
  double cpu = 0;
  int seconds = 0;
  for (auto _ : state) {
    double start = processCpuSeconds();
    eachSecond(seconds);
    runEventLoop(1000);
    cpu += processCpuSeconds() - start;
    ++seconds;
  }
  state.counters["cpu_ms/s"] = cpu * 1000 / seconds;
  return seconds;
}

// Real time on the Qt event loop and the monotonic clock: `seconds` of the window, animated
// (a sample each second) or still. Reports the process CPU time per second and the frames.
void runRealTime(benchmark::State& state, bool animated) {
  ensureApplication();
  LayerEngine engine(SuspendingClock::shared());
  QtTimerSource timer;
  FrameDriver driver(engine, timer);
  AnimatedWindow window(engine);
  Painter painter;
  int wakeUps = 0;
  driver.setFrameHandler([&] {
    ++wakeUps;
    painter.paint(window.root());
  });
  runEventLoop(100);  // the first drawing of the window happens before measuring
  std::uint64_t framesBefore = driver.frameCount();
  wakeUps = 0;
  int seconds = runSeconds(state, [&](int second) {
    if (animated) window.sample(second);
  });
  state.counters["frames/s"] = double(driver.frameCount() - framesBefore) / seconds;
  state.counters["wakeups"] = wakeUps;
}

void BM_AnimatedWindowRealTime(benchmark::State& state) { runRealTime(state, true); }
BENCHMARK(BM_AnimatedWindowRealTime)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_StillWindowRealTime(benchmark::State& state) { runRealTime(state, false); }
BENCHMARK(BM_StillWindowRealTime)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A hosted window of 30 rows, each a label and a bar whose width follows the sample; the bars
// move in an animated change (the live level's snappy curve) and a layer-hosted bar stands
// still beside them.
View hostedScreen(int sample) {
  ViewList rows;
  for (int i = 0; i < kBars; ++i) {
    double width = 18.0 * double((sample * 3 + i * 7) % 10 + 1);
    rows.push_back(HStack(VerticalAlignment::center, 6, {
        Text("Core " + std::to_string(i)).font(Font::system(9)).frame(FixedFrame{.width = 44}),
        Capsule().fill(barColor(sample, 0)).animatesMoves().frame(FixedFrame{.width = width, .height = 6}),
        Spacer(0),
    }));
  }
  rows.push_back(LayerHost<LayerHostView>([] { return std::make_unique<LayerHostView>(); },
                                          [](LayerHostView& v, const EnvironmentValues&) { v.layer().setBackgroundColor(Color::gray(0.3)); })
                     .frame(FixedFrame{.width = 180, .height = 6}));
  return VStack(HorizontalAlignment::leading, 2, rows).padding(10);
}

// Real seconds of a hosted window on the Qt event loop: a sample each second (animated) or
// none (still). Reports the process CPU time per second, the frames and the repaints.
void runHosted(benchmark::State& state, bool animated) {
  ensureApplication();
  HostingView window;
  window.setRootView(hostedScreen(0));
  window.resize(int(kWindow.width), int(kWindow.height));
  window.show();
  runEventLoop(300);  // the first drawing, and any frame it asks for
  std::uint64_t framesBefore = window.frameDriver().frameCount();
  int paintsBefore = window.paintCount();
  const Animation snappy = Animation::timingCurve(0.2, 0.9, 0.25, 1.0, 0.45);
  int seconds = runSeconds(state, [&](int second) {
    if (animated) withAnimation(snappy, [&] { window.setRootView(hostedScreen(second + 1)); });
  });
  // Each frame is one timer wake-up of the window's driver.
  state.counters["frames/s"] = double(window.frameDriver().frameCount() - framesBefore) / seconds;
  state.counters["paints/s"] = double(window.paintCount() - paintsBefore) / seconds;
}

void BM_HostedAnimatedChangeRealTime(benchmark::State& state) { runHosted(state, true); }
BENCHMARK(BM_HostedAnimatedChangeRealTime)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_HostedStillWindowRealTime(benchmark::State& state) { runHosted(state, false); }
BENCHMARK(BM_HostedStillWindowRealTime)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
