// Pictures for people: a chart tile with header, grid, time labels, a layer series, its now dot
// and a pinned hover readout, a card sparkline, and live pieces caught mid-motion: a rolling
// figure, a gliding bar. Kept as test artifacts.
#include "MonitorUI/Charts/ChartGrid.h"
#include "MonitorUI/Charts/ChartHeader.h"
#include "MonitorUI/Charts/ChartHover.h"
#include "MonitorUI/Charts/ChartTimeLabels.h"
#include "MonitorUI/Charts/LiveBar.h"
#include "MonitorUI/Charts/LiveSegmentBar.h"
#include "MonitorUI/Charts/NowDot.h"
#include "MonitorUI/Charts/NumberRollView.h"
#include "MonitorUI/Charts/Sparkline.h"
#include "MonitorUI/Charts/SparklineLayer.h"
#include "MonitorUI/Theme/HeatRamp.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/Base/FakeClock.h"
#include "Platform/ViewKit/Canvas.h"
#include "Platform/ViewKit/Rendering.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "ZidedezUzar/Board/HeatBand.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

namespace vorbel {
namespace {

using namespace std::chrono_literals;

// Five minutes of a load that climbs, falls and has a gap where the machine slept.
std::vector<std::optional<double>> loadSeries() {
  std::vector<std::optional<double>> values;
  for (int i = 0; i < 62; ++i) {
    // The gap is stored as empty entries rather than left out, so the vector keeps 62 entries and
    // later samples keep their index, which the hover readout turns into a time.
    if (i >= 30 && i < 34) {
      values.push_back(std::nullopt);
    } else {
      // The two amplitudes add up to 0.45, so a value stays between 0 and 0.9 and fits under the
      // scale's top of 1. For example, i = 11 gives about 0.90.
      values.push_back(0.45 + 0.35 * std::sin(i / 7.0) + 0.1 * std::sin(i * 1.3));
    }
  }
  return values;
}

// The grid lines, the now dot and the hover readout all read this one layer, so they agree with
// the drawn curve. It lives at namespace scope, which lets the lambdas below use it without
// capturing it.
const SparklineLayer kLayer{.values = loadSeries(),
                            .scale = {.top = 1, .bottomInset = 6, .verticalInsets = 20},
                            .lineWidth = 2.5,
                            .baseline = SparklineLayer::Baseline{.inset = 6, .color = Color::white().withOpacity(0.08)},
                            .usesHeatGradient = true};

View chartTile(const Theme::Colors& colors) {
  const ChartTimeLabels labels(5, ChartTimeLabelStyle::everyMinute());
  const int labelCount = labels.count();
  // Only the count is captured, by value, so the drawing closure does not depend on the local
  // labels object.
  View grid = Canvas([labelCount](GraphicsContext& cx, Size size) {
    ChartGrid::drawTimeLines(labelCount, cx, size);
    for (const auto& [value, label] : {std::pair{0.25, "25%"}, {0.5, "50%"}, {0.75, "75%"}}) {
      // The height comes from the layer's own y(), not from a second formula, so a change to the
      // scale or its insets moves the lines together with the curve.
      ChartGrid::drawValueLine(kLayer.y(value, size), std::string(label), false, cx, size.width);
    }
  });
  View dot = GeometryReader([](const GeometryProxy& proxy) {
    const auto points = kLayer.points(proxy.size);
    // Dereferencing needs a newest sample that is present. The gap covers indices 30 to 33 only,
    // so index 61 holds a value, about 0.61; a series ending in a gap would make this undefined
    // behaviour.
    const Point newest = *points.back();
    const Color color = heatRamp(heatOfLoad(*kLayer.values.back()));
    // The reader places its content at the top left: move the dot's centre onto the point.
    return View(NowDot{.color = color, .haloRadius = 9}).offset(newest.x - 9, newest.y - 9);
  });
  const ChartHover hover{ChartHoverAxis::live(static_cast<int>(kLayer.values.size())), 0, [](int i) {
                           const auto v = kLayer.values[static_cast<std::size_t>(i)];
                           // Samples in the gap give an empty readout. The type is spelled out
                           // because both returns of the lambda must deduce the same optional
                           // type.
                           if (!v) return std::optional<ChartHoverReadout>();
                           // Times count from a fixed base, one second per index, so the readout
                           // does not depend on when the test runs.
                           const WallTime at{std::chrono::milliseconds(1709668807000LL + i * 1000LL)};
                           // The conversion to int cuts off the fraction: a load of 0.609 reads
                           // 60%, not 61%.
                           return std::optional(ChartHoverReadout(ChartHoverReadout::Moment::second(at),
                                                                  {{"CPU", std::to_string(int(*v * 100)) + "%"}}));
                         }};
  View plot = ZStack({grid, View(kLayer), dot, View(hover)}).frame(FixedFrame{.height = 180});
  return VStack(HorizontalAlignment::leading, 10,
                {View(ChartHeader{"CPU load", "cpu", "5 min", LabelMode::both}), plot, View(labels)})
      .padding(20)
      .frame(FixedFrame{.width = 560})
      .background(RoundedRectangle(12).fill(colors.chartWell));
}

ValueTextLabel figure(std::string number) {
  return {.content = ValueTextContent::from(StatText{std::move(number), "%"}), .numberSize = 40,
          .numberWeight = FontWeight::semibold, .unitSize = 18, .unitWeight = FontWeight::medium,
          .color = Color::white(), .unitColor = Color::white().withOpacity(0.6), .unitGap = 2,
          .missingColor = Color::gray(0.35)};
}

// Both sheets build their row here with the same structure and differ only in number and fill, so
// the second update changes values in existing pieces, and those are what moves.
View liveRow(const std::string& number, double fill, const Theme::Colors& colors) {
  ValueTextLabel label = figure(number);
  label.numberRolls = true;
  View rolling = View(label);
  // One fill drives both bars. The segments add up to 0.45 at fill 0.3 and to 0.7 at fill 0.8, so
  // the total stays below 1 in both sheets.
  View bars = VStack(HorizontalAlignment::leading, 12,
                     ViewList{View(LiveBar{.fill = fill, .color = heatRamp(heatOfLoad(fill)), .track = colors.trackApp, .radius = 4,
                                   .moves = true})
                          .frame(FixedFrame{.width = 220, .height = 8}),
                      View(LiveSegmentBar{.segments = {{fill / 2, Theme::appSegment(250)}, {0.3, Theme::appSegment(40)}},
                                          .gap = 2, .track = colors.trackApp, .barHeight = 14, .radius = 4,
                                          .tick = LiveSegmentBar::Tick{0.8, Color::white(), {4, 18}}, .moves = true})
                          .frame(FixedFrame{.width = 220}),
                      View(Sparkline(loadSeries(), 30, Color::white(), 1.5, false)).frame(FixedFrame{120, 32})});
  return HStack(VerticalAlignment::center, 40, {rolling, bars}).padding(20);
}

// The path is built from the test program's directory, so the picture lands there whatever the
// working directory is. An existing artifacts directory is no error for mkpath, so the test can be
// repeated.
std::string artifactPath(const std::string& name) {
  QDir dir(QCoreApplication::applicationDirPath());
  dir.mkpath("artifacts");
  return dir.filePath(QString::fromStdString("artifacts/" + name)).toStdString();
}

TEST(ChartPictures, ATileAndLivePiecesMidMotion) {
  FakeClock clock;
  LayerEngine engine(clock);
  EnvironmentValues env;
  env.colorScheme = ColorScheme::dark;
  env.locale = "en_US";
  env.timeZone = "America/New_York";
  env.displayScale = 2;
  // The environment holds plain pointers to the engine and the clock. Both are declared before the
  // graph and so are destroyed after it.
  env.set<LayerEngineKey>(&engine);
  env.set<ContinuousClockKey>(&clock);
  env.set<ChartHoverPinKey>(0.62);
  const Theme::Colors& colors = Theme::colors(env);
  const auto sheet = [&](const std::string& number, double fill) {
    return VStack(HorizontalAlignment::leading, 0, {chartTile(colors), liveRow(number, fill, colors)})
        .padding(16)
        .background(colors.dropdownBg);
  };
  ViewGraph graph(env);
  // The first update and layout give the roll and the glide a state to start from. Without them
  // the second sheet would be the first content, with no older value to move away from.
  graph.update(sheet("41", 0.3));
  const Size size = graph.idealSize();
  graph.layout(size);
  // Going from 41 to 42 changes only the last digit, while the bar goes from 0.3 to 0.8. The size
  // measured for the first sheet is used again, so the image dimensions fit both.
  graph.update(sheet("42", 0.8));
  graph.layout(size);
  clock.advance(150ms);  // a third of the way through the roll and the glide

  NumberRollView* roll = nullptr;
  // Once a roll is found the conditional keeps it, so the first match wins; dynamic_cast yields
  // null for hosts of other types.
  for (LayerHostView* host : liveLayerHosts(graph)) roll = roll ? roll : dynamic_cast<NumberRollView*>(host);
  ASSERT_NE(roll, nullptr);
  // This assertion also guards the access to column 1 below, since a failed ASSERT leaves the
  // test.
  ASSERT_EQ(roll->columns().size(), 2u);
  // The presentation state is read because it holds the values in flight. The strict bounds below
  // fail both when the motion has not begun and when it has already ended.
  const LayerState entering = roll->columns()[1]->presentation();
  EXPECT_GT(entering.transform.translationY, 0);
  EXPECT_LT(entering.transform.translationY, roll->size().height);
  EXPECT_GT(entering.opacity, 0);
  EXPECT_LT(entering.opacity, 1);

  // Two pixels per point match the display scale of 2 set above and the painter's scale below.
  // Rounding up keeps a fractional edge: 100.3 points need 201 pixels.
  QImage image(int(std::ceil(size.width * 2)), int(std::ceil(size.height * 2)), QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels, so it must be cleared before drawing.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.scale(2, 2);
  graph.draw(painter);
  painter.end();
  // An empty result means the file was written; a value makes the test fail.
  ASSERT_FALSE(writePng(image, artifactPath("monitorui-charts-sheet.png")).has_value());
}

}  // namespace
}  // namespace vorbel
