#pragma once
// A hosted window's seconds on a fake clock, for benchmarks: once a second the view takes a new
// sample, and between samples the frames its animations ask for are drawn, each repainting only
// the damaged areas band by band, as a hosted window does. Counts the frames, the passes that
// draw the view tree (one a band), the device pixels painted and the wake-ups of Qt's raster
// thread pool, so a benchmark shows what a second of an open window costs on any machine (run it
// under callgrind for instruction counts that a busy machine does not disturb).
//
// A live machine to show in it: made-up samples of this Mac, one a second, recorded into a
// history store that holds the five minutes (and, when asked, the day) before the first.
#include "MockSource/MockGenerator.h"
#include "MockSource/MockHistory.h"
#include "MonitorUI/DetailWindow/DetailEnvironment.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "Platform/Base/FakeClock.h"
#include "Platform/Base/WallClock.h"
#include "Platform/Desktop/Hosting/PaintBands.h"
#include "Platform/ViewKit/Layers/FrameDriver.h"
#include "Platform/ViewKit/Layers/LayerEngine.h"
#include "Platform/ViewKit/Layers/LayerHost.h"
#include "Platform/ViewKit/Layers/LayerRenderer.h"
#include "Platform/ViewKit/Layers/TimerSource.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "ZidedezUzar/Board/MachineInfo.h"
#include "ZidedezUzar/History/HistoryStore.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <benchmark/benchmark.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#endif

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vorbel::bench {

// How a window paints a damaged area: band by band (what hosted windows do), or each area at
// once, to compare the two.
enum class PaintMode { areas, bands };

// How often each thread of Qt's raster thread pool has gone back to sleep so far, by thread id:
// once for each time it woke to share a large fill of the painting thread.
using PoolSleeps = std::map<std::string, long>;
inline PoolSleeps poolThreadsSleeps() {
  PoolSleeps sleeps;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream name(task.path() / "comm");
    std::string comm;
    if (!std::getline(name, comm) || comm != "Thread (pooled)") continue;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) sleeps[task.path().filename()] = std::stol(line.substr(24));
  }
  return sleeps;
}

// The same, left out of callgrind's counts: reading /proc around each repaint costs more than
// many a frame, and the counts measure the window's work alone.
inline PoolSleeps poolThreadsSleepsUncounted() {
#ifdef CALLGRIND_TOGGLE_COLLECT
  CALLGRIND_TOGGLE_COLLECT;
  PoolSleeps sleeps = poolThreadsSleeps();
  CALLGRIND_TOGGLE_COLLECT;
  return sleeps;
#else
  return poolThreadsSleeps();
#endif
}

// The sleeps since `before`, thread by thread: a pool thread that ended meanwhile (Qt lets idle
// ones go after half a minute) takes its count with it and must not make the sum go back.
inline long poolSleepsSince(const PoolSleeps& before, const PoolSleeps& now) {
  long sleeps = 0;
  for (const auto& [thread, count] : now) {
    const auto earlier = before.find(thread);
    sleeps += count - (earlier == before.end() ? 0 : earlier->second);
  }
  return sleeps;
}

class LiveWindow {
 public:
  LiveWindow(Size size, double scale, EnvironmentValues environment = {}, PaintMode mode = PaintMode::bands)
      : mode_(mode),
        size_(size),
        scale_(scale),
        graph_(withClocks(std::move(environment), scale)),
        image_(int(size.width * scale), int(size.height * scale), QImage::Format_ARGB32_Premultiplied) {
    image_.setDevicePixelRatio(scale);
    image_.fill(Qt::black);
    graph_.setKeepsPictures(true);
    driver_.setFrameHandler([this] {
      ++frames_;
      repaint();
    });
  }

  Instant now() const { return clock_.now(); }

  // Takes in `view` (made for a sample heard now), draws what changed, then draws the frames its
  // animations ask for until the next second, where the clock is left.
  void second(const View& view) {
    const Instant next = clock_.now() + std::chrono::seconds(1);
    graph_.update(view);
    graph_.refresh();
    repaint();
    driver_.drawnOutsideFrame();
    while (timer_.isArmed() && clock_.now() + *timer_.delay() < next) {
      clock_.advance(*timer_.delay());
      timer_.fire();
    }
    clock_.set(next);
  }

  // Marks where the seconds measured begin and end: `valgrind --tool=callgrind
  // --dump-before='*LiveWindow::measuring*'` writes what came before each mark apart, so the
  // part between them counts the measured seconds alone.
  [[gnu::noinline]] void measuring(bool begins) {
    asm volatile("" : : "r"(begins) : "memory");  // kept as a call of its own
  }

  std::uint64_t frames() const { return frames_; }
  // How many times the view tree was drawn: once for each band (or area) of each repaint.
  std::uint64_t paintPasses() const { return passes_; }
  double paintedPixels() const { return pixels_; }
  // How often Qt's raster thread pool woke to help painting.
  long poolWakeUps() const { return poolWakeUps_; }
  ViewGraph& graph() { return graph_; }
  PaintMode mode() const { return mode_; }

 private:
  EnvironmentValues withClocks(EnvironmentValues environment, double scale) {
    environment.displayScale = scale;
    environment.set<LayerEngineKey>(&engine_);
    environment.set<ContinuousClockKey>(&clock_);
    return environment;
  }

