// The history tiles at the 5 min range, the core type split and the sparklines, fed second by
// second: the charts whose drawing only slides keep their sliding pictures and draw only the
// newest columns into them.
#include "MockSource/MockGenerator.h"
#include "MockSource/MockHistory.h"
#include "MonitorUI/Charts/LiveNowDot.h"
#include "MonitorUI/Charts/LiveSlide.h"
#include "MonitorUI/CoreTiles/Tile10CoreTypeSplit.h"
#include "MonitorUI/DetailWindow/DetailEnvironment.h"
#include "MonitorUI/DetailWindow/DetailSelection.h"
#include "MonitorUI/DetailWindow/DetailTileCard.h"
#include "MonitorUI/DetailWindow/LiveNearView.h"
#include "MonitorUI/HistoryTiles/Tile02SmoothArea.h"
#include "MonitorUI/HistoryTiles/Tile03MirroredNetwork.h"
#include "MonitorUI/HistoryTiles/Tile09ThrottleChart.h"
#include "MonitorUI/HistoryTiles/Tile15PowerDraw.h"
#include "MonitorUI/HistoryTiles/Tile19NeuralEngine.h"
#include "MonitorUI/MemoryTiles/Tile23Swap.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "Platform/Base/FakeClock.h"
#include "Platform/Base/WallClock.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "Support/RepaintedAsWindow.h"
#include "ZidedezUzar/Board/MachineInfo.h"
#include "ZidedezUzar/History/HistoryStore.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>

#include "../Charts/KeptPicture.h"

