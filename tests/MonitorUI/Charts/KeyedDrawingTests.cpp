// Drawings that name what they draw from are built again with every sample, yet drawn again only
// when one of those inputs changes: equal inputs leave the kept picture (and the window) alone,
// and any input that changes draws the picture anew, as one drawn afresh shows it.
#include "MonitorUI/Charts/LiveLevel.h"
#include "MonitorUI/CoreTiles/Tile07Rings.h"
#include "MonitorUI/HistoryTiles/Tile09ThrottleChart.h"
#include "MonitorUI/HistoryTiles/Tile09ThrottleLabels.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/Theme.h"
#include "Platform/Base/FakeClock.h"
#include "Platform/ViewKit/Layers/LayerHost.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "Support/ChannelDifference.h"
#include "Support/ChartsOnFakeClock.h"
#include "Support/RepaintedAsWindow.h"
#include "ZidedezUzar/Board/MachineInfo.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vorbel {
namespace {

// One view of a table row, in a window of `size`.
struct KeyedShown {
  View view;
  Size size;
};

// What a drawing is built from in a row: the one shown first, one that differs only in what the
// drawing does not draw from, and one that differs in an input it draws from.
struct KeyedDrawingCase {
  const char* name;
  std::function<KeyedShown(int variant)> make;  // 0: first, 1: alike for the drawing, 2: changed
  // Whether a damaged area means the drawing was drawn again (it covers the drawing's place);
  // none where the drawing lies under a chart that is drawn again anyway.
  std::function<bool(const Rect&)> redraws;
};

void showKeyed(ViewGraph& graph, const KeyedShown& shown) {
  graph.update(shown.view);
  graph.layout(shown.size);
}

MachineEntry throttledMachine(double hotAt) {
  MachineEntry entry{MachineInfo::demo(), MachineStatus::live, MetricsSnapshot{}, Instant{}};
  entry.info.chip.gpuTempF.hotAt = hotAt;
  entry.snapshot.edit().gpu = GPUStats{.load = 0.3, .clockMHz = 900, .maxClockMHz = 1400};
  return entry;
}

// Rings around a label that only a screen reader reads.
RingsModel ringsOf(double fraction, std::optional<double> heat, const char* label) {
  RingsModel model;
  model.name = "Studio";
  model.rings = {RingsModel::Ring{fraction, heat}, RingsModel::Ring{0.5, 0.2}, RingsModel::Ring{0.25, std::nullopt}};
  model.temperature = StatText::missing();
  model.accessibilityLabel = label;
  return model;
}

std::vector<LiveLevelMark> levelMarks(Color color) {
  return {LiveLevelMark{.id = "a", .frame = Rect{{4, 4}, {40, 12}}, .radius = 3, .color = color},
          LiveLevelMark{.id = "b", .frame = Rect{{4, 20}, {60, 12}}, .radius = 3, .color = Color::white()}};
}

std::vector<KeyedDrawingCase> keyedDrawingCases() {
  namespace R = Theme::Rings;
  const Size ringBox{R::boxSize, R::boxSize};
  const auto coversRings = [](const Rect& d) { return d.width() >= R::boxSize && d.height() >= R::boxSize; };
  const auto ring = [ringBox](double fraction, std::optional<double> heat, const char* label) {
    return KeyedShown{View(Tile07Rings{ringsOf(fraction, heat, label)}), ringBox};
  };
  return {
      {"a ring's fill",
       [ring](int v) { return ring(v == 2 ? 0.8 : 0.4, 0.3, v == 0 ? "first" : "second"); }, coversRings},
      {"a ring's colour",
       [ring](int v) { return ring(0.4, v == 2 ? 0.9 : 0.3, v == 0 ? "first" : "second"); }, coversRings},
      // The plates' backgrounds and the hot line lie under the plates' lines, which a sample
      // draws again: a new hot temperature moves the line, a new width draws the plates wide.
      {"the throttle chart's hot line",
       [](int v) {
         const MachineEntry machine = throttledMachine(v == 2 ? 150 : 200);
         return KeyedShown{View(Tile09ThrottleChart{Tile09ThrottlePart::gpu, machine, nullptr}), {900, 400}};
       },
       nullptr},
      {"the throttle chart's plates",
       [](int v) {
         return KeyedShown{View(Tile09ThrottleChart{Tile09ThrottlePart::gpu, throttledMachine(200), nullptr}),
                           {v == 2 ? 700.0 : 900.0, 400}};
       },
       nullptr},
      // The legend's dashed line: a new text moves nothing before it, a new colour draws it.
      {"a threshold legend's line",
       [](int v) {
         const Color color = v == 2 ? Color::white() : Theme::colors(ColorScheme::dark).hot;
         return KeyedShown{View(Tile09ThresholdLegend{v == 0 ? "Hot at 95" : "Hot at 96", color}), {200, 20}};
       },
       [](const Rect& d) { return d.minX() <= 0 && d.maxX() >= 16; }},
      // Still marks: a pace they do not move at leaves them, a recoloured mark draws.
      {"a still level's marks",
       [](int v) {
         return KeyedShown{View(LiveLevel{levelMarks(v == 2 ? Color::white() : Theme::colors(ColorScheme::dark).calm),
                                          false, v == 0 ? LiveLevelPace::snappy : LiveLevelPace::flowing}),
                           {80, 40}};
       },
       [](const Rect& d) { return d.width() >= 60 && d.height() >= 28; }},
  };
}

TEST(KeyedDrawings, EqualInputsLeaveTheDrawingAsDrawn) {
  for (const KeyedDrawingCase& c : keyedDrawingCases()) {
    if (!c.redraws) continue;
    testing::ChartsOnFakeClock window(false);
    ViewGraph graph(window.env);
    graph.setKeepsPictures(true);
    const KeyedShown first = c.make(0);
    showKeyed(graph, first);
    testing::drawnWhole(graph, first.size);
    showKeyed(graph, first);  // what a first drawing leaves to damage is taken here
    graph.takeDamagedAreas();
    showKeyed(graph, c.make(1));
    for (const Rect& d : graph.takeDamagedAreas()) {
      EXPECT_FALSE(c.redraws(d)) << c.name << ": drawn again over " << d.minX() << "," << d.minY() << " " << d.width()
                                 << "x" << d.height();
    }
  }
}

TEST(KeyedDrawings, AChangedInputDrawsThemAsAFreshWindowWould) {
  for (const KeyedDrawingCase& c : keyedDrawingCases()) {
    for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
      testing::ChartsOnFakeClock window(false);
      window.env.colorScheme = scheme;
      ViewGraph graph(window.env);
      graph.setKeepsPictures(true);
      const KeyedShown first = c.make(0), changed = c.make(2);
      showKeyed(graph, first);
      testing::drawnWhole(graph, first.size);
      showKeyed(graph, changed);
      ViewGraph fresh(window.env);
      fresh.setKeepsPictures(true);
      showKeyed(fresh, changed);
      EXPECT_EQ(testing::largestChannelDifference(testing::drawnWhole(graph, changed.size), testing::drawnWhole(fresh, changed.size)), 0)
          << c.name << (scheme == ColorScheme::dark ? ", dark" : ", light");
    }
  }
}

}  // namespace
}  // namespace vorbel