  void repaint() {
    graph_.layout(size_);
    QRegion damaged;
    for (const Rect& d : graph_.takeDamagedAreas())
      damaged += QRectF(d.minX(), d.minY(), d.width(), d.height()).toAlignedRect().adjusted(-1, -1, 1, 1);
    damaged &= QRect(0, 0, int(size_.width), int(size_.height));
    if (damaged.isEmpty()) {
      driver_.showedNothingNew();
      return;
    }
    const PoolSleeps sleepsBefore = poolThreadsSleepsUncounted();
    QPainter painter(&image_);
    for (const QRectF& area : mode_ == PaintMode::bands ? paintBands(damaged, scale_) : wholeAreas(damaged)) {
      ++passes_;
      pixels_ += area.width() * area.height() * scale_ * scale_;
      graph_.draw(painter, Rect{{area.x(), area.y()}, {area.width(), area.height()}});
    }
    painter.end();
    poolWakeUps_ += poolSleepsSince(sleepsBefore, poolThreadsSleepsUncounted());
  }

  static std::vector<QRectF> wholeAreas(const QRegion& region) { return {region.begin(), region.end()}; }

  PaintMode mode_;
  Size size_;
  double scale_;
  FakeClock clock_;
  LayerEngine engine_{clock_};
  FakeTimerSource timer_;
  FrameDriver driver_{engine_, timer_};
  ViewGraph graph_;
  QImage image_;
  std::uint64_t frames_ = 0;
  std::uint64_t passes_ = 0;
  double pixels_ = 0;
  long poolWakeUps_ = 0;
};

// The pool's wake-ups a second since `before`. A window painting band by band keeps every fill
// on the painting thread as long as Qt hands only fills of more rows than a band to its pool: a
// pool that wakes more than once a second means a Qt that moved that threshold, and the
// benchmark fails (a stray wake-up, a kept picture drawn whole, is allowed).
// `failsOnWakeUps` false only counts them: at scale 2 a dense chart line crosses a band's rows
// often enough to reach the pool even so, which the tile benchmarks show.
inline void reportPoolWakeUps(benchmark::State& state, const LiveWindow& window, long before, bool failsOnWakeUps) {
  const double perSecond = double(window.poolWakeUps() - before) / double(state.iterations());
  state.counters["poolWakeUpsPerSecond"] = perSecond;
  if (failsOnWakeUps && window.mode() == PaintMode::bands && perSecond > 1)
    state.SkipWithError("Qt's raster thread pool woke for fills of a band: bands must be fewer rows");
}

// Spends the benchmark's iterations a second each through `second` (three more first, for the
// window to settle) and reports the frames, the kilopixels painted and the pool's wake-ups a second.
template <class Second>
void measureSeconds(benchmark::State& state, LiveWindow& window, Second second, bool failsOnWakeUps = true) {
  for (int i = 0; i < 3; ++i) second();
  const std::uint64_t frames = window.frames();
  const std::uint64_t passes = window.paintPasses();
  const double pixels = window.paintedPixels();
  const long wakeUps = window.poolWakeUps();
  const LayerDrawCounts layers = layerDrawCounts();
  window.measuring(true);
  for (auto _ : state) second();
  window.measuring(false);
  const double seconds = double(state.iterations());
  state.counters["framesPerSecond"] = double(window.frames() - frames) / seconds;
  state.counters["paintPassesPerSecond"] = double(window.paintPasses() - passes) / seconds;
  state.counters["layerDrawsPerSecond"] = double(layerDrawCounts().layers - layers.layers) / seconds;
  state.counters["roundedLayerDrawsPerSecond"] = double(layerDrawCounts().rounded - layers.rounded) / seconds;
  state.counters["kilopixelsPerSecond"] = (window.paintedPixels() - pixels) / seconds / 1000;
  reportPoolWakeUps(state, window, wakeUps, failsOnWakeUps);
}

// `quiet`: only the CPU load and the network move, as on a machine at rest; the other figures
// keep the first sample's. `liveSeconds`: how long it has been sampled a second apart before the
// first step (five minutes fill a chart of the shortest range; a machine just started has less).
class LiveMachine {
 public:
  explicit LiveMachine(bool quiet, int historyMinutes = 0, std::chrono::seconds liveSeconds = std::chrono::seconds(300))
      : quiet_(quiet), wallClock_(MockHistory::referenceDate() - liveSeconds - std::chrono::minutes(historyMinutes)) {
    const WallTime start = MockHistory::referenceDate() - liveSeconds;
    while (wallClock_.now() < start) record(std::chrono::seconds(60));
    first_ = generator_.next(wallClock_.now());
    while (wallClock_.now() < MockHistory::referenceDate()) record(std::chrono::seconds(1));
  }

  // The entry of one more sample, a second after the last, heard at `heardAt`.
  const MachineEntry& step(Instant heardAt) {
    record(std::chrono::seconds(1));
    entry_.lastHeardAt = heardAt;
    return entry_;
  }

  const MachineEntry& entry() const { return entry_; }
  const std::shared_ptr<HistoryStore>& store() const { return store_; }
  const WallClock& wallClock() const { return wallClock_; }

 private:
  void record(std::chrono::seconds by) {
    wallClock_.advance(by);
    MetricsSnapshot sample = generator_.next(wallClock_.now());
    if (quiet_ && first_) {
      MetricsSnapshot moving = std::move(sample);
      sample = *first_;
      sample.timestamp = moving.timestamp;
      sample.cpu = moving.cpu;
      sample.network = moving.network;
    }
    store_->record(sample);
    entry_.snapshot = std::move(sample);
  }

  bool quiet_;
  FakeWallClock wallClock_;
  std::shared_ptr<HistoryStore> store_ = std::make_shared<HistoryStore>(
      MachineID::thisMac(), std::nullopt, [this] { return wallClock_.now(); },
      HistoryStore::dayBeforeIn(MockHistory::timeZone()));
  MockGenerator generator_{MachineID::thisMac(), false, MockHistory::standardSeed};
  std::optional<MetricsSnapshot> first_;
  MachineEntry entry_{MachineInfo::demo(), MachineStatus::live, std::nullopt, Instant{}};
};

}  // namespace vorbel::bench