namespace vorbel {
namespace {

using Make = View (*)(const MachineEntry&, const std::shared_ptr<const HistoryStore>&);
// Changes the made-up sample of second `n` before it is recorded.
using Shape = void (*)(MetricsSnapshot&, int n);

// How a tile is fed: five minutes of samples, about a second apart, then `samples` more, each
// laid out at `size` and looked at by `each`. Every `missingEvery`th second (none: 0) is heard
// but not kept in the history, as when the sampler missed it.
struct Feeding {
  Shape shape = nullptr;
  int samples = 12;
  Size size{900, 400};
  int missingEvery = 0;
  std::function<void(ViewGraph&)> each;
};

void feedSecondBySecond(Make make, const Feeding& feeding, ViewGraph& graph, FakeClock& clock, FakeWallClock& wall) {
  auto store = std::make_shared<HistoryStore>(MachineID::thisMac(), std::nullopt, [&] { return wall.now(); },
                                              HistoryStore::dayBeforeIn(MockHistory::timeZone()));
  MockGenerator generator(MachineID::thisMac(), false, MockHistory::standardSeed);
  MachineEntry entry{MachineInfo::demo(), MachineStatus::live, std::nullopt, Instant{}};
  int count = 0;
  const auto second = [&] {  // a live sampler's seconds are never quite whole
    wall.advance(std::chrono::milliseconds(++count % 2 ? 960 : 1040));
    clock.advance(std::chrono::seconds(1));
    entry.snapshot = generator.next(wall.now());
    if (feeding.shape) feeding.shape(entry.snapshot.edit(), count);
    entry.lastHeardAt = clock.now();
    if (feeding.missingEvery == 0 || count % feeding.missingEvery != 0) store->record(*entry.snapshot);
  };
  while (wall.now() < MockHistory::referenceDate()) second();
  for (int n = 0; n < feeding.samples; ++n) {
    second();
    graph.update(make(entry, store));
    graph.layout(feeding.size);
    if (feeding.each) feeding.each(graph);
  }
}

std::vector<const LiveSlideView*> liveSlidesOf(ViewGraph& graph) {
  std::vector<const LiveSlideView*> slides;
  for (LayerHostView* host : liveLayerHosts(graph))
    if (const auto* slide = dynamic_cast<const LiveSlideView*>(host)) slides.push_back(slide);
  return slides;
}

// The live slides of a tile fed twelve samples, about a second apart, after five minutes of them.
std::vector<const LiveSlideView*> slidesFedSecondBySecond(Make make, Shape shape, ViewGraph& graph, FakeClock& clock,
                                                          FakeWallClock& wall) {
  feedSecondBySecond(make, Feeding{.shape = shape}, graph, clock, wall);
  return liveSlidesOf(graph);
}

// The load and power tiles' parts hold of the machine only what they show: a new reading of
// something else (memory) runs the tiles' bodies but leaves their parts, and so the window, as
// they are, while a newer sample or a machine no longer live changes them where their charts
// slide with the newest sample (5 min). Over a day the charts change only with their samples.
TEST(LiveHistoryTiles, AReadingTheirPartsDoNotShowLeavesThemAlone) {
  using namespace std::chrono_literals;
  FakeClock clock;
  FakeWallClock wall{MockHistory::referenceDate()};
  LayerEngine engine{clock};
  EnvironmentValues env;
  env.set<LayerEngineKey>(&engine);
  env.set<ContinuousClockKey>(&clock);
  env.set<WallClockKey>(&wall);
  env.set<ChartsLiveKey>(true);
  const std::vector<std::pair<const char*, Make>> tiles{
      {"load", [](const MachineEntry& e, const std::shared_ptr<const HistoryStore>& h) {
         return View(Tile02SmoothArea(e, h, {ChipPart::cpu, ChipPart::gpu}));
       }},
      {"power", [](const MachineEntry& e, const std::shared_ptr<const HistoryStore>& h) { return View(Tile15PowerDraw(e, h)); }}};
  struct Case {
    const char* name;
    void (*change)(MachineEntry&);
    bool changesLive, changesOverADay;
  };
  const std::vector<Case> cases{
      {"memory read anew", [](MachineEntry& e) { e.snapshot.edit().memory = MemoryStats{.totalBytes = 8, .usedBytes = 4}; }, false, false},
      {"another app on top", [](MachineEntry& e) { e.snapshot.edit().processes->topByCPU[0].name = "b"; }, false, false},
      {"a newer sample", [](MachineEntry& e) { e.lastHeardAt = *e.lastHeardAt + 1s; }, true, false},
      {"no longer live", [](MachineEntry& e) { e.status = MachineStatus::offline; }, true, false}};
  MachineEntry shown{MachineInfo::demo(), MachineStatus::live, MetricsSnapshot{}, clock.now()};
  // A settled sample (with its process list) that reports what the tiles chart.
  shown.snapshot.edit().processes = ProcessStats{.topByCPU = {ProcessUsage{.pid = 1, .name = "a", .cpuPercent = 5}}};
  shown.snapshot.edit().gpu = GPUStats{.load = 0.3};
  shown.snapshot.edit().power = PowerStats{.packageWatts = 5};
  for (const HistoryRange range : {HistoryRange::fiveMinutes, HistoryRange::day}) {
    env.set<HistoryRangeKey>(range);
    for (const auto& [tile, make] : tiles) {
      for (const Case& c : cases) {
        ViewGraph graph(env);
        graph.update(make(shown, nullptr));
        graph.layout({900, 600});
        MachineEntry next = shown;
        c.change(next);
        const bool changes = isLive(range) ? c.changesLive : c.changesOverADay;
        EXPECT_EQ(graph.update(make(next, nullptr)), changes) << tile << ", " << label(range) << ": " << c.name;
      }
    }
  }
}

// A day of a live machine whose readings rest: each second a sample like the one before but for
// its time, heard a second after it.
struct RestingDay {
  FakeClock clock;
  FakeWallClock wall{MockHistory::referenceDate()};
  std::shared_ptr<HistoryStore> store = std::make_shared<HistoryStore>(
      MachineID::thisMac(), std::nullopt, [this] { return wall.now(); }, HistoryStore::dayBeforeIn(MockHistory::timeZone()));
  MachineEntry entry{MachineInfo::demo(), MachineStatus::live, std::nullopt, clock.now()};

