// Crisp pixels, soft shadows and the colours of the desktop's appearance.
#include "Platform/ViewKit/Canvas.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/Internal/Drawing.h"
#include "Platform/ViewKit/Internal/PaintBandRows.h"
#include "Platform/ViewKit/Rendering.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "Platform/ViewKit/ViewGraph.h"

#include "Support/ChannelDifference.h"

#include <gtest/gtest.h>

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>

namespace vorbel {
namespace {

// An open path of straight lines through `points`.
Path pathThrough(const std::vector<Point>& points) {
  Path p;
  p.addLines(points);
  return p;
}

// Alpha of every pixel row in one column, top to bottom.
std::vector<int> columnAlpha(const QImage& image, int x) {
  std::vector<int> out;
  for (int y = 0; y < image.height(); ++y) out.push_back(qAlpha(image.pixel(x, y)));
  return out;
}

using testing::largestChannelDifference;

// The graph drawn as a window draws it, band by band (no bands: whole), at `scale` over `backdrop`.
QImage drawnInBands(const ViewGraph& graph, Size size, double scale, const std::vector<Rect>& bands,
                    QColor backdrop = Qt::transparent) {
  QImage image(int(size.width * scale), int(size.height * scale), QImage::Format_ARGB32_Premultiplied);
  image.fill(backdrop);
  QPainter p(&image);
  p.scale(scale, scale);
  if (bands.empty()) graph.draw(p);
  for (const Rect& band : bands) graph.draw(p, band);
  return image;
}

TEST(PixelSnapping, AFillAtAFractionalOffsetCoversWholePixelRows) {
  // A 6 pt bar below 155.77 pt of space: unsnapped it would start in the middle of a pixel row.
  View v = VStack(0, {View(Color::clear()).frame({.height = 155.77}), Capsule().fill(Color::black()).frame({.width = 40, .height = 6})});
  QImage image = renderImage(v, {.scale = 2});
  std::vector<int> alpha = columnAlpha(image, 40);  // the capsule's middle, away from its round ends
  int covered = 0, partial = 0;
  for (int a : alpha) {
    covered += a == 255;
    partial += a > 0 && a < 255;
  }
  EXPECT_EQ(covered, 12);
  EXPECT_EQ(partial, 0);
}

TEST(PixelSnapping, FramesLandOnThePixelGridOfTheDisplayScale) {
  struct Case {
    double scale;
    double top;
    Rect expected;
  };
  for (const Case& c : {Case{1, 10.3, {{0, 10}, {20, 6}}}, Case{2, 10.3, {{0, 10.5}, {20, 6}}},
                        Case{2, 10.2, {{0, 10}, {20, 6}}}, Case{3, 0.5, {{0, 2.0 / 3}, {20, 6}}},
                        Case{0, 10.3, {{0, 10.3}, {20, 6}}}}) {
    EnvironmentValues env;
    env.displayScale = c.scale;
    ViewGraph g(env);
    g.update(VStack(0, {View(Color::clear()).frame({.height = c.top}),
                        Rectangle().frame({.width = 20, .height = 6}).accessibilityIdentifier("bar")}));
    g.layout(g.idealSize());
    Rect bar = *g.frameOf("bar");
    EXPECT_NEAR(bar.minY(), c.expected.minY(), 1e-9) << c.scale << " " << c.top;
    EXPECT_NEAR(bar.height(), c.expected.height(), 1e-9) << c.scale << " " << c.top;
  }
}

// Thinner than a pixel, a view still gets the pixel that holds its middle, wherever it falls:
// the hairlines between a card's rows all show, not every other one.
TEST(PixelSnapping, AViewThinnerThanAPixelKeepsOnePixel) {
  struct Case {
    double scale;
    double top;
    double thickness;
    double expectedTop;
  };
  for (const Case& c : {Case{1, 52, 0.5, 52}, Case{1, 104.5, 0.5, 104}, Case{1, 10.3, 0.2, 10},
                        Case{2, 20.25, 0.25, 20.0}, Case{2, 20.5, 0.25, 20.5}, Case{1, 7, 0, 7}}) {
    EnvironmentValues env;
    env.displayScale = c.scale;
    ViewGraph g(env);
    g.update(VStack(0, {View(Color::clear()).frame({.height = c.top}),
                        Rectangle().frame({.width = 20, .height = c.thickness}).accessibilityIdentifier("line")}));
    g.layout(g.idealSize());
    const Rect line = *g.frameOf("line");
    const double expectedHeight = c.thickness > 0 ? 1 / c.scale : 0;
    EXPECT_NEAR(line.minY(), c.expectedTop, 1e-9) << c.scale << " " << c.top;
    EXPECT_NEAR(line.height(), expectedHeight, 1e-9) << c.scale << " " << c.top;
  }

  // Rows of 52 points with 0.5 point hairlines between them, drawn at one pixel per point.
  ViewList rows;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) rows.push_back(Rectangle().fill(Color::black()).frame({.height = 0.5}));
    rows.push_back(View(Color::clear()).frame({.width = 10, .height = 52}));
  }
  const std::vector<int> alpha = columnAlpha(renderImage(VStack(0, rows), {.scale = 1}), 5);
  const int lines = static_cast<int>(std::count_if(alpha.begin(), alpha.end(), [](int a) { return a > 0; }));
  EXPECT_EQ(lines, 3);
}

// A view of that size, named so its frame can be looked up.
View named(const std::string& name, double w, double h) {
  return Rectangle().frame({.width = w, .height = h}).accessibilityIdentifier(name);
}

std::map<std::string, Rect> framesAt(const View& v, double scale, const std::vector<std::string>& names) {
  EnvironmentValues env;
  env.displayScale = scale;
  ViewGraph g(env);
  // Off the grid by a fraction, so nothing starts on a whole pixel by luck.
  g.update(v.padding(EdgeInsets{0.37, 0.29, 0, 0}));
  g.layout(g.idealSize());
  std::map<std::string, Rect> out;
  for (const std::string& n : names) out[n] = g.frameOf(n).value_or(Rect{});
  return out;
}

std::vector<double> edges(const Rect& r) { return {r.minX(), r.maxX(), r.minY(), r.maxY()}; }

TEST(PixelSnapping, EdgesThatMeetExactlyMeetOnScreenAndStayWithinHalfAPixel) {
  auto rowOf = [](int n, double height) {
    ViewList rows;
    for (int i = 0; i < n; ++i)
      rows.push_back(Rectangle().frame({.height = height}).accessibilityIdentifier("row" + std::to_string(i)));
    return VStack(0, rows).frame({.width = 50});
  };
  auto nested = [](View v, int depth, double inset) {
    for (int i = 0; i < depth; ++i) v = v.padding(inset);
    return v;
  };
  auto bar = [](const std::string& name, double h) { return named(name, 4.3, h); };
  struct Case {
    const char* what;
    View view;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"two framed colours side by side", HStack(0, {named("a", 10.3, 5), named("b", 7.7, 5), named("c", 3.35, 5)}), {"a", "b", "c"}},
      {"full-width rows in a list", rowOf(6, 13.37), {"row0", "row1", "row2", "row3", "row4", "row5"}},
      {"bottom-aligned bars in a card",
       HStack(VerticalAlignment::bottom, 3.1, {bar("b1", 7.3), bar("b2", 12.6), bar("b3", 3.1)}).padding(5.55),
       {"b1", "b2", "b3"}},
      {"nested small paddings beside one large",
       HStack(VerticalAlignment::top, 0, {nested(named("fine", 6, 6), 5, 0.4), named("coarse", 6, 6).padding(2)}),
       {"fine", "coarse"}},
      {"a wrapper and its content",
       named("content", 9.7, 3.3).padding(0.3).padding(-0.3).accessibilityIdentifier("wrapper"), {"content", "wrapper"}},
  };
  for (const Case& c : cases) {
    auto exact = framesAt(c.view, 0, c.names);
    for (double scale : {1.0, 2.0, 3.0}) {
      auto snapped = framesAt(c.view, scale, c.names);
      for (const auto& a : c.names) {
        std::vector<double> ea = edges(exact[a]), sa = edges(snapped[a]);
        for (size_t i = 0; i < 4; ++i) EXPECT_LE(std::fabs(sa[i] - ea[i]), 0.5 / scale + 1e-9) << c.what << " " << a << " " << scale;
        // Every pair of edges that coincide exactly (neighbours, wrappers, shared bottoms)
        // coincides when snapped: no gap, no overlap.
        for (const auto& b : c.names) {
          std::vector<double> eb = edges(exact[b]), sb = edges(snapped[b]);
          for (size_t i = 0; i < 4; ++i)
            for (size_t j = i / 2 * 2; j < i / 2 * 2 + 2; ++j)
              if (std::fabs(ea[i] - eb[j]) < 1e-9) {
                EXPECT_NEAR(sa[i], sb[j], 1e-9) << c.what << ": " << a << " and " << b << " at scale " << scale;
              }
        }
      }
    }
  }
}

