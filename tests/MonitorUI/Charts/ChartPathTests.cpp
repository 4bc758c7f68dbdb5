// Series geometry: spreading values, runs at gaps, the smooth line and the area, the columns a
// change of points redraws, sparkline averaging and outline, and the one-pass layer's geometry.
#include "MonitorUI/Charts/ChartChange.h"
#include "MonitorUI/Charts/ChartPath.h"
#include "MonitorUI/Charts/Sparkline.h"
#include "MonitorUI/Charts/SparklineLayer.h"
#include "MonitorUI/Charts/SparklineShape.h"

#include "Platform/ViewKit/Canvas.h"

#include "Support/ChannelDifference.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>

#include <cmath>
#include <limits>

namespace vorbel {
namespace {

using Values = std::vector<std::optional<double>>;
using Verb = Path::Verb;
constexpr auto kNone = std::nullopt;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

double identity(double v) { return v; }

using testing::largestChannelDifference;

std::vector<Verb> verbs(const Path& path) {
  std::vector<Verb> out;
  for (const auto& e : path.elements()) out.push_back(e.verb);
  return out;
}

TEST(ChartPath, SpreadsValuesEvenlyWithTheSingleValueAtTheRightEdge) {
  struct Case {
    Values values;
    ChartPoints expected;
  };
  const Case cases[] = {
      {{}, {}},
      {{kNone}, {kNone}},
      {{0.5}, {Point{100, 0.5}}},
      {{1, kNone, 3}, {Point{0, 1}, kNone, Point{100, 3}}},
      {{0, 1, 2, 3, 4}, {Point{0, 0}, Point{25, 1}, Point{50, 2}, Point{75, 3}, Point{100, 4}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChartPath::points(c.values, 100, identity), c.expected) << c.values.size();
  }
  int calls = 0;
  ChartPath::points({1, kNone, 2}, 10, [&](double v) { return ++calls, v; });
  EXPECT_EQ(calls, 2);  // once per present value
}

TEST(ChartPath, RunsBreakAtMissingPoints) {
  const Point p{0, 1}, q{3, 4}, r{4, 5};
  EXPECT_EQ(ChartPath::runs({p, kNone, kNone, q, r}), (std::vector<std::vector<Point>>{{p}, {q, r}}));
  EXPECT_TRUE(ChartPath::runs({kNone, kNone}).empty());
  EXPECT_EQ(ChartPath::runs({kNone, p}), (std::vector<std::vector<Point>>{{p}}));
}

TEST(ChartPath, LinePassesThroughEveryPointAsCatmullRom) {
  // One point: a zero-length segment a round cap shows as a dot.
  const Path dot = ChartPath::line({Point{5, 6}});
  ASSERT_EQ(verbs(dot), (std::vector<Verb>{Verb::move, Verb::line}));
  EXPECT_EQ(dot.elements()[1].points[0], (Point{5, 6}));

  // Two points: one cubic with its control points at 1/6 and 5/6 of the straight segment.
  const Path two = ChartPath::line({Point{0, 0}, Point{60, 30}});
  ASSERT_EQ(verbs(two), (std::vector<Verb>{Verb::move, Verb::cubic}));
  EXPECT_EQ(two.elements()[1].points[0], (Point{10, 5}));
  EXPECT_EQ(two.elements()[1].points[1], (Point{50, 25}));
  EXPECT_EQ(two.elements()[1].points[2], (Point{60, 30}));

  // Inner points take their neighbours into the control points; a gap starts a new subpath.
  const Path gapped = ChartPath::line({Point{0, 0}, Point{6, 6}, Point{12, 0}, kNone, Point{20, 1}});
  ASSERT_EQ(verbs(gapped), (std::vector<Verb>{Verb::move, Verb::cubic, Verb::cubic, Verb::move, Verb::line}));
  EXPECT_EQ(gapped.elements()[1].points[0], (Point{1, 1}));  // p0 + (p1 - p0) / 6
  EXPECT_EQ(gapped.elements()[1].points[1], (Point{4, 6}));  // p1 - (p2 - p0) / 6
  EXPECT_EQ(gapped.elements()[2].points[0], (Point{8, 6}));
}

TEST(ChartPath, AreaClosesEachRunDownToTheFloorAndSkipsLonePoints) {
  EXPECT_TRUE(ChartPath::area({Point{1, 1}, kNone, Point{3, 3}}, 50).isEmpty());
  const Path area = ChartPath::area({Point{0, 10}, Point{40, 20}, kNone, Point{60, 5}}, 50);
  ASSERT_EQ(verbs(area), (std::vector<Verb>{Verb::move, Verb::cubic, Verb::line, Verb::line, Verb::close}));
  EXPECT_EQ(area.elements()[2].points[0], (Point{40, 50}));
  EXPECT_EQ(area.elements()[3].points[0], (Point{0, 50}));
}

// A repaint of a few columns of a long chart draws from the points near them, not the whole
// series; the one kept beyond each side only bends the curve beside it.
TEST(ChartPath, AroundColumnsKeepsTheirPointsAndOneMoreBeyondEachSide) {
  ChartPoints points;
  for (int i = 0; i <= 100; ++i) points.push_back(i == 50 ? std::nullopt : std::optional(Point{10.0 * i, double(i % 7)}));
  // The indices of the points kept, known by their x, and whether the ends only bend.
  struct Kept {
    std::vector<int> indices;
    bool bendsFirst = false, bendsLast = false;
    bool operator==(const Kept&) const = default;
  };
  const auto kept = [&](std::optional<Rect> drawn) {
    const ChartCut cut = ChartPath::around(points, drawn, 2);
    Kept out{{}, cut.bendsFirst, cut.bendsLast};
    for (const std::optional<Point>& p : cut.points)
      if (p) out.indices.push_back(int(std::lround(p->x / 10)));
    return out;
  };
  const auto span = [](int from, int to, int without = -1) {
    std::vector<int> out;
    for (int i = from; i <= to; ++i)
      if (i != without) out.push_back(i);
    return out;
  };
  struct Case {
    const char* name;
    std::optional<Rect> drawn;
    Kept expected;
  };
  const Case cases[] = {
      {"the newest columns", Rect{{975, 0}, {25, 40}}, {span(96, 100), true, false}},
      {"between two points", Rect{{203, 0}, {4, 40}}, {span(19, 22), true, true}},
      {"over a gap", Rect{{495, 0}, {10, 40}}, {span(48, 52, 50), true, true}},
      {"the oldest columns", Rect{{-5, 0}, {10, 40}}, {span(0, 2), false, true}},
      {"the whole drawing", std::nullopt, {span(0, 100, 50), false, false}},
  };
  for (const Case& c : cases) {
    const Kept k = kept(c.drawn);
    EXPECT_EQ(k.indices, c.expected.indices) << c.name;
    EXPECT_EQ(std::pair(k.bendsFirst, k.bendsLast), std::pair(c.expected.bendsFirst, c.expected.bendsLast)) << c.name;
  }
}

// A cut's end point that only bends the curve beside it is not drawn to: the line and the area
// start and end at the points beside them, a run left with one point draws nothing unless that
// point stands alone, and the curves bend through the points as in the whole line.
TEST(ChartPath, ACutsBendingEndsAreNotDrawnTo) {
  const ChartPoints points{Point{0, 5}, Point{10, 7}, Point{20, 3}, Point{30, 8}, kNone,
                           Point{50, 1}, Point{60, 4}, Point{70, 6}};
  const ChartCut both{points, true, true};
  const Path whole = ChartPath::line(points), line = ChartPath::line(both);
  ASSERT_EQ(verbs(line), (std::vector<Verb>{Verb::move, Verb::cubic, Verb::cubic, Verb::move, Verb::cubic}));
  EXPECT_EQ(line.elements()[0].points[0], (Point{10, 7}));
  EXPECT_EQ(line.elements()[1].points[0], whole.elements()[2].points[0]) << "bent through the first point";
  EXPECT_EQ(line.elements()[4].points[2], (Point{60, 4})) << "the last run ends at its second last point";
  EXPECT_EQ(line.elements()[4].points[1], whole.elements()[5].points[1]) << "bent through the last point";
  const Path area = ChartPath::area(both, 10);
  ASSERT_EQ(verbs(area), (std::vector<Verb>{Verb::move, Verb::cubic, Verb::cubic, Verb::line, Verb::line, Verb::close,
                                            Verb::move, Verb::cubic, Verb::line, Verb::line, Verb::close}));
  EXPECT_EQ(area.elements()[3].points[0], (Point{30, 10}));
  EXPECT_EQ(area.elements()[4].points[0], (Point{10, 10}));
  EXPECT_EQ(area.elements()[8].points[0], (Point{60, 10}));
  // The end of a longer run left with one point draws nothing; a lone point draws its dot.
  const ChartPoints ends{Point{0, 5}, Point{10, 7}, kNone, Point{30, 2}};
  EXPECT_EQ(verbs(ChartPath::line(ChartCut{ends, true, false})), (std::vector<Verb>{Verb::move, Verb::line}));
  EXPECT_TRUE(ChartPath::line(ChartCut{{Point{0, 5}, Point{10, 7}}, true, true}).isEmpty());
  EXPECT_TRUE(ChartPath::area(ChartCut{ends, true, false}, 10).isEmpty());
}

// What a repaint of some columns (whole pixels, as windows and pictures repaint) draws from their
// points alone is what the whole chart shows there.
TEST(ChartPath, ColumnsDrawnAroundThemLookAsInTheWholeChart) {
  ChartPoints points;
  for (int i = 0; i <= 1440; ++i)
    points.push_back(i % 97 == 40 ? std::nullopt : std::optional(Point{0.5 * i, 60 - 50 * std::abs(std::sin(i * 0.37))}));
  const StrokeStyle style{.lineWidth = 2, .lineCap = LineCap::round, .lineJoin = LineJoin::round};
  const auto draw = [&](QImage& image, double scale, std::optional<QRectF> columns) {
    QPainter painter(&image);
    painter.scale(scale, scale);
    if (columns) painter.setClipRect(*columns);
    GraphicsContext g(painter, EnvironmentValues{});
    const ChartCut near = ChartPath::around(points, g.drawnBounds(), style.lineWidth + 1);
    g.fill(ChartPath::area(near, 64), Shading(Color::sRGB(0.2, 0.6, 0.9).withOpacity(0.4)));
    g.stroke(ChartPath::line(near), Shading(Color::sRGB(0.9, 0.8, 0.2)), style);
  };
  for (double scale : {1.0, 2.0})
    for (const QRectF columns : {QRectF(700, 0, 20, 64), QRectF(5, 0, 14, 64), QRectF(19, 0, 3, 64)}) {
      SCOPED_TRACE(::testing::Message() << scale << " " << columns.x());
      QImage whole(int(720 * scale), int(64 * scale), QImage::Format_ARGB32_Premultiplied);
      QImage part = whole;
      whole.fill(Qt::transparent);
      part.fill(Qt::transparent);
      draw(whole, scale, std::nullopt);
      draw(part, scale, columns);
      const QRect pixels = QRectF(columns.x() * scale, 0, columns.width() * scale, 64 * scale).toAlignedRect();
      EXPECT_LE(largestChannelDifference(whole.copy(pixels), part.copy(pixels)), 1);
    }
}

// What a chart over a few columns draws: a line, the area under it, or a band between two
// areas, clipped between them as the core type split's hatch is.
enum class CutChart { line, area, band };

// Every few columns of a chart, drawn from the points `around` them, show pixel for pixel what
// the whole series drawn there shows: the curves cut short bend through the same neighbours, and
// their cut ends (a line's cap, an area's closing edges) lie out of reach of the columns. At short
// steps a line's reach spans a step or so, at long ones a part of a step; the series has lone
// gaps, a missing pair and a lone value between gaps, and lies a fraction of a pixel off the grid.
TEST(ChartPath, ColumnsDrawnFromTheCutSeriesShowWhatTheWholeSeriesShows) {
  constexpr double h = 60, lineWidth = 2, shift = 23.0769;
  const auto missing = [](int i) { return i % 13 == 5 || i % 29 == 7 || i % 29 == 9 || i % 29 == 10; };
  const auto series = [&](double step, double share) {
    ChartPoints points;
    for (int i = 0; step * i <= 200; ++i) {
      const double v = 0.5 + 0.45 * std::sin(i * 0.7);
      points.push_back(missing(i) ? std::nullopt : std::optional(Point{step * i, (1 - share * v) * h}));
    }
    return points;
  };
  const StrokeStyle style{.lineWidth = lineWidth, .lineCap = LineCap::round, .lineJoin = LineJoin::round};
  // The chart drawn into `columns` (whole device pixels) from its points cut to them, or whole.
  const auto draw = [&](CutChart chart, double step, double scale, QRect columns, bool cut) {
    QImage image(int(std::ceil((200 + 2 * shift) * scale)), int(h * scale), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    painter.setClipRect(QRectF(QPointF(columns.topLeft()) / scale, QSizeF(columns.size()) / scale));
    GraphicsContext g(painter, EnvironmentValues{});
    g.translateBy(shift, 0);
    const auto near = [&](const ChartPoints& points) {
      return cut ? ChartPath::around(points, g.drawnBounds(), ChartPath::lineReach(lineWidth)) : ChartCut{points};
    };
    const ChartCut upper = near(series(step, 1));
    if (chart == CutChart::line) g.stroke(ChartPath::line(upper), Color::sRGB(0.9, 0.8, 0.2), style);
    if (chart == CutChart::area) g.fill(ChartPath::area(upper, h), Color::sRGB(0.2, 0.6, 0.9, 0.4));
    if (chart == CutChart::band) {
      g.drawLayer([&](GraphicsContext& band) {
        const Rect bounds{{-shift - h, -h}, {200 + shift + 2 * h, 3 * h}};
        band.clip(ChartPath::area(upper, h));
        Path outside(bounds);
        outside.addPath(ChartPath::area(near(series(step, 0.6)), h));
        band.clip(outside, FillRule::evenOdd);
        band.fill(Path(bounds), Color::sRGB(0.9, 0.4, 0.2, 0.6));
      });
    }
    painter.end();
    return image;
  };
  struct Case {
    const char* name;
    CutChart chart;
    double step;
  };
  const Case cases[] = {{"line", CutChart::line, 200.0 / 78}, {"area", CutChart::area, 200.0 / 78},
                        {"band", CutChart::band, 200.0 / 78}, {"line at long steps", CutChart::line, 200.0 / 22},
                        {"area at long steps", CutChart::area, 200.0 / 22}, {"band at long steps", CutChart::band, 200.0 / 22}};
  for (const Case& c : cases)
    for (double scale : {1.0, 2.0, 1.5}) {
      int differing = 0, first = -1;
      const int right = int((200 + shift) * scale);
      for (int width : {3, 11})
        for (int x = 0; x + width <= right; x += 3) {
          const QRect columns(x, 0, width, int(h * scale));
          if (draw(c.chart, c.step, scale, columns, true) == draw(c.chart, c.step, scale, columns, false)) continue;
          ++differing;
          if (first < 0) first = x;
        }
      EXPECT_EQ(differing, 0) << c.name << " at " << scale << ", first from pixel " << first;
    }
}

// Points 10 apart from x = 0, one per height (none where a sample is missing).
ChartPoints tenApart(std::initializer_list<std::optional<double>> ys) {
  ChartPoints out;
  double x = 0;
  for (const auto& y : ys) {
    out.push_back(y ? std::optional(Point{x, *y}) : std::nullopt);
    x += 10;
  }
  return out;
}

// A chart's points before and now, and the part that must be drawn again.
struct ChangeCase {
  const char* name;
  ChartPoints before, now;
  std::optional<Rect> expected;
};

// A chart redraws from two points before the first point that moved to two points after the
// last (its smooth line bends through them), `reach` wider, over its whole height.
TEST(ChartChange, ColumnsSpanTheMovedPointsAndTheirNeighbours) {
  const ChangeCase cases[] = {
      {"nothing moved", tenApart({1, 2, 3, 4, 5, 6}), tenApart({1, 2, 3, 4, 5, 6}), Rect{}},
      {"the newest point", tenApart({1, 2, 3, 4, 5, 6}), tenApart({1, 2, 3, 4, 5, 9}), Rect{{30 - 2, -2}, {100 - 30 + 4, 40 + 4}}},
      {"a middle point", tenApart({1, 2, 3, 4, 5, 6, 7, 8}), tenApart({1, 2, 3, 0, 5, 6, 7, 8}), Rect{{10 - 2, -2}, {40 + 4, 40 + 4}}},
      {"the oldest point", tenApart({1, 2, 3, 4, 5, 6}), tenApart({0, 2, 3, 4, 5, 6}), Rect{{-2, -2}, {20 + 4, 40 + 4}}},
      {"a gap before it", tenApart({1, 2, kNone, kNone, 5, 6}), tenApart({1, 2, kNone, kNone, 5, 9}), Rect{{10 - 2, -2}, {90 + 4, 40 + 4}}},
      {"a point gone", tenApart({1, 2, 3, 4, 5, 6}), tenApart({1, 2, 3, 4, 5, kNone}), Rect{{30 - 2, -2}, {100 - 30 + 4, 40 + 4}}},
      {"one more point", tenApart({1, 2, 3}), tenApart({1, 2, 3, 4}), std::nullopt},
  };
  for (const ChangeCase& c : cases) EXPECT_EQ(ChartChange::columns(c.before, c.now, 100, 40, 2), c.expected) << c.name;
  // Two lines of one chart: the union, or all of it when either is.
  const Rect left{{0, 0}, {10, 40}}, right{{80, 0}, {20, 40}};
  EXPECT_EQ(ChartChange::together(left, right), (Rect{{0, 0}, {100, 40}}));
  EXPECT_EQ(ChartChange::together(Rect{}, right), right);
  EXPECT_EQ(ChartChange::together(left, std::nullopt), std::nullopt);
}

// Of those columns, a line and the area under it differ only in the rows the curves through the
// moved points and their neighbours took, `reach` above and below; near a gap, all of them.
TEST(ChartChange, RowsOfAnAreaSpanTheCurvesThroughTheMovedPoints) {
  const ChangeCase cases[] = {
      {"nothing moved", tenApart({20, 21, 22, 23, 24, 25}), tenApart({20, 21, 22, 23, 24, 25}), Rect{}},
      {"the newest point up", tenApart({20, 21, 22, 23, 24, 25}), tenApart({20, 21, 22, 23, 24, 19}),
       Rect{{30 - 2, 19 - 1 - 2}, {100 - 30 + 4, 6 + 2 + 4}}},
      {"the newest point down", tenApart({20, 20, 20, 20, 20, 20}), tenApart({20, 20, 20, 20, 20, 32}),
       Rect{{30 - 2, 20 - 2 - 2}, {100 - 30 + 4, 12 + 4 + 4}}},
      {"to the plot's edge", tenApart({1, 1, 1, 1, 1, 1}), tenApart({1, 1, 1, 1, 1, 37}), Rect{{30 - 2, -2}, {100 - 30 + 4, 44}}},
      {"a gap near it", tenApart({20, 21, kNone, 23, 24, 25}), tenApart({20, 21, kNone, 23, 24, 19}),
       Rect{{30 - 2, -2}, {100 - 30 + 4, 40 + 4}}},
      {"one more point", tenApart({20, 21, 22}), tenApart({20, 21, 22, 23}), std::nullopt},
  };
  for (const ChangeCase& c : cases) EXPECT_EQ(ChartChange::rowsOfArea(c.before, c.now, 100, 40, 2), c.expected) << c.name;
}

// A chart whose newest point moved, redrawn only where its area changed over its former
// picture, shows what it shows drawn whole.
TEST(ChartChange, AnAreaRedrawnInItsChangedRowsLooksAsDrawnWhole) {
  const auto series = [](double newest) {
    ChartPoints points;
    for (int i = 0; i < 1440; ++i) points.push_back(Point{0.5 * i, 60 - 40 * std::abs(std::sin(i * 0.37))});
    points.push_back(Point{720, newest});
    return points;
  };
  const StrokeStyle style{.lineWidth = 2.5, .lineCap = LineCap::round, .lineJoin = LineJoin::round};
  const auto draw = [&](QImage& image, double scale, const ChartPoints& points, std::optional<QRectF> part) {
    QPainter painter(&image);
    painter.scale(scale, scale);
    if (part) {
      painter.setClipRect(*part);
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      painter.fillRect(*part, Qt::transparent);
      painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    GraphicsContext g(painter, EnvironmentValues{});
    const ChartCut near = ChartPath::around(points, g.drawnBounds(), style.lineWidth + 1);
    g.fill(ChartPath::area(near, 64),
           Shading::linearGradient(Gradient::evenly({Color::sRGB(0.2, 0.6, 0.9), Color::sRGB(0.9, 0.3, 0.2)}), {0, 64}, {0, 0}));
    g.stroke(ChartPath::line(near), Shading(Color::sRGB(0.9, 0.8, 0.2)), style);
  };
  for (double scale : {1.0, 2.0})
    for (const auto& [was, is] : {std::pair(30.0, 28.0), std::pair(30.0, 45.0), std::pair(50.0, 12.0)}) {
      SCOPED_TRACE(::testing::Message() << scale << " " << was << " to " << is);
      const std::optional<Rect> part = ChartChange::rowsOfArea(series(was), series(is), 720, 64, 4);
      ASSERT_TRUE(part);
      ASSERT_LT(part->height(), 64);
      QImage whole(int(724 * scale), int(64 * scale), QImage::Format_ARGB32_Premultiplied);
      QImage redrawn = whole;
      whole.fill(Qt::transparent);
      redrawn.fill(Qt::transparent);
      draw(whole, scale, series(is), std::nullopt);
      draw(redrawn, scale, series(was), std::nullopt);
      // On whole device pixels, as windows and pictures repaint.
      const QRect pixels = QRectF(part->minX() * scale, part->minY() * scale, part->width() * scale, part->height() * scale)
                               .toAlignedRect();
      draw(redrawn, scale, series(is), QRectF(QPointF(pixels.topLeft()) / scale, QSizeF(pixels.size()) / scale));
      EXPECT_LE(largestChannelDifference(whole, redrawn), 1);
    }
}

TEST(Sparkline, ResamplingAveragesIntegerBuckets) {
  Values hundredTwenty;
  for (int i = 0; i < 120; ++i) hundredTwenty.push_back(i);
  const Values halved = Sparkline::resampled(hundredTwenty, 60);
  ASSERT_EQ(halved.size(), 60u);
  EXPECT_EQ(halved[0], 0.5);
  EXPECT_EQ(halved[59], 118.5);

  // Seven values in three buckets: 0..<2, 2..<4, 4..<7; non-finite values are left out.
  EXPECT_EQ(Sparkline::resampled({1, 3, 5, kNone, 2, 4, 6}, 3), (Values{2, 5, 4}));
  EXPECT_EQ(Sparkline::resampled({kNone, kInf, 1, kNaN, 2, 2}, 3), (Values{kNone, 1, 2}));

  const Values few{1, kNone, 3};
  for (int count : {0, -4, 3, 10}) EXPECT_EQ(Sparkline::resampled(few, count), few) << count;
  EXPECT_EQ(Sparkline(few, 2, Color::white(), 1.5, false).points, (Values{1, 3}));
}

TEST(Sparkline, ShapePlacesValuesBetweenItsInsetsAndDropsShortRuns) {
  const Rect rect{{10, 20}, {100, 43}};  // h - 1 = 42 for value 0, h - 3 = 40 of travel
  EXPECT_TRUE(SparklineShape{.points = {0.5}}.path(rect).isEmpty());
  EXPECT_TRUE((SparklineShape{.points = {0.5, kNone, 0.2, kNaN}}.path(rect).isEmpty()));

  // Flat: one line 1 point above the bottom, even with no values.
  const Path flat = SparklineShape{.flat = true}.path(rect);
  ASSERT_EQ(verbs(flat), (std::vector<Verb>{Verb::move, Verb::line}));
  EXPECT_EQ(flat.elements()[0].points[0], (Point{10, 62}));
  EXPECT_EQ(flat.elements()[1].points[0], (Point{110, 62}));

  // Above 1 is drawn as 1 (two points below the top), below 0 as 0.
  const Path line = SparklineShape{.points = {1.7, -0.2, 0.5}}.path(rect);
  ASSERT_EQ(verbs(line), (std::vector<Verb>{Verb::move, Verb::line, Verb::line}));
  EXPECT_EQ(line.elements()[0].points[0], (Point{10, 22}));
  EXPECT_EQ(line.elements()[1].points[0], (Point{60, 62}));
  EXPECT_EQ(line.elements()[2].points[0], (Point{110, 42}));

  // Closed: from the bottom edge, through the run, back down to the bottom edge.
  const Path closed = SparklineShape{.points = {0, 1}, .closed = true}.path(rect);
  ASSERT_EQ(verbs(closed), (std::vector<Verb>{Verb::move, Verb::line, Verb::line, Verb::line, Verb::close}));
  EXPECT_EQ(closed.elements()[0].points[0], (Point{10, 63}));
  EXPECT_EQ(closed.elements()[3].points[0], (Point{110, 63}));
}

TEST(SparklineLayer, LaysOutTheSeriesAtRestWithTheOldestOffThePlot) {
  const Size canvas{110, 60};
  SparklineLayer layer{.values = {1, 2, 3}, .scale = {.top = 4, .bottomInset = 6, .verticalInsets = 20},
                       .leading = 10};
  const ChartPoints points = layer.points(canvas);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0]->x, -100);
  EXPECT_EQ(points[1]->x, 0);
  EXPECT_EQ(points[2]->x, 100);
  EXPECT_EQ(layer.y(0, canvas), 54);   // the zero line
  EXPECT_EQ(layer.y(4, canvas), 14);   // verticalInsets - bottomInset below the top
  EXPECT_EQ(layer.y(9, canvas), 14);   // clamped to the top
  EXPECT_EQ(layer.y(2, canvas), 34);

  layer.scale.top = 0;  // every value on the zero line
  EXPECT_EQ(layer.y(3, canvas), 54);

  EXPECT_EQ(SparklineLayer{.values = {5}}.points({50, 10})[0]->x, 50);
  EXPECT_EQ((SparklineLayer{.values = {5}, .leading = 80}.plotWidth({50, 10})), 0);
}

TEST(SparklineLayer, SpansCoverPresentRunsOnly) {
  SparklineLayer layer{.values = {1, 2, kNone, 4, 5}};
  const Size canvas{30, 40};  // step 10: values at x -10, 0, (gap), 20, 30
  const auto rects = [&](std::vector<std::pair<int, int>> runs) {
    layer.spans = SparklineLayer::Spans{.runs = std::move(runs)};
    return layer.spanRects(canvas);
  };
  EXPECT_EQ(rects({{1, 3}}), (std::vector<Rect>{{{0, 0}, {20, 40}}}));
  EXPECT_EQ(rects({{3, 4}}), (std::vector<Rect>{{{20, 0}, {10, 40}}}));  // reaches the right edge
  EXPECT_TRUE(rects({{3, 5}}).empty());  // last index past the values
  EXPECT_TRUE(rects({{1, 1}}).empty());  // no width
  EXPECT_TRUE(rects({{1, 2}}).empty());  // an end on a missing value
}

TEST(SparklineLayer, EqualityComparesMissingValuesOnlyWithMissing) {
  const SparklineLayer a{.values = {1, kNone}};
  EXPECT_EQ(a, (SparklineLayer{.values = {1, kNone}}));
  EXPECT_NE(a, (SparklineLayer{.values = {1, 0}}));
  EXPECT_NE(a, (SparklineLayer{.values = {1, kNone}, .leading = 1}));
}

// Between points landing on a long range's axis, only the newest point moves: a sparkline
// redraws the columns around it, and all of itself when anything but its values changed.
TEST(SparklineLayer, ChangesOnlyAroundMovedPointsWhenNothingElseChanged) {
  const Size canvas{110, 20};
  const SparklineLayer before{.values = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, .scale = {.top = 20}, .lineWidth = 2, .leading = 10};
  SparklineLayer newest = before;
  newest.values.back() = 15;
  SparklineLayer rescaled = newest;
  rescaled.scale.top = 30;
  SparklineLayer banded = newest;
  banded.spans = SparklineLayer::Spans{.runs = {{0, 3}}};
  struct Case {
    const char* name;
    SparklineLayer now;
    std::optional<Rect> expected;
  };
  // Points every 10 points, the newest at the plot's right edge 100 points after the leading
  // margin: from two points before the moved one to the edge, and the line's reach.
  const Case cases[] = {
      {"nothing", before, Rect{}},
      {"the newest point", newest, Rect{{10 + 80 - 3, -3}, {20 + 6, 20 + 6}}},
      {"the scale", rescaled, std::nullopt},
      {"the spans", banded, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(c.now.changeFrom(before, canvas), c.expected) << c.name;
}

// A kept picture is drawn from its strip: layers whose strips agree, the later slid some steps,
// must draw alike where both lie, and spans drawn otherwise must not agree.
TEST(SparklineLayer, KeptStripsAgreeExactlyWhenTheSpansDrawAlike) {
  // Whether `later`'s strip is `earlier`'s moved `steps` left, with the same look.
  const auto slid = [](const SparklineLayer& earlier, const SparklineLayer& later, int steps) {
    const LiveSlideStrip a = earlier.keptStrip(), b = later.keptStrip();
    if (a.look != b.look || a.series.size() != b.series.size()) return false;
    for (std::size_t k = 0; k < a.series.size(); ++k)
      if (!std::equal(a.series[k].begin() + steps, a.series[k].end(), b.series[k].begin())) return false;
    return true;
  };
  const auto layer = [](std::vector<std::optional<double>> values, std::vector<std::pair<int, int>> runs) {
    return SparklineLayer{.values = std::move(values), .spans = SparklineLayer::Spans{.runs = std::move(runs), .radius = 4}};
  };
  const std::vector<std::optional<double>> flat(8, 1.0);
  SparklineLayer recoloured = layer(flat, {{1, 3}});
  recoloured.spans->color = Color::sRGB(1, 0, 0);
  struct Case {
    const char* name;
    SparklineLayer earlier, later;
    int steps;
    bool agree;
  };
  const Case cases[] = {
      {"the same spans", layer(flat, {{1, 3}}), layer(flat, {{1, 3}}), 0, true},
      {"a span one value longer", layer(flat, {{1, 3}}), layer(flat, {{1, 4}}), 0, false},
      {"two spans for one", layer(flat, {{1, 5}}), layer(flat, {{1, 2}, {3, 5}}), 0, false},
      {"a span of one value draws nothing", layer(flat, {}), layer(flat, {{2, 2}}), 0, true},
      {"a span ending on a missing value draws nothing", layer({1, 1, kNone, 1}, {}), layer({1, 1, kNone, 1}, {{0, 2}}), 0, true},
      {"another colour", layer(flat, {{1, 3}}), recoloured, 0, false},
      {"slid a step", layer(flat, {{2, 4}}), layer(flat, {{1, 3}, {6, 7}}), 1, true},
      {"a span growing at the newest value, slid", layer(flat, {{5, 7}}), layer(flat, {{4, 7}}), 1, true},
      {"a span cut at the oldest value, slid", layer(flat, {{0, 3}}), layer(flat, {{0, 2}}), 1, true},
      {"a span's start slid off", layer(flat, {{1, 3}}), layer(flat, {{0, 2}}), 1, false},
  };
  for (const Case& c : cases) EXPECT_EQ(slid(c.earlier, c.later, c.steps), c.agree) << c.name;
}

}  // namespace
}  // namespace vorbel