  // `seconds` of it; two and a half minutes leave the seconds after within one minute for a while.
  explicit RestingDay(int seconds = 150) {
    entry.snapshot = MockGenerator(MachineID::thisMac(), false, MockHistory::standardSeed).next(wall.now());
    for (int i = 0; i < seconds; ++i) second();
  }
  // One second more; `change` changes its sample and those after it.
  void second(const std::function<void(MetricsSnapshot&)>& change = {}) {
    wall.advance(std::chrono::seconds(1));
    clock.advance(std::chrono::seconds(1));
    MetricsSnapshot& sample = entry.snapshot.edit();
    if (change) change(sample);
    sample.timestamp = wall.now();
    entry.lastHeardAt = clock.now();
    store->record(*entry.snapshot);
  }
};

// The wall clock as the views read it, counting the reads: a well whose body reads the time
// reads it only when it is made again.
class CountingWallClock final : public WallClock {
 public:
  explicit CountingWallClock(const WallClock& clock) : clock_(clock) {}
  WallTime now() const override {
    ++reads;
    return clock_.now();
  }
  mutable int reads = 0;

 private:
  const WallClock& clock_;
};

// What a live detail window gives its tiles over `day`, its wall clock read through `wall`.
EnvironmentValues liveTileEnvironment(RestingDay& day, LayerEngine& engine, CountingWallClock& wall,
                                      HistoryRange range, std::optional<double> pin) {
  EnvironmentValues env;
  env.set<LayerEngineKey>(&engine);
  env.set<ContinuousClockKey>(&day.clock);
  env.set<HistoryRangeKey>(range);
  env.set<ChartsLiveKey>(true);
  env.set<WallClockKey>(&wall);
  env.set<ChartHoverPinKey>(pin);
  return env;
}

QImage drawnPicture(const ViewGraph& graph, Size size) { return testing::drawnWhole(graph, size, Qt::black); }

// Over a day a part at rest, its load the same second after second, keeps its well: only the
// newest second's time moves, and that shows only in a hover readout on the newest point. A
// hover pinned there follows each second and reads what a window drawing the tile anew reads; a
// load that moves still makes its well again.
TEST(LiveHistoryTiles, ADaysLoadAtRestKeepsItsWellWhileAHoverOnItsNewestSecondFollows) {
  using namespace std::chrono_literals;
  FakeWallClock wall{MockHistory::referenceDate()};
  auto store = std::make_shared<HistoryStore>(MachineID::thisMac(), std::nullopt, [&] { return wall.now(); },
                                              HistoryStore::dayBeforeIn(MockHistory::timeZone()));
  MockGenerator generator(MachineID::thisMac(), false, MockHistory::standardSeed);
  MetricsSnapshot resting = generator.next(wall.now());
  const MachineEntry entry{MachineInfo::demo(), MachineStatus::live, resting, Instant{}};
  const auto second = [&](std::optional<double> cpuLoad) {
    wall.advance(1s);
    MetricsSnapshot sample = resting;
    sample.timestamp = wall.now();
    if (cpuLoad)
      for (CoreStats& core : sample.cpu->cores) core.load = *cpuLoad;
    store->record(sample);
  };
  for (int i = 0; i < 150; ++i) second(std::nullopt);
  const Size size{900, 600};
  const auto tile = [&] { return View(Tile02SmoothArea(entry, store, {ChipPart::cpu, ChipPart::gpu})); };
  for (const std::optional<double> pin : {std::optional<double>(), std::optional(1.0)}) {
    SCOPED_TRACE(pin ? "a hover pinned on the newest second" : "no hover");
    EnvironmentValues env;
    env.set<HistoryRangeKey>(HistoryRange::day);
    env.set<ChartsLiveKey>(true);
    env.set<WallClockKey>(&wall);
    env.set<ChartHoverPinKey>(pin);
    ViewGraph graph(env);
    graph.update(tile());
    graph.layout(size);
    for (int i = 0; i < 3; ++i) {
      second(std::nullopt);
      EXPECT_EQ(graph.update(tile()), pin.has_value());
      graph.layout(size);
      ViewGraph fresh(env);
      fresh.update(tile());
      fresh.layout(size);
      EXPECT_TRUE(drawnPicture(graph, size) == drawnPicture(fresh, size)) << "second " << i;
    }
    second(0.9);
    EXPECT_TRUE(graph.update(tile())) << "a load that moves";
  }
}

// Over a day the power, network and memory tiles keep their wells while the readings they chart
// rest: the newest second's time moves, and the machine's, which the tiles show only in a hover
// readout on the newest point. A hover pinned there follows each second where it reads that
// second (the memory timeline's reads the running minute) and reads what a window drawing the
// tile anew reads. Each reading a tile charts makes it again, and the second after, at rest
// again, keeps it.
TEST(LiveHistoryTiles, ADayAtRestKeepsEachTileWhileAHoverOnItsNewestSecondFollows) {
  using Change = std::function<void(MetricsSnapshot&)>;
  constexpr std::uint64_t GiB = 1ull << 30;
  struct Tile {
    const char* name;
    DetailTileID id;
    std::vector<std::pair<const char*, Change>> charted;
    bool hoverReadsTheSecond = true;
    bool wellReadsTheClock = true;  // its body reads the wall clock, which tells when it is made
  };
  const std::vector<Tile> tiles{
      {"power", DetailTileID::chipPower,
       {{"the chip's draw", [](MetricsSnapshot& s) { s.power->packageWatts = s.power->packageWatts.value_or(0) + 20; }}},
       true,
       false},
      {"network", DetailTileID::network,
       {{"the download", [](MetricsSnapshot& s) { s.network->bytesInPerSecond += 9e6; }},
        {"the upload", [](MetricsSnapshot& s) { s.network->bytesOutPerSecond += 9e6; }}}},
      {"memory pressure", DetailTileID::memoryPressure,
       {{"the pressure", [](MetricsSnapshot& s) { s.memory->pressure = 0.85; }},
        {"the pressure level", [](MetricsSnapshot& s) { s.memory->pressureLevel = MemoryPressureLevel::critical; }}}},
      {"memory used", DetailTileID::memoryUsed,
       {{"the memory used", [](MetricsSnapshot& s) { s.memory->usedBytes += 3 * GiB; }},
        {"the pressure level", [](MetricsSnapshot& s) { s.memory->pressureLevel = MemoryPressureLevel::critical; }}},
       false,
       false}};
  const Size size{900, 600};
  for (const Tile& tile : tiles) {
    for (const std::optional<double> pin : {std::optional<double>(), std::optional(1.0)}) {
      SCOPED_TRACE(std::string(tile.name) + (pin ? ", a hover pinned on the newest second" : ", no hover"));
      RestingDay day;
      LayerEngine engine{day.clock};
      CountingWallClock wall(day.wall);
      EnvironmentValues env = liveTileEnvironment(day, engine, wall, HistoryRange::day, pin);
      env.set<DetailTilesScrollKey>(true);
      // As the window shows a tile: made from the selection's entry, set anew with each sample,
      // under the modifiers the window sets on it (the sample's beat moves with each sample).
      const auto selection = std::make_shared<DetailSelection>(MachineID::thisMac(), true, day.entry, day.store,
                                                               DetailChartSize::standard, DetailLayout::standard(),
                                                               HistoryRange::day);
      const auto view = [&] {
        selection->setEntry(day.entry);
        return View(LiveNearView{View(DetailTileShownContent{selection, tile.id})});
      };
      // Shown and laid out twice: the second takes in what its appearance set in motion.
      const auto show = [&](ViewGraph& g) {
        for (int i = 0; i < 2; ++i) {
          g.update(view());
          g.layout(size);
        }
      };
      ViewGraph graph(env);
      show(graph);
      const auto atRest = [&](const std::string& when) {
        day.second();
        wall.reads = 0;
        EXPECT_EQ(graph.update(view()), pin && tile.hoverReadsTheSecond) << when;
        if (tile.wellReadsTheClock && !pin) {
          EXPECT_EQ(wall.reads, 0) << when << ": the well made again";
        }
        graph.layout(size);
        ViewGraph fresh(env);
        show(fresh);
        EXPECT_TRUE(drawnPicture(graph, size) == drawnPicture(fresh, size)) << when;
      };
      atRest("a second at rest");
      atRest("another second at rest");
      for (const auto& [name, change] : tile.charted) {
        day.second(change);
        EXPECT_TRUE(graph.update(view())) << name;
        graph.layout(size);
        atRest(std::string("at rest after ") + name);
      }
    }
  }
}

// Over five minutes a load at rest, the same second after second (a GPU on a machine at rest),
// keeps its well while its flat line slides on: each sample makes only the slide and its dot
// again, from the instant it was heard, so that they move as they would in a well made anew. A
// hover pinned on the newest sample or an older one reads each second's time, as a window drawing
// the tile anew reads it. A load that moves makes its well again.
TEST(LiveHistoryTiles, FiveMinutesOfALoadAtRestKeepItsWellWhileItsSlideAndHoverFollow) {
  const Size size{900, 600};
  for (const std::optional<double> pin : {std::optional<double>(), std::optional(1.0), std::optional(0.5)}) {
    SCOPED_TRACE(pin ? "a hover pinned at " + std::to_string(*pin) : std::string("no hover"));
    RestingDay day(310);
    LayerEngine engine{day.clock};
    CountingWallClock wall(day.wall);
    const EnvironmentValues env = liveTileEnvironment(day, engine, wall, HistoryRange::fiveMinutes, pin);
    const auto tile = [&] { return View(Tile02SmoothArea(day.entry, day.store, {ChipPart::cpu, ChipPart::gpu})); };
    const auto show = [&](ViewGraph& g) {
      g.update(tile());
      g.layout(size);
    };
    ViewGraph graph(env);
    show(graph);
    // Each slide and dot took the newest sample's instant: its step lands where that sample's does.
    const auto expectEachFollows = [&] {
      const Instant lands = *day.entry.lastHeardAt + LiveSlideMotion::landDelay;
      int moving = 0;
      for (LayerHostView* host : liveLayerHosts(graph)) {
        std::optional<LiveSlideMotion::Schedule> schedule;
        if (const auto* slide = dynamic_cast<const LiveSlideView*>(host)) schedule = slide->schedule();
        else if (const auto* dot = dynamic_cast<const LiveNowDotView*>(host)) schedule = dot->schedule();
        else continue;
        ++moving;
        EXPECT_TRUE(schedule && schedule->lands == lands) << "a slide or dot left behind";
      }
      EXPECT_EQ(moving, 4) << "a slide and a dot for each part";
    };
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE("second " + std::to_string(i));
      day.second();
      wall.reads = 0;
      show(graph);
      if (!pin) {
        EXPECT_EQ(wall.reads, 0) << "a well made again";
      }
      expectEachFollows();
      ViewGraph fresh(env);
      show(fresh);
      EXPECT_TRUE(drawnPicture(graph, size) == drawnPicture(fresh, size));
    }
    SCOPED_TRACE("a load that moves");
    day.second([](MetricsSnapshot& s) {
      for (CoreStats& core : s.cpu->cores) core.load = 0.9;
    });
    wall.reads = 0;
    show(graph);
    EXPECT_GT(wall.reads, 0) << "its well made again";
    expectEachFollows();
  }
}

// A kept picture has the chart further right in it with every sample (a picture drawn whole at
// each sample has it one step in), and shows what one drawn whole shows.
TEST(LiveHistoryTiles, ChartsThatOnlySlideKeepTheirPictures) {
  struct Case {
    const char* tile;
    Make make;
    int slides, kept;
    Shape shape = nullptr;
    int worstLevels = 1;  // the largest difference from the picture drawn whole
    std::vector<double> scales = {1.0, 2.0, 1.5};
  };
  const Make coreTypeSplit = [](const MachineEntry& e, const std::shared_ptr<const HistoryStore>& h) {
    return View(Tile10CoreTypeSplit{e, h, LabelMode::both});
  };
  for (const Case& c : {Case{"load",
                             [](const MachineEntry& e, const std::shared_ptr<const HistoryStore>& h) {
                               return View(Tile02SmoothArea(e, h, {ChipPart::cpu}));
                             },
                             1, 1},
                        Case{"network",
                             [](const MachineEntry& e, const std::shared_ptr<const HistoryStore>& h) {
                               return View(Tile03MirroredNetwork(e, h));
                             },
                             1, 1},
                        // The temperature plate only: the clock plate's full speed line is dashed.
                        Case{"throttle",
                             [](const MachineEntry& e, const std::shared_ptr<const HistoryStore>& h) {
                               return View(Tile09ThrottleChart{Tile09ThrottlePart::gpu, e, h});
                             },
                             2, 1,
                             // A busy GPU slowed by heat for 7 seconds in 20: hatched bands grow
                             // at the newest sample and slide along.
                             [](MetricsSnapshot& s, int n) {
                               if (!s.gpu || n % 20 >= 7) return;
                               s.gpu->load = 0.9;
                               s.gpu->maxClockMHz = 1400;
                               s.gpu->clockMHz = 700;
                               s.thermalPressure = ThermalPressure::heavy;
                             },
                             // At one and a half, its hatch lies two levels off the one drawn whole.
                             1, {1.0, 2.0}},
                        // Qt rasterizes the hatch's stripes a few levels otherwise along their
                        // edges when only a few columns of them are drawn.
                        Case{"core type split", coreTypeSplit, 1, 1, nullptr, 3},
                        // Shares that never change: only the hatch, which moves with the seconds,
                        // tells how far the chart slid.
                        Case{"idle core type split", coreTypeSplit, 1, 1,
                             [](MetricsSnapshot& s, int) {
                               if (!s.cpu) return;
                               for (CoreStats& core : s.cpu->cores) core.load = 0.3;
                             },
                             3},
                        // A third kind of core: a second hatched band above the first.
                        Case{"core type split of three kinds", coreTypeSplit, 1, 1,
                             [](MetricsSnapshot& s, int) {
                               if (!s.cpu) return;
                               constexpr CoreType kinds[] = {CoreType::superCore, CoreType::performanceCore,
                                                             CoreType::efficiencyCore};
                               for (std::size_t i = 0; i < s.cpu->cores.size(); ++i) s.cpu->cores[i].type = kinds[i % 3];
                             },
                             3},
                        // Active stretches shaded behind the line: 2 W for 5 seconds in 12.
                        Case{"neural engine",
                             [](const MachineEntry& e, const std::shared_ptr<const HistoryStore>& h) {
                               return View(Tile19NeuralEngine{e, h});
                             },
                             1, 1,
                             [](MetricsSnapshot& s, int n) {
                               if (s.power) s.power->aneWatts = n % 12 < 5 ? 2.0 : 0.1 + 0.01 * (n % 7);
                             },
                             0},
                        Case{"swap",
                             [](const MachineEntry& e, const std::shared_ptr<const HistoryStore>& h) {
                               return View(Tile23Swap{e, h});
                             },
                             1, 1,
                             [](MetricsSnapshot& s, int n) {
                               s.swap = SwapStats{std::uint64_t(1 + n % 9) << 28, std::uint64_t(8) << 30};
                             },
                             0},
                        // One sparkline for the chip, its scale the typical peak.
                        Case{"power draw",
                             [](const MachineEntry& e, const std::shared_ptr<const HistoryStore>& h) {
                               return View(Tile15PowerDraw(e, h));
                             },
                             1, 1, nullptr, 0}}) {
    for (double scale : c.scales) {
      FakeWallClock wall(MockHistory::referenceDate() - std::chrono::minutes(6));
      FakeClock clock;
      LayerEngine engine{clock};
      EnvironmentValues env;
      env.displayScale = scale;
      env.timeZone = MockHistory::timeZone();
      env.set<WallClockKey>(&wall);
      env.set<LayerEngineKey>(&engine);
      env.set<ContinuousClockKey>(&clock);
      ViewGraph graph(env);
      const std::vector<const LiveSlideView*> slides = slidesFedSecondBySecond(c.make, c.shape, graph, clock, wall);
      EXPECT_EQ(int(slides.size()), c.slides) << c.tile << " at " << scale;
      int kept = 0;
      for (const LiveSlideView* slide : slides) {
        if (slide->drawnFrame(slide->newest()).origin.x <= 8 * slide->step()) continue;
        ++kept;
        const int error = keptPictureError(*slide);
        EXPECT_GE(error, 0) << c.tile << " at " << scale << ": both pictures, of one size";
        EXPECT_LE(error, c.worstLevels) << c.tile << " at " << scale;
      }
      EXPECT_EQ(kept, c.kept) << c.tile << " at " << scale;
    }
  }
}

// The core type split's kept picture, its newest columns drawn over it at each sample, shows
// after every sample what one drawn whole shows, also beside a second missing from the history
// (the bands' ends there fall anywhere in a column) and at the scales whose pixels split points.
TEST(LiveHistoryTiles, TheCoreTypeSplitKeptSampleBySampleShowsWhatOneDrawnWholeShows) {
  struct Case {
    double width;
    double scale;
    int missingEvery;
    int samples = 45;
  };
  for (const Case& c : {Case{900, 1, 17}, Case{900, 1.5, 17, 80}, Case{900, 2, 17}, Case{344, 1, 17},
                        Case{344, 1.5, 13}, Case{900, 1, 0, 30}, Case{344, 2, 0, 30}}) {
    FakeWallClock wall(MockHistory::referenceDate() - std::chrono::minutes(6));
    FakeClock clock;
    LayerEngine engine{clock};
    EnvironmentValues env;
    env.displayScale = c.scale;
    env.timeZone = MockHistory::timeZone();
    env.set<WallClockKey>(&wall);
    env.set<LayerEngineKey>(&engine);
    env.set<ContinuousClockKey>(&clock);
    ViewGraph graph(env);
    int sample = 0, worst = 0, worstAt = -1;
    const auto look = [&](ViewGraph& fed) {
      ++sample;
      const std::vector<const LiveSlideView*> slides = liveSlidesOf(fed);
      ASSERT_EQ(slides.size(), 1u);
      const int error = keptPictureError(*slides[0]);
      ASSERT_GE(error, 0) << "both pictures, of one size, after sample " << sample;
      if (error > worst) {
        worst = error;
        worstAt = sample;
      }
    };
    feedSecondBySecond([](const MachineEntry& e, const std::shared_ptr<const HistoryStore>& h) {
                         return View(Tile10CoreTypeSplit{e, h, LabelMode::both});
                       },
                       Feeding{.samples = c.samples, .size = {c.width, 400}, .missingEvery = c.missingEvery, .each = look},
                       graph, clock, wall);
    EXPECT_LE(worst, 3) << "width " << c.width << " at " << c.scale << ", a second missing every " << c.missingEvery
                        << ": after sample " << worstAt;
  }
}

}  // namespace
}  // namespace vorbel