// The lowest pixel row with ink in columns [x0, x1).
int lowestInkRow(const QImage& image, int x0, int x1) {
  for (int y = image.height() - 1; y >= 0; --y)
    for (int x = x0; x < x1; ++x)
      if (qAlpha(image.pixel(x, y)) > 128) return y;
  return -1;
}

TEST(PixelSnapping, TextsAlignedOnABaselineShareItsPixelRow) {
  View big = Text("H").font(Font::system(20)).accessibilityIdentifier("big");
  View small = Text("H").font(Font::system(9)).accessibilityIdentifier("small");
  View row = HStack(VerticalAlignment::firstTextBaseline, 6, {big, small});
  for (double top : {0.0, 0.37, 0.81}) {
    View v = row.padding(EdgeInsets{top, 0, 0, 0});
    for (double scale : {1.0, 2.0, 3.0}) {
      auto f = framesAt(v, scale, {"big", "small"});
      QImage image = renderImage(v.padding(EdgeInsets{0.37, 0.29, 0, 0}), {.scale = scale});
      auto px = [scale](double pt) { return int(std::lround(pt * scale)); };
      // Letters without descenders end on the baseline.
      EXPECT_EQ(lowestInkRow(image, px(f["big"].minX()), px(f["big"].maxX())),
                lowestInkRow(image, px(f["small"].minX()), px(f["small"].maxX())))
          << "top " << top << " scale " << scale;
    }
  }
}

