// The core tiles as views: sizes at many core counts, what a screen reader finds, and pictures
// of every tile in the dark and the light scheme at 8 and 64 cores.
#include "MonitorUI/Cards/ExpandedSections.h"
#include "MonitorUI/Charts/LiveSlide.h"
#include "MonitorUI/CoreTiles/CoreTileFixtures.h"
#include "MonitorUI/CoreTiles/Tile06CoreMosaic.h"
#include "MonitorUI/CoreTiles/Tile07Rings.h"
#include "MonitorUI/CoreTiles/Tile10CoreTypeSplit.h"
#include "MonitorUI/CoreTiles/Tile11CoreTimeline.h"
#include "MonitorUI/CoreTiles/Tile12PerCoreBars.h"
#include "MonitorUI/CoreTiles/Tile13PerCoreLines.h"
#include "MonitorUI/CoreTiles/Tile14TopApps.h"
#include "MonitorUI/EntryChanges.h"
#include "MonitorUI/PictureSheet.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/Theme.h"
#include "Platform/Base/FakeClock.h"
#include "Platform/ViewKit/Layers/FrameDriver.h"
#include "Platform/ViewKit/Layers/LayerHost.h"
#include "Platform/ViewKit/Rendering.h"
#include "Platform/ViewKit/ScrollView.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "Support/ChannelDifference.h"
#include "Support/ChartsOnFakeClock.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace vorbel {
namespace {

using namespace test_support;

// The width a card section gives its tiles in the dropdown.
constexpr double kSectionWidth = 344;

Size sizeAt(const View& view, double width) {
  EnvironmentValues env;
  ViewGraph graph(env);
  graph.update(view);
  return graph.sizeThatFits(ProposedSize{width, std::nullopt});
}

AccessibilityNode treeOf(const View& view, Size size) {
  RenderOptions options;
  options.size = size;
  return accessibilityTree(view, options);
}

bool hasLabel(const AccessibilityNode& tree, const std::string& label) {
  for (const AccessibilityNode* leaf : tree.leaves()) {
    if (leaf->label == label) return true;
  }
  return false;
}

std::vector<View> cardTiles(const CoreMachine& m) {
  return {Tile06CoreMosaic{m.entry, LabelMode::both}, Tile10CoreTypeSplit{m.entry, m.history, LabelMode::both},
          Tile12PerCoreBars{m.entry, m.history, LabelMode::both}, Tile14TopApps{m.entry, nullptr, LabelMode::both}};
}

// A timeline of cores half loaded for 300 seconds, made when first read; `made` counts how often.
std::shared_ptr<const Tile11ModelOnDemand> halfLoadedTimeline(std::vector<Tile11CoreGroup> groups, int* made = nullptr) {
  return std::make_shared<const Tile11ModelOnDemand>([groups = std::move(groups), made] {
    if (made) ++*made;
    return Tile11CoreTimelineModel::make(groups, [] { return 2; }, [](std::int64_t) { return CoreSeconds(300, 0.5); });
  });
}

TEST(CoreTileViews, CardTilesFitTheSectionAtEveryCoreCount) {
  for (const auto& [performance, efficiency] : std::vector<std::pair<int, int>>{{2, 0}, {4, 4}, {48, 16}, {192, 0}}) {
    const CoreMachine m = coreMachine(performance, efficiency, 3);
    for (const View& tile : cardTiles(m)) {
      const Size size = sizeAt(tile, kSectionWidth);
      // Within the rounding noise the layout's own fitting allows.
      EXPECT_LE(size.width, kSectionWidth + 1e-9) << performance + efficiency << " cores";
      EXPECT_GT(size.height, 100) << performance + efficiency << " cores";
    }
  }
}

// The timeline's heatmap makes its model (300 seconds a core) only for a picture: a sliding plot
// scrolled out of sight makes none however many samples pass, and makes the newest once when
// drawn.
TEST(CoreTileViews, TimelineMakesItsModelOnlyWhenItsPlotIsDrawn) {
  using namespace std::chrono_literals;
  testing::ChartsOnFakeClock live(true);
  FakeClock& clock = live.clock;
  const EnvironmentValues& env = live.env;
  ViewGraph graph(env);
  const std::vector<Tile11CoreGroup> groups{{CoreType::general, {0, 1, 2, 3}}};
  auto scrolled = std::make_shared<ScrollPosition>();
  int made = 0;
  const auto show = [&] {
    const MachineEntry entry{.status = MachineStatus::live, .lastHeardAt = clock.now()};
    const auto model = halfLoadedTimeline(groups, &made);
    View heatmap = View(Tile11Heatmap{Tile11CoreTimelineModel::shape(groups), model, LiveChartMachine::of(entry)}).frame(FixedFrame{.width = 440});
    graph.update(ScrollView(VStack(0, {View(Color::clear()).frame(FixedFrame{.height = 200}), heatmap}), {.position = scrolled}));
    graph.layout({480, 100});
  };
  show();
  QImage window(480, 100, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&window);
  graph.draw(painter);
  const int outOfSight = made;
  for (int second = 0; second < 3; ++second) {
    clock.advance(1s);
    show();
    graph.draw(painter);
  }
  EXPECT_EQ(made, outOfSight);

  scrolled->scrollTo(150);
  graph.layout({480, 100});
  graph.draw(painter);
  graph.draw(painter);
  EXPECT_EQ(made, outOfSight + 1);
}

// The timeline's heatmap and the per-core lines hold of the machine only what they show: a new
// reading of something else (memory) leaves them, and so the window, as they are, while a newer
// sample or a machine no longer live changes them.
TEST(CoreTileViews, ChartsChangeOnlyWithWhatTheyShow) {
  using namespace std::chrono_literals;
  testing::ChartsOnFakeClock live(true);
  FakeClock& clock = live.clock;
  const EnvironmentValues& env = live.env;
  const CoreMachine m = coreMachine(4, 0, 60);
  const std::vector<Tile11CoreGroup> groups{{CoreType::general, {0, 1}}};
  const auto model = halfLoadedTimeline(groups);
  const std::vector<std::pair<const char*, std::function<View(const std::optional<MachineEntry>&)>>> charts{
      {"heatmap",
       [&](const std::optional<MachineEntry>& e) {
         return View(Tile11Heatmap{Tile11CoreTimelineModel::shape(groups), model, LiveChartMachine::of(e)});
       }},
      {"per-core lines", [&](const std::optional<MachineEntry>& e) { return View(Tile13PerCoreLines{e, m.history}); }}};
  struct Case {
    const char* name;
    std::function<void(std::optional<MachineEntry>&)> change;
    bool changes;
  };
  const std::vector<Case> cases{
      {"memory read anew", [](auto& e) { e->snapshot.edit().memory = MemoryStats{.totalBytes = 8, .usedBytes = 4}; }, false},
      {"a newer sample", [](auto& e) { e->lastHeardAt = *e->lastHeardAt + 1s; }, true},
      {"no longer live", [](auto& e) { e->status = MachineStatus::offline; }, true},
      {"no machine", [](auto& e) { e.reset(); }, true}};
  for (const auto& [chart, view] : charts) {
    for (const Case& c : cases) {
      std::optional<MachineEntry> entry = m.entry;
      entry->lastHeardAt = clock.now();
      ViewGraph graph(env);
      graph.update(View(view(entry)).frame(FixedFrame{.width = 600}));
      graph.layout({600, 400});
      c.change(entry);
      EXPECT_EQ(graph.update(View(view(entry)).frame(FixedFrame{.width = 600})), c.changes) << chart << ": " << c.name;
    }
  }
}

// Each sample builds the core type split again, yet its plate and its legend's swatches draw
// from their colours alone: a reading they do not show (a core's load, which only the legend's
// figures tell) leaves them as drawn, and the window repaints neither; a change of scheme draws
// them in its colours, as the tile drawn afresh in it.
TEST(CoreTileViews, TheSplitsPlateAndSwatchesDrawAgainOnlyWithTheirColours) {
  namespace T = Theme::Tile10;
  testing::ChartsOnFakeClock live(true);
  const CoreMachine m = coreMachine(4, 4);
  MachineEntry entry = m.entry;
  entry.lastHeardAt = live.clock.now();
  const Size size{kSectionWidth, 300};
  const auto tile = [&] {
    return View(Tile10CoreTypeSplit{entry, m.history, LabelMode::both}).frame(FixedFrame{.width = size.width});
  };
  const auto drawn = [&](ViewGraph& graph) {
    QImage window(int(size.width), int(size.height), QImage::Format_ARGB32_Premultiplied);
    window.fill(Qt::transparent);
    QPainter painter(&window);
    graph.draw(painter);
    return window;
  };
  ViewGraph graph(live.env);
  graph.setKeepsPictures(true);
  const auto show = [&](ViewGraph& g) {
    g.update(tile());
    g.layout(size);
  };
  show(graph);
  drawn(graph);
  show(graph);  // the same again: what a first drawing leaves to damage is taken below
  graph.takeDamagedAreas();
  entry.snapshot.edit().cpu->cores.back().load += 0.25;
  show(graph);
  for (const Rect& d : graph.takeDamagedAreas()) {
    EXPECT_LT(d.height(), T::chartHeight) << "the plate drawn again";
    EXPECT_FALSE(d.size == (Size{T::legendSwatch, T::legendSwatch})) << "a swatch drawn again";
  }
  drawn(graph);

  EnvironmentValues light = live.env;
  light.colorScheme = ColorScheme::light;
  graph.setEnvironment(light);
  show(graph);
  ViewGraph fresh(light);
  fresh.setKeepsPictures(true);
  show(fresh);
  EXPECT_EQ(testing::largestChannelDifference(drawn(graph), drawn(fresh)), 0);
}

// The detail window builds the timeline tile again with every sample and compares it with the
// one before: readings it does not show (the process lists, memory) leave it equal, while its
// cores, its machine or a newer sample make it differ.
TEST(CoreTileViews, TheTimelineTileDiffersOnlyWithWhatItShows) {
  using namespace std::chrono_literals;
  const CoreMachine m = coreMachine(4, 0, 3);
  const std::vector<test_support::EntryChange> changes{
      {"another app on top", [](auto& e) { e->snapshot.edit().processes = ProcessStats{.topByCPU = {ProcessUsage{.pid = 7, .name = "b"}}}; }, false},
      {"memory read anew", [](auto& e) { e->snapshot.edit().memory = MemoryStats{.totalBytes = 8, .usedBytes = 4}; }, false},
      {"a core's load", [](auto& e) { e->snapshot.edit().cpu->cores.back().load += 0.25; }, true},
      {"a core fewer", [](auto& e) { e->snapshot.edit().cpu->cores.pop_back(); }, true},
      {"a newer sample", [](auto& e) { e->lastHeardAt = *e->lastHeardAt + 1s; }, true},
      {"no longer live", [](auto& e) { e->status = MachineStatus::offline; }, true},
      {"another machine", [](auto& e) { e->info.id = MachineID{"elsewhere"}; }, true},
      {"no machine", [](auto& e) { e.reset(); }, true}};
  ASSERT_TRUE(m.entry.snapshot && m.entry.snapshot->cpu && !m.entry.snapshot->cpu->cores.empty());
  test_support::expectDiffersOnlyWithWhatItShows(m.entry, changes,
                                                 [&](const auto& entry) { return Tile11CoreTimeline{entry, m.history}; });
}

// The per-core lines read every core's load from the history: of the newest snapshot they show
// only which cores there are, so a load read anew leaves the tile as it is.
TEST(CoreTileViews, ThePerCoreLinesTileDiffersOnlyWithWhatItShows) {
  using namespace std::chrono_literals;
  const CoreMachine m = coreMachine(4, 0, 3);
  const std::vector<test_support::EntryChange> changes{
      {"another app on top", [](auto& e) { e->snapshot.edit().processes = ProcessStats{.topByCPU = {ProcessUsage{.pid = 7, .name = "b"}}}; }, false},
      {"memory read anew", [](auto& e) { e->snapshot.edit().memory = MemoryStats{.totalBytes = 8, .usedBytes = 4}; }, false},
      {"a core's load", [](auto& e) { e->snapshot.edit().cpu->cores.back().load += 0.25; }, false},
      {"a core fewer", [](auto& e) { e->snapshot.edit().cpu->cores.pop_back(); }, true},
      {"a core of another type", [](auto& e) { e->snapshot.edit().cpu->cores.back().type = CoreType::efficiencyCore; }, true},
      {"a newer sample", [](auto& e) { e->lastHeardAt = *e->lastHeardAt + 1s; }, true},
      {"no longer live", [](auto& e) { e->status = MachineStatus::offline; }, true},
      {"another machine", [](auto& e) { e->info.id = MachineID{"elsewhere"}; }, true},
      {"no machine", [](auto& e) { e.reset(); }, true}};
  ASSERT_TRUE(m.entry.snapshot && m.entry.snapshot->cpu && !m.entry.snapshot->cpu->cores.empty());
  ASSERT_NE(m.entry.snapshot->cpu->cores.back().type, CoreType::efficiencyCore);
  test_support::expectDiffersOnlyWithWhatItShows(m.entry, changes,
                                                 [&](const auto& entry) { return Tile13PerCoreLines{entry, m.history}; });
}

// A sample that comes changes the bands only in the columns their kept picture draws again: at
// the newest end `reachSteps` steps and `reach` back, at the oldest as far on. Drawn whole a step
// further along, as the picture then holds it, the chart shows the same everywhere between, but
// for the hatch's stripes, which its phase places a few levels otherwise along their edges.
TEST(CoreTileViews, ASampleChangesTheBandsOnlyWhereTheirKeptPictureDrawsAgain) {
  constexpr int n = 120;
  const Size plot{240, 120};
  const double step = plot.width / (n - 2);
  const auto modelAt = [&](int second) {
    ShareSeries fast, slow;
    for (int s = second - n + 1; s <= second; ++s) {
      const bool missing = s % 17 == 3;
      fast.push_back(missing ? std::nullopt : std::optional(0.15 + 0.12 * std::sin(s * 0.45)));
      slow.push_back(missing ? std::nullopt : std::optional(0.2 + 0.15 * std::sin(s * 0.8 + 1)));
    }
    const Tile10CoreTypeSplitModel::Kinds kinds{CoreType::performanceCore, CoreType::efficiencyCore, std::nullopt};
    return Tile10CoreTypeSplitModel::make(fast, slow, {}, {}, kinds, true);
  };
  for (double scale : {1.0, 2.0, 1.5}) {
    // The bands at `second` drawn whole with their plot `lead` into the picture.
    const auto drawn = [&](int second, double lead) {
      QImage image(int(std::ceil((lead + plot.width + step) * scale)), int(plot.height * scale),
                   QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.scale(scale, scale);
      GraphicsContext g(painter, EnvironmentValues{});
      Tile10CoreTypeSplit::drawBands(g, modelAt(second), {lead, 0}, plot, second);
      painter.end();
      return image;
    };
    int worst = 0;
    for (int second = 300; second < 340; ++second) {
      const double lead = 4 * step + (second - 300) * step;
      const QImage before = drawn(second, lead), after = drawn(second + 1, lead + step);
      const LiveSlideStrip strip = Tile10CoreTypeSplit::keptStrip(modelAt(second + 1), second + 1);
      ASSERT_TRUE(strip.newestDrawnAlike);
      const double reach = strip.reachSteps * step + strip.reach;
      const double goneRight = lead - step + reach, newLeft = lead + step + plot.width - reach;
      const int from = int(std::ceil(goneRight * scale)), to = int(std::floor(newLeft * scale));
      const QRect between(from, 0, to - from, before.height());
      worst = std::max(worst, testing::largestChannelDifference(before.copy(between), after.copy(between)));
    }
    EXPECT_LE(worst, 3) << "at " << scale;
  }
}

// Where no share of slow cores lies between the lines (none at all, or none known beside a known
// share of fast cores), no hatch shows, also not in the column the chart's newest end splits, in
// the fast area below both lines: the bands drawn with the hatch's stripes elsewhere are the same.
TEST(CoreTileViews, NoHatchShowsWhereNoSlowShareLiesBetweenTheLines) {
  constexpr int n = 120;
  const Size plot{240.37, 120};
  ShareSeries fast, slow;
  for (int s = 0; s < n; ++s) {
    fast.push_back(0.3 + 0.1 * std::sin(s * 0.45));
    slow.push_back(s >= 40 && s < 50 ? std::nullopt : std::optional(0.0));
  }
  const Tile10CoreTypeSplitModel::Kinds kinds{CoreType::performanceCore, CoreType::efficiencyCore, std::nullopt};
  const Tile10CoreTypeSplitModel model = Tile10CoreTypeSplitModel::make(fast, slow, {}, {}, kinds, true);
  for (double scale : {1.0, 1.5, 2.0}) {
    const auto drawn = [&](double newestSecond) {
      QImage image(int(std::ceil((plot.width + 8) * scale)), int(plot.height * scale), QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.scale(scale, scale);
      GraphicsContext g(painter, EnvironmentValues{});
      Tile10CoreTypeSplit::drawBands(g, model, {3.3, 0}, plot, newestSecond);
      painter.end();
      return image;
    };
    EXPECT_EQ(testing::largestChannelDifference(drawn(300), drawn(303)), 0) << "at " << scale;
  }
}

TEST(CoreTileViews, DetailTilesLayOutEveryCore) {
  for (int count : {2, 8, 64, 192}) {
    const CoreMachine m = coreMachine(count, 0, 3);
    const double lines = sizeAt(Tile13PerCoreLines{m.entry, m.history}, 600).height;
    const double rows = (count + 5) / 6;
    EXPECT_GE(lines, rows * 54) << count;
    const double timeline = sizeAt(Tile11CoreTimeline{m.entry, m.history}, 600).height;
    EXPECT_GE(timeline, count * 7 - 1) << count;
  }
}

TEST(CoreTileViews, SpokenSummaries) {
  const MachineEntry entry =
      liveWithCores(joined(cores(CoreType::performanceCore, 0, {0.42, 0.17}), cores(CoreType::efficiencyCore, 2, {0.03, 0.05})));
  const AccessibilityNode mosaic = treeOf(Tile06CoreMosaic{entry, LabelMode::both}, {344, 300});
  EXPECT_TRUE(hasLabel(mosaic, "Performance cores: 42, 17 percent. Efficiency cores: 3, 5 percent"));
  EXPECT_TRUE(hasLabel(mosaic, "Average load 17%"));
  const AccessibilityNode bars = treeOf(Tile12PerCoreBars{entry, nullptr, LabelMode::both}, {344, 300});
  EXPECT_TRUE(hasLabel(bars, "Efficiency cores: 3, 5 percent"));
  EXPECT_TRUE(hasLabel(bars, "Peak, last minute"));
  const AccessibilityNode waiting = treeOf(Tile12PerCoreBars{entryOf(MachineStatus::waiting, std::nullopt), nullptr, LabelMode::both}, {344, 300});
  EXPECT_TRUE(hasLabel(waiting, "No core data"));
  const AccessibilityNode split = treeOf(Tile10CoreTypeSplit{liveWithCores(cores(CoreType::general, 0, {0.5})), nullptr, LabelMode::both}, {344, 300});
  EXPECT_TRUE(hasLabel(split, "Core type split: All cores are one kind"));
  const AccessibilityNode timeline = treeOf(Tile11CoreTimeline{std::nullopt, nullptr}, {600, 300});
  EXPECT_TRUE(hasLabel(timeline, "Taller, warmer cells are busier. From 5 min ago to now"));
}

TEST(CoreTileViews, TheCPUSectionPlacesTheCoreTiles) {
  const CoreMachine m = coreMachine(4, 4, 3);
  const AccessibilityNode tree = treeOf(CPUSection{m.entry, m.history, nullptr, LabelMode::both}, {344, 1400});
  EXPECT_TRUE(hasLabel(tree, "Peak, last minute"));
  EXPECT_TRUE(hasLabel(tree, "Core type split, last 5 minutes"));
  EXPECT_TRUE(hasLabel(tree, "Compiler, 4 processes, 380 percent"));
  // One kind of core: no split by kind, and no tile saying there is none.
  const CoreMachine oneKind = coreMachine(4, 0, 3);
  const std::vector<SectionTile> tiles = CPUSection{oneKind.entry, oneKind.history, nullptr, LabelMode::both}.tiles(true);
  EXPECT_TRUE(std::none_of(tiles.begin(), tiles.end(), [](const SectionTile& t) { return t.kind == SectionTileKind::coreTypeSplit; }));
  EXPECT_EQ(tiles.size(), 3u);
}

const AccessibilityNode* leafStartingWith(const AccessibilityNode& tree, const std::string& prefix) {
  for (const AccessibilityNode* leaf : tree.leaves()) {
    if (leaf->label.starts_with(prefix)) return leaf;
  }
  return nullptr;
}

// The mosaic's header at the card's width: however long the chip's name, the average load keeps
// the width it takes when nothing presses on it, and stays inside the tile.
TEST(CoreTileViews, MosaicHeaderCutsTheChipLineBeforeTheAverage) {
  const double padding = Theme::Spacing::chartWellPadding;
  for (const char* chip : {"AMD EPYC", "AMD Ryzen 3 3200U", "12th Gen Intel(R) Core(TM) i7-1260P"}) {
    for (const double load : {0.88, 0.3}) {
      const MachineEntry entry = liveWithCores(cores(CoreType::general, 0, {load, load, load, load}),
                                               chipWith(std::nullopt, std::nullopt, 2, chip));
      const View tile = Tile06CoreMosaic{entry, LabelMode::both};
      const AccessibilityNode roomy = treeOf(tile, {2000, 400});
      const AccessibilityNode card = treeOf(tile, {kSectionWidth, 400});
      const AccessibilityNode* whole = leafStartingWith(roomy, "Average load");
      const AccessibilityNode* shown = leafStartingWith(card, "Average load");
      ASSERT_TRUE(whole && shown) << chip;
      EXPECT_EQ(shown->frame.size.width, whole->frame.size.width) << chip << " at " << load;
      EXPECT_LE(shown->frame.maxX(), kSectionWidth - padding) << chip << " at " << load;
    }
  }
}

// The per-core lines as the detail window shows them: live, with rolling numbers, in a scrolling
// column, which proposes no height. The grid takes the height its rows need inside the tile,
// and every cell draws its background and its chart there.
TEST(CoreTileViews, PerCoreLinesDrawEveryCellInAScrollingColumn) {
  using Lines = Tile13PerCoreLinesModel;
  constexpr double width = 600;
  for (const auto& [performance, efficiency] : std::vector<std::pair<int, int>>{{4, 4}, {12, 0}}) {
    const CoreMachine m = coreMachine(performance, efficiency);
    const std::string at = std::to_string(performance + efficiency) + " cores";
    const Lines layout(Tile11CoreGroup::groups(m.entry.snapshot->cpu->cores));
    const View tile = View(Tile13PerCoreLines{m.entry, m.history}).background(Color::black());
    const Rect tileFrame{{0, 0}, sizeAt(tile, width)};
    const View column = ScrollView(LazyVStack(HorizontalAlignment::leading, 0, {tile}))
                            .environment<NumbersRollKey>(true)
                            .colorScheme(ColorScheme::dark);
    RenderOptions options;
    options.size = Size{width, 800};
    const AccessibilityNode tree = accessibilityTree(column, options);
    const AccessibilityNode* grid = leafStartingWith(tree, "Load per core, last minute");
    ASSERT_NE(grid, nullptr) << at;
    EXPECT_GE(grid->frame.size.height, layout.height) << at;
    EXPECT_GE(grid->frame.size.width, Lines::gridWidth) << at;
    const QImage image = renderImage(column, options);
    const auto pixel = [&](double x, double y) { return image.pixel(int(x * options.scale), int(y * options.scale)); };
    const double stretch = grid->frame.size.width / Lines::gridWidth;
    for (const Lines::Placed& p : layout.placed) {
      const Rect cell{{grid->frame.minX() + stretch * p.origin.x, grid->frame.minY() + p.origin.y},
                      {stretch * Lines::cellWidth, Lines::cellHeight}};
      if (tileFrame.unionWith(cell) != tileFrame) {
        ADD_FAILURE() << at << ", cell " << p.cell.number << " outside the tile";
        continue;
      }
      const QRgb inside = pixel(cell.minX() + 3, cell.midY());
      EXPECT_NE(inside, pixel(cell.minX() - 3, cell.midY())) << at << ", no background in cell " << p.cell.number;
      bool charted = false;
      for (double y = cell.minY() + 22; y < cell.minY() + 22 + Lines::chartHeight - 2 && !charted; ++y) {
        for (double x = cell.minX() + stretch * 6; x < cell.minX() + stretch * (6 + Lines::chartWidth) && !charted; ++x)
          charted = pixel(x, y) != inside;
      }
      EXPECT_TRUE(charted) << at << ", no chart in cell " << p.cell.number;
    }
  }
}

View sheetOf(const CoreMachine& m, ColorScheme scheme) {
  ViewList card;
  for (const View& tile : cardTiles(m)) card.push_back(tile);
  const RingsModel rings = RingsModel::make(MachineCardModel::build(m.entry, {}, {}, heardAt(1), LastSeenFormat{}));
  card.push_back(View(Tile07Rings{rings}));
  ViewList detail{View(Tile11CoreTimeline{m.entry, m.history}), View(Tile13PerCoreLines{m.entry, m.history})};
  (void)scheme;
  return HStack(VerticalAlignment::top, 16,
                {VStack(HorizontalAlignment::leading, 12, std::move(card)).frame(FixedFrame{.width = kSectionWidth}),
                 VStack(HorizontalAlignment::leading, 12, std::move(detail)).frame(FixedFrame{.width = 600})})
      .environment<ChartsLiveKey>(true);
}

TEST(CoreTilePictures, EightAndSixtyFourCores) {
  for (const auto& [performance, efficiency, file] :
       std::vector<std::tuple<int, int, std::string>>{{4, 4, "monitorui-core-tiles-8.png"}, {64, 0, "monitorui-core-tiles-64.png"}}) {
    const CoreMachine m = coreMachine(performance, efficiency);
    const QImage image = writePicture(schemesSideBySide([&](ColorScheme s) { return sheetOf(m, s); }), file);
    ASSERT_FALSE(image.isNull()) << file;
  }
}

}  // namespace
}  // namespace vorbel
