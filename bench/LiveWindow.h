#pragma once
// A hosted window's seconds on a fake clock, for benchmarks: once a second the view takes a new
// sample, and between samples the frames its animations ask for are drawn, each repainting only
// the damaged areas, as a hosted window does. Counts the frames, the device pixels painted and
// the waits for Qt's raster thread pool, so a benchmark shows what a second of an open window
// costs on any machine (run it under callgrind for instruction counts that a busy machine does
// not disturb).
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
#include "Platform/ViewKit/Layers/TimerSource.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "ZidedezUzar/Board/MachineInfo.h"
#include "ZidedezUzar/History/HistoryStore.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

namespace vorbel::bench {

// How a window paints a damaged area: at once (what hosted windows do), or band by band.
enum class PaintMode { areas, bands };

// The voluntary context switches of the calling thread so far: a painting thread that waits
// for Qt's raster thread pool switches once per wait.
inline long threadWaits() {
  std::ifstream status("/proc/thread-self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
  return 0;
}

class LiveWindow {
 public:
  LiveWindow(Size size, double scale, EnvironmentValues environment = {}, PaintMode mode = PaintMode::areas)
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
  double paintedPixels() const { return pixels_; }
  // How often painting waited for Qt's raster thread pool.
  long poolWaits() const { return poolWaits_; }
  ViewGraph& graph() { return graph_; }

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
    const long waitsBefore = threadWaits();
    QPainter painter(&image_);
    for (const QRectF& area : mode_ == PaintMode::areas ? paintAreas(damaged, scale_) : paintBands(damaged, scale_)) {
      pixels_ += area.width() * area.height() * scale_ * scale_;
      graph_.draw(painter, Rect{{area.x(), area.y()}, {area.width(), area.height()}});
    }
    painter.end();
    poolWaits_ += threadWaits() - waitsBefore;
  }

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
  double pixels_ = 0;
  long poolWaits_ = 0;
};

// The waits for Qt's raster thread pool a second since `before`. A window painting each area at
// once relies on its primitives slicing what would reach the pool (kPaintSliceRows): a wait
// there means Qt moved its threshold, and the benchmark fails.
inline void reportPoolWaits(benchmark::State& state, const LiveWindow& window, long before, PaintMode mode) {
  const long waits = window.poolWaits() - before;
  state.counters["poolWaitsPerSecond"] = double(waits) / double(state.iterations());
  if (mode == PaintMode::areas && waits > 0)
    state.SkipWithError("painting waited for Qt's raster thread pool: its threshold is not where the slices assume");
}

// `quiet`: only the CPU load and the network move, as on a machine at rest; the other figures
// keep the first sample's.
class LiveMachine {
 public:
  explicit LiveMachine(bool quiet, int historyMinutes = 0)
      : quiet_(quiet), wallClock_(liveStart() - std::chrono::minutes(historyMinutes)) {
    const WallTime start = liveStart();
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
  static WallTime liveStart() { return MockHistory::referenceDate() - std::chrono::seconds(300); }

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