// A window repaints damaged bands; what a band shows equals the same rows of a whole
// drawing, for bands inside a shape, across its rounded corners and across its edge, beside
// and across a border and a sharply turning line.
TEST(PixelSnapping, ARepaintedBandMatchesTheWholeDrawing) {
  const LinearGradient shade{Gradient{{{Color::sRGB(0.9, 0.2, 0.1), 0}, {Color::sRGB(0.1, 0.3, 0.9), 1}}}, UnitPoint::top(),
                             UnitPoint::bottom()};
  Path zigzag;
  zigzag.moveTo({4, 60});
  zigzag.addLine({40, 64});
  zigzag.addLine({4, 68});  // a sharp turn: its miter reaches 9 pt past the corner
  View v = ZStack({RoundedRectangle(12).fill(ShapeStyle(shade)).padding(3.5),
                   RoundedRectangle(12).strokeBorder(ShapeStyle(Color::white()), 1.5).padding(3.5),
                   PathShape(zigzag).stroke(ShapeStyle(Color::black()), StrokeStyle{.lineWidth = 2, .miterLimit = 10}),
                   Capsule().fill(Color::sRGB(0, 0, 0, 0.5)).frame({.width = 20, .height = 60})});
  EnvironmentValues env;
  env.displayScale = 2;
  ViewGraph graph(env);
  graph.update(v);
  graph.layout({80, 100});
  auto drawn = [&](std::optional<Rect> band) {
    QImage image(160, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.scale(2, 2);
    graph.draw(p, band);
    return image;
  };
  const QImage whole = drawn(std::nullopt);
  const std::vector<Rect> bands{Rect{{20, 40}, {30, 15}}, Rect{{0, 0}, {80, 15}},  Rect{{0, 90}, {80, 10}},
                                Rect{{0, 30}, {10, 40}},  Rect{{44, 56}, {36, 16}}, Rect{{60, 20}, {20, 60}}};
  for (int round : {1, 2}) {  // and again in turn, as the frames of figures rolling together are
    for (Rect band : bands) {
      const QImage part = drawn(band);
      const QRect pixels(int(band.minX() * 2), int(band.minY() * 2), int(band.width() * 2), int(band.height() * 2));
      EXPECT_EQ(part.copy(pixels), whole.copy(pixels)) << band.minX() << "," << band.minY() << " round " << round;
    }
  }
}

// A chart clipped to a shape is repainted band by band in a window, which keeps the clip's
// mask: each band shows what the chart drawn whole shows there (across corners and curves,
// along edges, beside a gap inside the shape), the mask is rasterized once for all the bands of
// many frames, and again only after the clip moves.
TEST(PixelSnapping, AClippedViewRepaintedInBandsMatchesTheWholeDrawingAndKeepsItsMask) {
  const LinearGradient shade{Gradient{{{Color::sRGB(0.9, 0.2, 0.1, 0.8), 0}, {Color::sRGB(0.1, 0.3, 0.9, 0.6), 1}}},
                             UnitPoint::topLeading(), UnitPoint::bottomTrailing()};
  Path twoBlocks;  // rows that cross both show the chart in two runs
  twoBlocks.addRect(Rect{{1.5, 2}, {25, 40}});
  twoBlocks.addRect(Rect{{40.25, 10}, {30, 30}});
  struct Case {
    const char* shape;
    Shape clip;
    double scale;
    double inset;  // where the clip lies, fractions of a pixel included
  };
  const std::vector<Case> cases{{"rounded", RoundedRectangle(9), 1, 4},     {"rounded", RoundedRectangle(9), 1, 3.25},
                                {"rounded", RoundedRectangle(9), 2, 3.5},   {"rounded", RoundedRectangle(9), 2, 5.25},
                                {"circle", Circle(), 1, 2.5},               {"circle", Circle(), 2, 3.25},
                                {"two blocks", PathShape(twoBlocks), 1, 4}, {"two blocks", PathShape(twoBlocks), 2, 3.5}};
  for (const Case& c : cases) {
    const View chart = ZStack({Rectangle().fill(ShapeStyle(shade)), Rectangle().fill(Color::sRGB(1, 1, 1, 0.4)).padding(6.5)})
                           .clipShape(c.clip);
    const Size size{80, 60};
    EnvironmentValues env;
    env.displayScale = c.scale;
    ViewGraph window(env), picture(env);
    window.setKeepsPictures(true);
    const View placed = chart.padding(c.inset);
    window.update(placed);
    picture.update(placed);
    window.layout(size);
    picture.layout(size);
    const QImage whole = drawnInBands(picture, size, c.scale, {});
    std::vector<Rect> bands;
    for (double top = 0; top < size.height; top += 7) bands.push_back(Rect{{0, top}, {size.width, std::min(7.0, size.height - top)}});
    bands.push_back(Rect{{0, 20}, {9, 20}});  // across the left edge only
    const std::uint64_t before = clipMasksPainted();
    for (int frame = 0; frame < 3; ++frame) {
      for (const Rect& band : bands) {
        const QImage banded = drawnInBands(window, size, c.scale, {band});
        const QRect pixels = QRectF(band.minX() * c.scale, band.minY() * c.scale, band.width() * c.scale, band.height() * c.scale)
                                 .toAlignedRect();
        EXPECT_EQ(banded.copy(pixels), whole.copy(pixels))
            << c.shape << " scale " << c.scale << " inset " << c.inset << " band at " << band.minX() << "," << band.minY();
      }
    }
    EXPECT_EQ(clipMasksPainted() - before, 1u) << c.shape << " scale " << c.scale << " inset " << c.inset;
    window.update(chart.padding(c.inset + 2.5));
    window.layout(size);
    drawnInBands(window, size, c.scale, bands);
    EXPECT_EQ(clipMasksPainted() - before, 2u) << "moved, " << c.shape << " scale " << c.scale << " inset " << c.inset;
  }
}

// A window's shapes keep their paint between repaints; a new colour scheme paints them in its
// colours, band by band as drawn whole by a window made in it.
TEST(PixelSnapping, ShapesRepaintedInBandsTakeANewColourScheme) {
  const View card = ZStack({RoundedRectangle(10).fill(Color::controlBackground()),
                            RoundedRectangle(10).strokeBorder(ShapeStyle(Color::separator()), 2)})
                        .padding(4);
  const Size size{80, 60};
  const std::vector<Rect> bands{Rect{{20, 20}, {30, 10}}, Rect{{0, 0}, {80, 10}}, Rect{{0, 25}, {10, 10}}};
  EnvironmentValues light, dark;
  dark.colorScheme = ColorScheme::dark;
  ViewGraph window(light), fresh(dark);
  window.setKeepsPictures(true);
  window.update(card);
  window.layout(size);
  for (const Rect& band : bands) drawnInBands(window, size, 1, {band});
  window.setEnvironment(dark);
  window.update(card);
  window.layout(size);
  fresh.update(card);
  fresh.layout(size);
  const QImage whole = drawnInBands(fresh, size, 1, {});
  for (const Rect& band : bands) {
    const QRect pixels = QRectF(band.minX(), band.minY(), band.width(), band.height()).toAlignedRect();
    EXPECT_EQ(drawnInBands(window, size, 1, {band}).copy(pixels), whole.copy(pixels)) << "band at " << band.minX() << "," << band.minY();
  }
}

// A card behind two sliding charts is repainted at every frame in the bands of both charts'
// areas: from the second frame on it answers from what it remembers instead of testing its
// outline for each band again.
TEST(PixelSnapping, ACardRepaintedInTheSameBandsTestsItsOutlineOnlyAtTheFirstFrame) {
  EnvironmentValues env;
  env.displayScale = 1;
  ViewGraph graph(env);
  graph.update(View(RoundedRectangle(12).fill(Color::sRGB(0.2, 0.3, 0.4))));
  graph.layout({200, 460});
  QImage image(200, 460, QImage::Format_ARGB32_Premultiplied);
  std::vector<Rect> bands;
  for (double chartTop : {20.0, 240.0})
    for (double row = 0; row < 200; row += 30) bands.push_back(Rect{{20, chartTop + row}, {160, std::min(30.0, 200 - row)}});
  const auto frame = [&] {
    const std::uint64_t before = shapeOutlineTests();
    QPainter p(&image);
    for (const Rect& band : bands) graph.draw(p, band);
    return shapeOutlineTests() - before;
  };
  EXPECT_LE(frame(), bands.size()) << "the first frame tests the bands, until it knows the card's inside";
  EXPECT_EQ(frame(), 0u) << "the next frame, in the same bands";
}

// Figures moving inside a card damage new bands at every frame: once the card knows the
// rectangles inside its rounded corners, a band within them is filled without a test, and
// looks as the card drawn whole does there.
TEST(PixelSnapping, ACardRepaintedInNewBandsInsideItStopsTestingItsOutline) {
  EnvironmentValues env;
  env.displayScale = 1;
  ViewGraph graph(env);
  graph.update(View(RoundedRectangle(12).fill(Color::sRGB(0.2, 0.3, 0.4))));
  graph.layout({200, 460});
  const QImage whole = drawnInBands(graph, {200, 460}, 1, {});
  for (int frame = 0; frame < 5; ++frame) {
    std::vector<Rect> bands;
    for (double row = 0; row < 300; row += 30) bands.push_back(Rect{{20.0 + frame, 30.0 + 7 * frame + row}, {150, 30}});
    const std::uint64_t before = shapeOutlineTests();
    const QImage banded = drawnInBands(graph, {200, 460}, 1, bands);
    const std::uint64_t tests = shapeOutlineTests() - before;
    if (frame > 0) {
      EXPECT_EQ(tests, 0u) << "frame " << frame;
    }
    for (const Rect& band : bands) {
      const QRect pixels = QRectF(band.minX(), band.minY(), band.width(), band.height()).toAlignedRect();
      EXPECT_EQ(banded.copy(pixels), whole.copy(pixels)) << "frame " << frame;
    }
  }
}

// A line taller than a band is repainted band by band; each band shows the rows of the whole
// drawing, and after the line moves, the new line (not the one drawn before). A gradient can
// shade a pixel one level apart where the band's drawing places it from another origin.
TEST(PixelSnapping, ALineRepaintedInBandsMatchesTheWholeLineAfterItMoves) {
  const LinearGradient shade{Gradient{{{Color::sRGB(0.2, 0.8, 0.3), 0}, {Color::sRGB(0.9, 0.2, 0.1), 1}}}, UnitPoint::bottom(),
                             UnitPoint::top()};
  auto line = [&](double phase) {
    Path path;
    for (int i = 0; i <= 30; ++i) path.addLine({3 + 2.0 * i, 20 + 15 * std::sin(phase + i * 0.9)});
    return PathShape(path).stroke(ShapeStyle(shade), StrokeStyle{.lineWidth = 1.75, .lineCap = LineCap::round,
                                                                 .lineJoin = LineJoin::round, .miterLimit = 10});
  };
  for (double scale : {1.0, 2.0}) {
    EnvironmentValues env;
    env.displayScale = scale;
    ViewGraph graph(env);
    auto drawn = [&](const std::vector<Rect>& bands) { return drawnInBands(graph, {70, 40}, scale, bands); };
    for (double phase : {0.0, 1.3}) {
      graph.update(line(phase));
      graph.layout({70, 40});
      const QImage whole = drawn({});
      const QImage banded = drawn({Rect{{0, 0}, {70, 15}}, Rect{{0, 15}, {70, 15}}, Rect{{0, 30}, {70, 10}}});
      EXPECT_LE(largestChannelDifference(banded, whole), 1) << "scale " << scale << " phase " << phase;
    }
  }
}

// The part of a path a band's stroke needs: runs of the segments that come inside the area.
TEST(BandedStrokes, SegmentsWithinAnAreaKeepTheirRunsAndWholeSubpathsTheirClose) {
  const Rect area{{10, 10}, {20, 20}};
  Path closedInside = pathThrough({{12, 12}, {20, 12}, {20, 20}});
  closedInside.closeSubpath();
  Path closedAcross = pathThrough({{0, 15}, {20, 15}, {60, 50}, {60, 60}});
  closedAcross.closeSubpath();
  Path curves;
  curves.moveTo({0, 0});
  curves.addQuadCurve({0, 40}, {15, 20});  // only its control point lies inside
  curves.addCurve({40, 40}, {20, 60}, {30, 60});
  Path firstCurve;
  firstCurve.moveTo({0, 0});
  firstCurve.addQuadCurve({0, 40}, {15, 20});
  struct Case {
    const char* name;
    Path path;
    Path expected;
  };
  const Case cases[] = {
      {"a line through the area and out again, twice", pathThrough({{0, 0}, {5, 5}, {15, 15}, {50, 50}, {60, 50}, {25, 20}, {0, 5}}),
       [&] {
         Path p = pathThrough({{5, 5}, {15, 15}, {50, 50}});
         p.addPath(pathThrough({{60, 50}, {25, 20}, {0, 5}}));
         return p;
       }()},
      {"a closed subpath inside", closedInside, closedInside},
      {"a closed subpath cut: one run through its start, where it keeps its join", closedAcross,
       pathThrough({{60, 60}, {0, 15}, {20, 15}, {60, 50}})},
      {"an open path that ends where it starts is cut as a closed one",
       pathThrough({{0, 15}, {20, 15}, {60, 50}, {60, 60}, {0, 15}}), pathThrough({{60, 60}, {0, 15}, {20, 15}, {60, 50}})},
      {"curves by their control points", curves, firstCurve},
      {"nothing inside", pathThrough({{40, 40}, {50, 40}, {50, 60}}), Path()},
      {"a straight line across the area, its ends outside", pathThrough({{0, 22}, {45, 18}}), pathThrough({{0, 22}, {45, 18}})},
      {"a straight line touching a corner", pathThrough({{0, 40}, {40, 0}}), pathThrough({{0, 40}, {40, 0}})},
      {"straight lines whose boxes hold the area but which pass beside it",
       [] {
         Path p = pathThrough({{0, 70}, {70, 0}});
         p.addPath(pathThrough({{-20, 25}, {5, 0}, {12, 60}}));
         return p;
       }(),
       Path()},
      {"a stripe that crosses, among stripes that pass beside",
       [] {
         Path p;
         for (double x : {-60.0, -25.0, 10.0, 45.0}) p.addPath(pathThrough({{x, 40}, {x + 40, 0}}));
         return p;
       }(),
       pathThrough({{10, 40}, {50, 0}})},
  };
  for (const Case& c : cases) EXPECT_EQ(c.path.segmentsWithin(area), c.expected) << c.name;
}

// A path traced back: each subpath from its end to its start, its curves' control points
// swapped, closed where it was; one that follows a close without a move starts where that one did.
TEST(Paths, TracedBackEachSubpathRunsFromItsEndToItsStart) {
  Path closed = pathThrough({{0, 0}, {10, 0}, {10, 5}});
  closed.closeSubpath();
  Path closedBack = pathThrough({{10, 5}, {10, 0}, {0, 0}});
  closedBack.closeSubpath();
  Path curves;
  curves.moveTo({0, 0});
  curves.addQuadCurve({10, 0}, {5, 5});
  curves.addCurve({20, 10}, {12, 2}, {18, 8});
  Path curvesBack;
  curvesBack.moveTo({20, 10});
  curvesBack.addCurve({10, 0}, {18, 8}, {12, 2});
  curvesBack.addQuadCurve({0, 0}, {5, 5});
  Path afterClose = closed;
  afterClose.addLine({0, 9});  // from the closed subpath's start
  Path afterCloseBack = closedBack;
  afterCloseBack.addPath(pathThrough({{0, 9}, {0, 0}}));
  Path two = pathThrough({{0, 0}, {1, 1}});
  two.addPath(closed);
  Path twoBack = pathThrough({{1, 1}, {0, 0}});
  twoBack.addPath(closedBack);
  struct Case {
    const char* name;
    Path path;
    Path expected;
    bool startsEachSubpath = true;  // traced back twice, it is itself again
  };
  const Case cases[] = {
      {"an open line", pathThrough({{0, 0}, {5, 5}, {9, 2}}), pathThrough({{9, 2}, {5, 5}, {0, 0}})},
      {"a closed outline", closed, closedBack},
      {"curves", curves, curvesBack},
      {"a line after a close", afterClose, afterCloseBack, false},
      {"two subpaths, each in its place", two, twoBack},
      {"nothing", Path(), Path()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.path.reversed(), c.expected) << c.name;
    if (c.startsEachSubpath) {
      EXPECT_EQ(c.path.reversed().reversed(), c.path) << c.name << ", traced back twice";
    }
  }
}

// A canvas repainted band by band shows in each band exactly what the whole drawing shows:
// sharp miters, square and round caps, closed and open outlines (one back at its start without
// closing) and curves, at scales 1 and 2.
TEST(BandedStrokes, ACanvasRepaintedInBandsMatchesTheWholeDrawing) {
  View chart = Canvas([](GraphicsContext& g, Size size) {
    Path zigzag;
    for (int i = 0; i <= 40; ++i) zigzag.addLine({2 + i * (size.width - 4) / 40, i % 2 ? 8.0 : size.height - 8});
    g.stroke(zigzag, Shading(Color::sRGB(0.9, 0.3, 0.1)), StrokeStyle{.lineWidth = 2, .lineJoin = LineJoin::miter, .miterLimit = 10});
    Path wave;
    for (int i = 0; i <= 60; ++i) wave.addLine({i * size.width / 60, size.height / 2 + 30 * std::sin(i * 0.4)});
    g.stroke(wave, Shading(Color::sRGB(0.1, 0.6, 0.9)), StrokeStyle{.lineWidth = 3, .lineCap = LineCap::square});
    Path loop;
    loop.addRoundedRect(Rect{{20, 20}, {size.width - 40, size.height - 40}}, 12);
    loop.moveTo({10, size.height - 10});
    loop.addCurve({size.width - 10, 10}, {size.width / 2, size.height + 40}, {size.width / 2, -40});
    loop.addLines({{30, 50}, {90, 50}, {90, 95}, {60, 95}, {30, 50}});  // back at its start without closing
    g.stroke(loop, Shading(Color::white()), StrokeStyle{.lineWidth = 1.75, .lineCap = LineCap::round, .lineJoin = LineJoin::round});
  });
  for (double scale : {1.0, 2.0}) {
    EnvironmentValues env;
    env.displayScale = scale;
    ViewGraph graph(env);
    graph.update(chart);
    graph.layout({120, 100});
    auto drawn = [&](const std::vector<Rect>& bands) { return drawnInBands(graph, {120, 100}, scale, bands, Qt::black); };
    std::vector<Rect> bands;
    for (double top = 0; top < 100; top += 15 / scale) bands.push_back(Rect{{0, top}, {120, 15 / scale}});
    EXPECT_EQ(drawn(bands), drawn({})) << "scale " << scale;
  }
}

// Stripes of a hatch and long straight lines a canvas strokes in a narrow column show there what
// Qt's stroke of the whole path shows. The canvas strokes only the segments within reach of the
// column: a straight line is left out only when it runs beside it, however much of the column its
// box holds; and a line of several segments is not cut down to lone segments, which Qt rasterizes
// another way (without joins, when the caps are flat or square). Columns of whole device pixels,
// as a window's damage is, at odd offsets and scales.
TEST(BandedStrokes, StraightLinesStrokedInANarrowColumnShowWhatTheWholePathShowsThere) {
  const Size size{120, 60};
  Path rising, falling;
  for (double x = -size.height; x <= size.width; x += 7.3) {
    rising.addPath(pathThrough({{x, size.height}, {x + size.height, 0}}));
    falling.addPath(pathThrough({{x + 3, 0}, {x + 3 + size.height, size.height}}));
  }
  const Path zigzag = pathThrough({{-10, 50}, {55, 3}, {62, 58}, {130, 10}});
  struct Line {
    const char* name;
    Path path;
    StrokeStyle style;
  };
  const Line lines[] = {
      {"rising stripes", rising, StrokeStyle{.lineWidth = 2}},
      {"falling stripes, square caps", falling, StrokeStyle{.lineWidth = 1.5, .lineCap = LineCap::square}},
      {"a zigzag of long lines, mitred", zigzag, StrokeStyle{.lineWidth = 3, .lineJoin = LineJoin::miter, .miterLimit = 10}},
      {"a zigzag, bevelled", zigzag, StrokeStyle{.lineWidth = 2, .lineJoin = LineJoin::bevel}},
      {"a zigzag, rounded", zigzag, StrokeStyle{.lineWidth = 1.75, .lineCap = LineCap::round, .lineJoin = LineJoin::round}},
  };
  const Shading shading(Color::sRGB(0.9, 0.45, 0.1));
  const EnvironmentValues env;
  for (double scale : {1.0, 1.5, 2.0}) {
    for (const Line& line : lines) {
      for (int pixels : {3, 11}) {
        for (int left = 1; left < size.width * scale; left += pixels) {
          auto stroked = [&](bool whole) {
            QImage image(int(size.width * scale), int(size.height * scale), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::black);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(scale, scale);
            p.setClipRect(QRectF(left / scale, 0, pixels / scale, size.height));
            if (whole) p.strokePath(toQPainterPath(line.path), toQPen(line.style, toQBrush(shading, env.colorScheme)));
            else GraphicsContext(p, env).stroke(line.path, shading, line.style);
            return image;
          };
          EXPECT_EQ(stroked(false), stroked(true))
              << line.name << ", scale " << scale << ", column at " << left << " of " << pixels << " pixels";
        }
      }
    }
  }
}

// Clips add up: a fill shows only inside every path clipped to, here the band between two areas
// (inside the upper, outside the lower, as a chart hatches the share between two lines), and a
// clip made in a layer ends with it.
TEST(CanvasClips, AFillShowsOnlyWhereEveryClipLets) {
  View canvas = Canvas([](GraphicsContext& g, Size size) {
    const Rect bounds{{0, 0}, size};
    g.drawLayer([&](GraphicsContext& layer) {
      layer.clip(Path(Rect{{0, 20}, {size.width, size.height - 20}}));
      Path outside(bounds);
      outside.addPath(Path(Rect{{0, 60}, {size.width, size.height - 60}}));
      layer.clip(outside, FillRule::evenOdd);
      layer.fill(Path(bounds), Shading(Color::sRGB(1, 0, 0)));
    });
    g.fill(Path(Rect{{0, 0}, {10, size.height}}), Shading(Color::sRGB(0, 0, 1)));
  });
  ViewGraph graph{EnvironmentValues{}};
  graph.update(canvas);
  graph.layout({40, 80});
  const QImage image = drawnInBands(graph, {40, 80}, 1, {});
  EXPECT_EQ(qAlpha(image.pixel(20, 10)), 0);
  EXPECT_EQ(image.pixel(20, 40), qRgb(255, 0, 0));
  EXPECT_EQ(qAlpha(image.pixel(20, 70)), 0);
  EXPECT_EQ(image.pixel(5, 70), qRgb(0, 0, 255));  // drawn after the layer, outside its clips
}

// A transparency layer takes the context's clip and nothing outside its bounds, and puts its
// pixels over what was drawn before with the context's opacity: a drawing in it that takes away
// (an outline with a hole, traced back) takes away from the layer's pixels alone.
TEST(CanvasClips, ALayerTakesAwayFromItsOwnPixelsAlone) {
  View canvas = Canvas([](GraphicsContext& g, Size size) {
    g.fill(Path(Rect{{0, 0}, size}), Shading(Color::sRGB(0, 0, 1)));
    g.clip(Path(Rect{{0, 0}, {size.width, 70}}));
    g.setOpacity(0.5);
    g.drawTransparencyLayer(Rect{{0, 10}, {size.width, 70}}, [&](GraphicsContext& layer) {
      layer.fill(Path(Rect{{0, 0}, size}), Shading(Color::sRGB(1, 0, 0)));
      Path away(Rect{{0, 0}, size});
      away.addPath(Path(Rect{{10, 0}, {20, size.height}}).reversed());
      layer.setBlendMode(BlendMode::destinationOut);
      layer.fill(away, Shading(Color::sRGB(0, 0, 0)));
    });
  });
  ViewGraph graph{EnvironmentValues{}};
  graph.update(canvas);
  graph.layout({40, 80});
  const QImage image = drawnInBands(graph, {40, 80}, 1, {});
  const QRgb half = qRgb(128, 0, 127);
  struct Case {
    const char* where;
    QPoint at;
    QRgb expected;
  };
  for (const Case& c : {Case{"in the hole, above the layer's bounds", {20, 5}, qRgb(0, 0, 255)},
                        Case{"in the hole", {20, 30}, half},
                        Case{"taken away around it", {5, 30}, qRgb(0, 0, 255)},
                        Case{"in the hole, outside the clip", {20, 75}, qRgb(0, 0, 255)}}) {
    const QRgb p = image.pixel(c.at);
    EXPECT_LE(std::max({std::abs(qRed(p) - qRed(c.expected)), std::abs(qGreen(p) - qGreen(c.expected)),
                        std::abs(qBlue(p) - qBlue(c.expected))}),
              1)
        << c.where;
    EXPECT_EQ(qAlpha(p), 255) << c.where;
  }
}

// A hatch between two areas filled and stroked under one setting of the clip shows, band by
// band, what the fill and the stroke drawn one after the other show.
TEST(CanvasClips, AFillAndAStrokeUnderOneClipShowWhatEachDrawnAloneShows) {
  const auto hatch = [](bool together) {
    return Canvas([together](GraphicsContext& g, Size size) {
      const Rect bounds{{0, 0}, size};
      g.drawLayer([&](GraphicsContext& layer) {
        // The area below a line from (0, left) to (width, right).
        const auto below = [&](double left, double right) {
          Path area;
          area.moveTo({0, size.height});
          area.addLine({0, left});
          area.addLine({size.width, right});
          area.addLine({size.width, size.height});
          return area;
        };
        layer.clip(below(12.3, 31.7));
        Path outside(bounds);
        outside.addPath(below(55.5, 41.2));
        layer.clip(outside, FillRule::evenOdd);
        Path stripes;
        for (double x = -size.height; x < size.width; x += 8.5) {
          stripes.moveTo({x, size.height});
          stripes.addLine({x + size.height, 0});
        }
        const Shading back(Color::sRGB(0.2, 0.5, 0.9, 0.3)), lines(Color::sRGB(0.2, 0.5, 0.9, 0.8));
        const StrokeStyle style{.lineWidth = 1.5};
        if (together) {
          layer.fillAndStroke(Path(bounds), back, stripes, lines, style);
        } else {
          layer.fill(Path(bounds), back);
          layer.stroke(stripes, lines, style);
        }
      });
    });
  };
  for (double scale : {1.0, 2.0}) {
    std::vector<Rect> bands;
    for (double top = 0; top < 70; top += 15 / scale) bands.push_back(Rect{{0, top}, {60, 15 / scale}});
    const auto drawn = [&](bool together) {
      ViewGraph graph{EnvironmentValues{}};
      graph.update(hatch(together));
      graph.layout({60, 70});
      return drawnInBands(graph, {60, 70}, scale, bands, Qt::black);
    };
    const QImage together = drawn(true);
    EXPECT_NE(together.pixel(int(30 * scale), int(35 * scale)), qRgb(0, 0, 0)) << "drawn between the lines";
    EXPECT_EQ(together, drawn(false)) << "scale " << scale;
  }
}

// A window draws its graph again and again, area by area: drawn band by band, twice.
QImage repaintedTwice(const ViewGraph& graph, Size size, double scale) {
  std::vector<Rect> bands;
  for (double top = 0; top < size.height; top += 15 / scale) bands.push_back(Rect{{0, top}, {size.width, 15 / scale}});
  drawnInBands(graph, size, scale, bands, Qt::black);
  return drawnInBands(graph, size, scale, bands, Qt::black);
}

// A chart's area, line and dot over a translucent plate.
void drawChart(GraphicsContext& g, Size size) {
  g.fill(Path(Rect{{0, 0}, size}), Shading(Color::sRGB(0.3, 0.3, 0.4).withOpacity(0.5)));
  Path line;
  for (int i = 0; i <= 30; ++i) line.addLine({i * size.width / 30, size.height / 2 + 0.4 * size.height * std::sin(i * 0.7)});
  Path area = line;
  area.addLine({size.width, size.height});
  area.addLine({0, size.height});
  area.closeSubpath();
  g.fill(area, Shading::linearGradient(Gradient{{{Color::sRGB(0.1, 0.8, 0.4).withOpacity(0.6), 0},
                                                 {Color::sRGB(0.9, 0.2, 0.1).withOpacity(0.1), 1}}},
                                       {0, 0}, {0, size.height}));
  g.stroke(line, Shading(Color::white()), StrokeStyle{.lineWidth = 1.5, .lineCap = LineCap::round, .lineJoin = LineJoin::round});
}

// In a window a canvas is drawn once into a picture at the device's resolution; repaints copy
// it, and show what drawing it directly shows (a level apart where the picture's translucent
// pixels were rounded before they were laid over the backdrop). The picture is drawn band by
// band, as a window paints. A canvas that draws text keeps no picture (it would lose the text's
// subpixel smoothing) and is drawn at every repaint, its text laid out once.
TEST(KeptCanvases, ARepaintCopiesTheKeptPictureAndShowsWhatDrawingItShows) {
  struct Case {
    const char* name;
    bool drawsText;
  };
  for (const Case c : {Case{"chart", false}, Case{"chart with a label", true}}) {
    for (double scale : {1.0, 2.0}) {
      SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
      auto draws = std::make_shared<int>(0);
      auto tallestPart = std::make_shared<double>(0);
      View canvas = Canvas([draws, tallestPart, text = c.drawsText](GraphicsContext& g, Size size) {
        ++*draws;
        if (const auto part = g.drawnBounds()) *tallestPart = std::max(*tallestPart, part->height());
        drawChart(g, size);
        if (text) g.draw(Text("42%"), {20, 10});
      });
      View view = VStack(0, {Text("Load").frame(FixedFrame{.height = 20}), canvas.frame(FixedFrame{.width = 110, .height = 60})});
      EnvironmentValues env;
      env.displayScale = scale;
      ViewGraph direct(env), kept(env);
      kept.setKeepsPictures(true);
      for (ViewGraph* g : {&direct, &kept}) {
        g->update(view);
        g->layout({120, 80});
      }
      const std::uint64_t laidOutBefore = canvasTextsLaidOut();
      const QImage shown = repaintedTwice(kept, {120, 80}, scale);
      if (c.drawsText) {
        EXPECT_GT(*draws, 2);  // at every band of every repaint
        EXPECT_EQ(canvasTextsLaidOut() - laidOutBefore, 1u) << "its text set once";
      } else {
        EXPECT_EQ(*draws, int(std::ceil(60 * scale / kPaintBandRows)));  // once, band by band as a window paints
      }
      // No fill of the picture covers enough rows for Qt to hand it to its thread pool.
      EXPECT_LE(*tallestPart * scale, kPaintBandRows + 1e-9);
      EXPECT_LE(largestChannelDifference(shown, repaintedTwice(direct, {120, 80}, scale)), c.drawsText ? 0 : 1);
    }
  }
}

// Bands `step` device pixels apart, the first `offset` pixels in, across a view of `size` (in
// points at `scale`): rows, or columns when `across`.
std::vector<Rect> bandsEvery(int step, int offset, Size size, double scale, bool across) {
  std::vector<Rect> bands;
  const double extent = across ? size.width : size.height;
  for (int edge = offset - step; edge * 1.0 / scale < extent; edge += step) {
    const double from = std::max(0, edge) / scale, to = std::min(extent, (edge + step) / scale);
    if (to > from) bands.push_back(across ? Rect{{from, 0}, {to - from, size.height}} : Rect{{0, from}, {size.width, to - from}});
  }
  return bands;
}

// A canvas draws its text only in the bands its ink reaches. Every pixel the text touches shows
// whatever band holds it: antialiased edges, descenders, a glyph Qt moves to a whole pixel row or
// a quarter-pixel column, with the band's edge on every row and column around the text, wherever
// between pixels the text falls, at scales 1, 2 and 1.5.
TEST(CanvasTexts, EveryBandThatHoldsAPixelOfTheTextDrawsIt) {
  const Size size{48, 26};
  const Color ink = Color::white().withOpacity(0.55);
  for (const char* words : {"50%", "gjy"}) {
    for (double scale : {1.0, 2.0, 1.5}) {
      for (double shift : {0.0, 0.3, 0.55, 0.8}) {
        View label = Canvas([words, shift, ink, scale](GraphicsContext& g, Size) {
          g.draw(Text(words).font(Font::system(11, FontWeight::medium).monospacedDigit()).foregroundColor(ink),
                 {6 + shift / scale, 5 + shift / scale}, UnitPoint::topLeading());
        });
        EnvironmentValues env;
        env.displayScale = scale;
        ViewGraph graph(env);
        graph.update(label);
        graph.layout(size);
        const QImage whole = drawnInBands(graph, size, scale, {}, Qt::darkGray);
        for (bool across : {false, true}) {
          for (int offset = 0; offset < 7; ++offset) {
            const QImage banded = drawnInBands(graph, size, scale, bandsEvery(7, offset, size, scale, across), Qt::darkGray);
            EXPECT_EQ(banded, whole) << words << " at scale " << scale << " moved " << shift << (across ? " in columns" : " in rows")
                                     << " from " << offset;
          }
        }
      }
    }
  }
}

// A canvas keeps the texts it set with where they put ink: new words, wider than the last, show
// in a band that only they reach, in their new colour.
TEST(CanvasTexts, NewWordsShowInTheBandsTheyReach) {
  const Size size{80, 20};
  auto labelled = [](const char* words, Color color) {
    return Canvas([words, color](GraphicsContext& g, Size) { g.draw(Text(words).foregroundColor(color), {4, 3}, UnitPoint::topLeading()); });
  };
  for (double scale : {1.0, 2.0}) {
    EnvironmentValues env;
    env.displayScale = scale;
    ViewGraph changed(env), fresh(env);
    changed.update(labelled("5%", Color::white()));
    changed.layout(size);
    const std::vector<Rect> columns = bandsEvery(int(10 * scale), 0, size, scale, true);
    drawnInBands(changed, size, scale, columns, Qt::black);
    const View now = labelled("100 MB/s", Color::sRGB(0.9, 0.5, 0.1));
    changed.update(now);
    changed.layout(size);
    fresh.update(now);
    fresh.layout(size);
    EXPECT_EQ(drawnInBands(changed, size, scale, columns, Qt::black), drawnInBands(fresh, size, scale, {}, Qt::black))
        << "scale " << scale;
  }
}

// Bars of `heights`; a change redraws only the bars that differ.
View changingBars(const std::vector<double>& heights, std::shared_ptr<int> draws, std::shared_ptr<int> drawnBars) {
  constexpr double pitch = 12.5;
  const CanvasChange<std::vector<double>> change = [](const std::vector<double>& before, const std::vector<double>& now,
                                                      Size size) -> std::optional<Rect> {
    if (before.size() != now.size()) return std::nullopt;
    std::optional<Rect> part;
    for (std::size_t i = 0; i < now.size(); ++i)
      if (before[i] != now[i]) {
        const Rect column{{pitch * double(i), 0}, {pitch, size.height}};
        part = part ? part->unionWith(column) : column;
      }
    return part.value_or(Rect{});
  };
  return Canvas(heights, [heights, draws, drawnBars](GraphicsContext& g, Size size) {
    ++*draws;
    const std::optional<Rect> drawn = g.drawnBounds();
    for (std::size_t i = 0; i < heights.size(); ++i) {
      const Rect bar{{pitch * double(i) + 2, size.height - heights[i]}, {pitch - 4, heights[i]}};
      if (drawn && !bar.intersects(*drawn)) continue;
      ++*drawnBars;
      Path path;
      path.addRoundedRect(bar, 3);
      g.fill(path, Shading(Color::sRGB(0.2, 0.6, 0.9).withOpacity(0.8)));
    }
  }, change);
}

// A canvas that names the part a change redraws damages only that part and draws it again in its
// kept picture (and a direct drawing where it keeps none); a window repainting the damage then
// shows what one drawing the new values for the first time shows. A change of how the
// environment draws redraws it all.
TEST(KeptCanvases, AChangeOfAPartDamagesAndDrawsOnlyThatPart) {
  const std::vector<double> before{10, 30, 20, 40, 25, 15, 35, 5}, after{10, 30, 20, 40, 25, 15, 12, 5};
  for (bool keeps : {true, false}) {
    for (double scale : {1.0, 2.0}) {
      SCOPED_TRACE(std::string(keeps ? "kept" : "direct") + " at scale " + std::to_string(scale));
      auto draws = std::make_shared<int>(0), drawnBars = std::make_shared<int>(0);
      auto view = [&](const std::vector<double>& heights, ColorScheme scheme) {
        return changingBars(heights, draws, drawnBars).frame(FixedFrame{.width = 100, .height = 50}).padding(5).environment(&EnvironmentValues::colorScheme, scheme);
      };
      EnvironmentValues env;
      env.displayScale = scale;
      ViewGraph graph(env);
      graph.setKeepsPictures(keeps);
      graph.update(view(before, ColorScheme::dark));
      graph.layout({110, 60});
      (void)graph.takeDamage();
      QImage shown = drawnInBands(graph, {110, 60}, scale, {}, Qt::black);
      *drawnBars = 0;
      graph.update(view(after, ColorScheme::dark));
      graph.layout({110, 60});
      const std::vector<Rect> damaged = graph.takeDamagedAreas();
      ASSERT_EQ(damaged.size(), 1u);
      EXPECT_EQ(damaged[0], (Rect{{5 + 75, 5}, {12.5, 50}}));
      {
        QPainter p(&shown);
        p.scale(scale, scale);
        const QRect area = QRectF(damaged[0].minX(), damaged[0].minY(), damaged[0].width(), damaged[0].height()).toAlignedRect();
        p.fillRect(area, Qt::black);
        graph.draw(p, Rect{{double(area.x()), double(area.y())}, {double(area.width()), double(area.height())}});
      }
      // The changed bar alone, once for each band of the part its picture draws again that it meets.
      EXPECT_GE(*drawnBars, 1);
      EXPECT_LE(*drawnBars, keeps ? int(std::ceil(50 * scale / kPaintBandRows)) : 1);
      ViewGraph fresh(env);
      fresh.update(view(after, ColorScheme::dark));
      fresh.layout({110, 60});
      EXPECT_LE(largestChannelDifference(shown, drawnInBands(fresh, {110, 60}, scale, {}, Qt::black)), keeps ? 1 : 0);
      // The same values in the light scheme: all of it.
      graph.update(view(after, ColorScheme::light));
      graph.layout({110, 60});
      EXPECT_EQ(graph.takeDamage(), (Rect{{5, 5}, {100, 50}}));
    }
  }
}

// A window's backing store at scale 2 has a pixel ratio of 2: the painter scales by it by itself.
// A kept picture is copied at that ratio, and the part of it a change redraws lands where drawing
// the new values whole puts it (not at twice its scale).
TEST(KeptCanvases, APartRedrawnInAWindowAtItsPixelRatioLooksAsDrawnWhole) {
  const std::vector<double> before{10, 30, 20, 40, 25, 15, 35, 5}, after{10, 30, 20, 40, 25, 15, 12, 5};
  const Size size{110, 60};
  for (double scale : {1.0, 2.0}) {
    SCOPED_TRACE("at scale " + std::to_string(scale));
    auto draws = std::make_shared<int>(0), drawnBars = std::make_shared<int>(0);
    auto view = [&](const std::vector<double>& heights) {
      return changingBars(heights, draws, drawnBars).frame(FixedFrame{.width = 100, .height = 50}).padding(5);
    };
    EnvironmentValues env;
    env.displayScale = scale;
    QImage shown(int(size.width * scale), int(size.height * scale), QImage::Format_ARGB32_Premultiplied);
    shown.setDevicePixelRatio(scale);
    shown.fill(Qt::black);
    const auto repaint = [&](const ViewGraph& graph, const Rect& area) {
      QPainter p(&shown);
      p.fillRect(QRectF(area.minX(), area.minY(), area.width(), area.height()), Qt::black);
      graph.draw(p, area);
    };
    ViewGraph graph(env);
    graph.setKeepsPictures(true);
    graph.update(view(before));
    graph.layout(size);
    repaint(graph, Rect{{0, 0}, size});
    (void)graph.takeDamage();
    graph.update(view(after));
    graph.layout(size);
    for (const Rect& area : graph.takeDamagedAreas()) repaint(graph, area);
    ViewGraph fresh(env);
    fresh.update(view(after));
    fresh.layout(size);
    shown.setDevicePixelRatio(1);
    EXPECT_LE(largestChannelDifference(shown, drawnInBands(fresh, size, scale, {}, Qt::black)), 1);
  }
}

// A change of a few columns (a chart's newest point and its dot) draws that part of the kept
// picture in one pass, where band by band would draw its stretch of line once for every band; a
// part taller than three bands still goes band by band, so that no fill wakes Qt's thread pool.
TEST(KeptCanvases, ANarrowChangedPartIsDrawnInOnePass) {
  const std::vector<double> before{10, 30, 20, 40, 25, 15, 35, 5}, after{10, 30, 20, 40, 25, 15, 12, 5};
  struct Case {
    double scale;
    int passes;  // over the changed bar's column, 50 pt tall
  };
  for (const Case c : {Case{1, 1}, Case{2, int(std::ceil(100.0 / kPaintBandRows))}}) {
    SCOPED_TRACE("at scale " + std::to_string(c.scale));
    auto draws = std::make_shared<int>(0), drawnBars = std::make_shared<int>(0);
    auto view = [&](const std::vector<double>& heights) {
      return changingBars(heights, draws, drawnBars).frame(FixedFrame{.width = 100, .height = 50}).padding(5);
    };
    EnvironmentValues env;
    env.displayScale = c.scale;
    ViewGraph graph(env);
    graph.setKeepsPictures(true);
    graph.update(view(before));
    graph.layout({110, 60});
    (void)drawnInBands(graph, {110, 60}, c.scale, {}, Qt::black);
    *draws = 0;
    graph.update(view(after));
    graph.layout({110, 60});
    (void)graph.takeDamage();
    (void)drawnInBands(graph, {110, 60}, c.scale, {}, Qt::black);
    EXPECT_EQ(*draws, c.passes);
  }
}

// A shape keeps its outline between drawings; drawn again after its frame or its corners
// changed, it shows what a window drawing it for the first time shows.
// A brush holds the stops of its own gradient in its own colour scheme, converted from them,
// whatever gradients were painted before it (the converted stops of the lately painted ones are
// kept): gradients that differ in one stop's colour or place, or in a stop that takes the
// scheme's look, and more of them than are kept, painted round twice.
TEST(GradientBrushes, HoldTheirOwnStopsWhateverWasPaintedBefore) {
  const Gradient heat{{{Color::displayP3(0.2, 0.8, 0.3), 0}, {Color::displayP3(1, 0.8, 0.1), 0.5},
                       {Color::displayP3(1, 0.2, 0.2, 0.6), 1}}};
  Gradient recoloured = heat;
  recoloured.stops[1].color = Color::displayP3(1, 0.7, 0.1);
  Gradient moved = heat;
  moved.stops[1].location = 0.6;
  Gradient longer = heat;
  longer.stops.push_back({Color::sRGB(0, 0, 1), 1});
  const Gradient labelled{{{Color::label(), 0}, {Color::sRGB(1, 1, 1, 0), 1.2}}};
  const std::vector<Gradient> gradients{heat, recoloured, moved, longer, labelled};
  // Each stop converted on its own, as Qt keeps them.
  const auto converted = [](const Gradient& g, ColorScheme scheme) {
    QGradientStops stops;
    for (const GradientStop& s : g.stops) stops.append({std::clamp(s.location, 0.0, 1.0), toQColor(s.color, scheme)});
    QLinearGradient kept;
    kept.setStops(stops);
    return kept.stops();
  };
  for (int round = 0; round < 2; ++round)
    for (std::size_t i = 0; i < gradients.size(); ++i)
      for (ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
        const QBrush brush = toQBrush(Shading::linearGradient(gradients[i], {0, 0}, {0, 10}), scheme);
        ASSERT_TRUE(brush.gradient());
        EXPECT_EQ(brush.gradient()->stops(), converted(gradients[i], scheme))
            << "gradient " << i << (scheme == ColorScheme::dark ? ", dark" : ", light") << ", round " << round;
      }
  EXPECT_NE(converted(labelled, ColorScheme::dark), converted(labelled, ColorScheme::light));
}

TEST(PixelSnapping, AShapeDrawnAgainShowsItsNewFrameAndCorners) {
  auto card = [](double radius, double width) {
    return View(RoundedRectangle(radius).fill(Color::sRGB(0.2, 0.4, 0.8)).frame({.width = width, .height = 40}))
        .overlay(RoundedRectangle(radius).strokeBorder(ShapeStyle(Color::white()), 2));
  };
  auto drawn = [](ViewGraph& graph, std::optional<Rect> band = std::nullopt) {
    QImage image(100, 50, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    graph.draw(p, band);
    return image;
  };
  auto firstDrawing = [&](double radius, double width, std::optional<Rect> band = std::nullopt) {
    ViewGraph fresh;
    fresh.update(card(radius, width));
    fresh.layout({100, 50});
    return drawn(fresh, band);
  };
  ViewGraph graph;
  graph.update(card(4, 60));
  graph.layout({100, 50});
  drawn(graph);
  graph.update(card(4, 90));
  graph.layout({100, 50});
  EXPECT_EQ(drawn(graph), firstDrawing(4, 90));
  graph.update(card(16, 90));
  graph.layout({100, 50});
  EXPECT_EQ(drawn(graph), firstDrawing(16, 90));
  // A band inside the wide card, drawn again once the card is narrower than the band's reach.
  const Rect band{{50, 10}, {30, 20}};
  drawn(graph, band);
  graph.update(card(16, 60));
  graph.layout({100, 50});
  EXPECT_EQ(drawn(graph, band), firstDrawing(16, 60, band));
}

TEST(Shadows, ASoftShadowFadesOutBelowTheShapeItIsCastBy) {
  // A 20 pt square at the top of a clear 40 x 80 pt field, its shadow (radius 6) cast 8 pt down.
  View v = ZStack(Alignment::top(), {View(Color::clear()).frame({.width = 40, .height = 80}),
                                     Rectangle().fill(Color::white()).frame({.width = 20, .height = 20}).shadow(Color::black(), 6, 0, 8)});
  std::vector<int> alpha = columnAlpha(renderImage(v, {.scale = 2}), 40);  // the middle column
  const int bottom = 40;  // the square's lower edge, in pixels; the shadow's is 16 further down
  EXPECT_EQ(alpha[bottom - 2], 255);  // the square itself
  // Below it the shadow: dark at first, fading with distance, gone well within two radii (24 px).
  EXPECT_GT(alpha[bottom + 4], 100);
  for (int y = bottom + 4; y < bottom + 40; y += 4) EXPECT_GE(alpha[size_t(y)], alpha[size_t(y + 4)]) << y;
  EXPECT_GT(alpha[bottom + 16], 0);
  EXPECT_EQ(alpha[bottom + 16 + 24], 0);
}

TEST(SemanticColors, EachResolvesPerColourScheme) {
  for (Color c : {Color::label(), Color::secondaryLabel(), Color::tertiaryLabel(), Color::quaternaryLabel(),
                  Color::separator(), Color::accent(), Color::controlBackground(), Color::windowBackground()}) {
    EXPECT_NE(c.resolved(ColorScheme::light), c.resolved(ColorScheme::dark));
    EXPECT_EQ(c.resolved(ColorScheme::dark).semantic, SemanticColor::none);
  }
  // Opacity applied to a semantic colour carries over.
  EXPECT_DOUBLE_EQ(Color::label().withOpacity(0.5).resolved(ColorScheme::dark).opacity, 0.85 * 0.5);
  EXPECT_EQ(Color::sRGB(1, 0, 0).resolved(ColorScheme::dark), Color::sRGB(1, 0, 0));
}

TEST(SemanticColors, ASubtreePaintsThemInItsOwnScheme) {
  auto pixel = [](ColorScheme scheme) {
    QImage image = renderImage(Rectangle().fill(Color::label()).frame({.width = 4, .height = 4}).colorScheme(scheme),
                               {.scale = 1});
    return image.pixelColor(2, 2);
  };
  QColor light = pixel(ColorScheme::light), dark = pixel(ColorScheme::dark);
  EXPECT_EQ(light.red(), 0);
  EXPECT_EQ(dark.red(), 255);
  EXPECT_NEAR(light.alphaF(), 0.85, 0.01);
}

// A stack laid out at its ideal size offers its children no room across it; a divider in it
// still runs across the whole stack, as in a popover's column of options.
TEST(Pixels, ADividerSpansAStackLaidOutAtItsIdealSize) {
  const auto painted = [](const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)) > 0; };
  const QImage column = renderImage(
      VStack(HorizontalAlignment::center, 0, {View(Color::clear()).frame(FixedFrame{.width = 200, .height = 20}), Divider()}).fixedSize(),
      {.scale = 1});
  ASSERT_EQ(column.size(), QSize(200, 21));
  for (int x : {0, 50, 100, 199}) EXPECT_TRUE(painted(column, x, 20)) << "across, at x " << x;
  const QImage row = renderImage(
      HStack(VerticalAlignment::center, 0, {View(Color::clear()).frame(FixedFrame{.width = 10, .height = 50}), Divider()}).fixedSize(),
      {.scale = 1});
  ASSERT_EQ(row.size(), QSize(11, 50));
  for (int y : {0, 25, 49}) EXPECT_TRUE(painted(row, 10, y)) << "down, at y " << y;
}

}  // namespace
}  // namespace vorbel
