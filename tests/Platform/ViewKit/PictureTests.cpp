// Pictures: every primitive drawn on one sheet (kept as a test artifact), symbols and colours.
#include "Platform/Base/Log.h"
#include "Platform/ViewKit/Canvas.h"
#include "Platform/ViewKit/Image.h"
#include "Platform/ViewKit/Internal/SymbolMap.h"
#include "Platform/ViewKit/Rendering.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "tests/Platform/ViewKit/DrawnAtRatio.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>

#include <cmath>
#include <gtest/gtest.h>

namespace vorbel {
namespace {

const Color kRed = Color::sRGB(1, 0, 0);
const Color kP3Orange = Color::displayP3(0.9, 0.45, 0.1);

View cell(const std::string& caption, View content) {
  return VStack(4, {content.frame({.width = 60, .height = 40}), Text(caption).font(Font::system(9))});
}

View sheet() {
  Path zigzag;
  zigzag.addLines({{0, 30}, {15, 5}, {30, 30}, {45, 5}, {60, 30}});
  StrokeStyle dashed{.lineWidth = 3, .lineCap = LineCap::round, .lineJoin = LineJoin::round, .dash = {6, 4}};
  LinearGradient heat{Gradient::evenly({Color::sRGB(0.2, 0.8, 0.3), Color::sRGB(1, 0.8, 0), kRed}),
                      UnitPoint::leading(), UnitPoint::trailing()};
  View canvas = Canvas([](GraphicsContext& cx, Size size) {
    Path p;
    p.addEllipse({{0, 0}, size});
    cx.fill(p, Shading::linearGradient(Gradient::evenly({Color::black(), Color::white()}), {0, 0}, {size.width, 0}));
    GraphicsContext inner = cx;
    inner.translateBy(size.width / 2, size.height / 2);
    inner.rotate(Angle::degrees(45));
    Path bar;
    bar.addRect({{-20, -2}, {40, 4}});
    inner.fill(bar, kRed);
    cx.draw(Text("A").font(Font::system(14, FontWeight::bold)), {size.width / 2, size.height / 2});
    cx.draw(Image::systemName("bolt.fill"), {size.width, 0}, UnitPoint::topTrailing());
  });
  return VStack(HorizontalAlignment::leading, 12, {
      HStack(VerticalAlignment::top, 10, {
          cell("rect", Rectangle().fill(kRed)),
          cell("rounded", RoundedRectangle(12).fill(Color::sRGB(0, 0.4, 1))),
          cell("uneven", UnevenRoundedRectangle({.topLeading = 16, .bottomTrailing = 16}).fill(Color::gray(0.3))),
          cell("capsule", Capsule().fill(kP3Orange)),
          cell("circle", Circle().stroke(Color::black(), 2)),
          cell("border", RoundedRectangle(8).strokeBorder(Color::sRGB(0, 0.6, 0.3), 4)),
      }),
      HStack(VerticalAlignment::top, 10, {
          cell("path", PathShape(zigzag).stroke(Color::black(), dashed)),
          cell("gradient", Rectangle().fill(heat)),
          cell("clip", Rectangle().fill(kRed).clipShape(Circle())),
          cell("opacity", ZStack({Circle().fill(kRed), Circle().fill(kRed).offset(15, 0)}).opacity(0.4)),
          cell("rotate", Rectangle().fill(Color::sRGB(0.5, 0, 0.8)).frame({.width = 30, .height = 20})
                              .rotationEffect(Angle::degrees(30)).scaleEffect(1.3)),
          cell("shadow", RoundedRectangle(6).fill(Color::white()).frame({.width = 36, .height = 24})
                              .shadow(Color::black().withOpacity(0.5), 6, 0, 3)),
      }),
      HStack(VerticalAlignment::center, 10, {
          cell("canvas", canvas),
          cell("symbols", HStack(4, {Image::systemName("cpu"), Image::symbol("custom.graphics.card"), Image::systemName("fan")})
                              .font(Font::system(15, FontWeight::medium))),
          VStack(HorizontalAlignment::leading, 2, {
              HStack(VerticalAlignment::firstTextBaseline, 2, {
                  Text("1,234").font(Font::system(26, FontWeight::semibold)).monospacedDigit().tracking(0.26),
                  Text("rpm").font(Font::system(12, FontWeight::medium)).foregroundColor(Color::gray(0.5))}),
              Text("JetBrains Mono 0123").font(Font::system(11, FontWeight::regular, FontDesign::monospaced)),
              Text("A caption that is much too long to fit").font(Font::system(11)).lineLimit(1)
                  .truncationMode(TruncationMode::middle).frame({.width = 150, .alignment = Alignment::leading()}),
          }),
      }),
  }).padding(10).background(Color::white());
}

std::string artifactPath() {
  QDir dir(QCoreApplication::applicationDirPath());
  dir.mkpath("artifacts");
  return dir.filePath("artifacts/viewkit-primitives.png").toStdString();
}

TEST(PictureSheet, RendersEveryPrimitiveAtTwicePointSize) {
  ViewGraph graph;
  graph.update(sheet());
  Size size = graph.idealSize();
  QImage image = renderImage(sheet());
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), int(std::ceil(size.width * 2 - 1e-6)));
  EXPECT_EQ(image.height(), int(std::ceil(size.height * 2 - 1e-6)));

  // The first cell is the red rectangle at (10, 10) points, 60 x 40.
  EXPECT_EQ(image.pixelColor(2 * 40, 2 * 30), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(2 * 5, 2 * 5), QColor(255, 255, 255));  // the padding's background
  // The Display P3 capsule is painted in its sRGB equivalent.
  QColor orange = image.pixelColor(2 * (10 + 3 * 70 + 30), 2 * 30);
  Color expected = kP3Orange.toSRGB();
  EXPECT_NEAR(orange.redF(), expected.red, 0.01);
  EXPECT_NEAR(orange.greenF(), expected.green, 0.01);
  EXPECT_NEAR(orange.blueF(), expected.blue, 0.01);
  ASSERT_FALSE(writePng(image, artifactPath()).has_value());
  QImage reread(QString::fromStdString(artifactPath()));
  EXPECT_EQ(reread.size(), image.size());
}

TEST(PictureSheet, ClipAndOpacityPaintWhereExpected) {
  RenderOptions opts;
  opts.size = Size{40, 40};
  QImage clipped = renderImage(Rectangle().fill(kRed).clipShape(Circle()), opts);
  EXPECT_EQ(clipped.pixelColor(40, 40), QColor(255, 0, 0));
  EXPECT_EQ(clipped.pixelColor(2, 2).alpha(), 0);
  // Two overlapping views fade as one picture: the overlap is no darker than the rest.
  QImage faded = renderImage(ZStack({Rectangle().fill(kRed), Rectangle().fill(kRed)}).opacity(0.5), opts);
  EXPECT_NEAR(faded.pixelColor(40, 40).alphaF(), 0.5, 0.01);
  // A given size renders at that size whatever the content.
  EXPECT_EQ(renderImage(Text("x"), opts).size(), QSize(80, 80));
  RenderOptions empty;
  EXPECT_TRUE(renderImage(EmptyView(), empty).isNull());
}

TEST(PictureSheet, ScreenshotSizesFollowThePointSize) {
  QImage image = renderImage(Rectangle().fill(Color::black()).frame({.width = 300, .height = 200}));
  EXPECT_EQ(image.size(), QSize(600, 400));
}

TEST(Symbols, KnownNamesDrawAndUnknownNamesAreLoggedOnce) {
  EXPECT_TRUE(symbolExists("cpu"));
  EXPECT_TRUE(symbolExists("custom.graphics.card"));
  EXPECT_FALSE(symbolExists("Custom.graphics.card"));  // the prefix is case-sensitive
  EXPECT_FALSE(symbolExists("custom.../../etc/passwd"));

  ViewGraph g;
  g.update(Image::systemName("cpu").font(Font::system(13)));
  Size s = g.idealSize();
  EXPECT_NEAR(s.width, 15.6, 1e-9);
  EXPECT_EQ(s.width, s.height);

  // A name of its own in each run of the test: the program logs an unknown name once per
  // process, and tests may run again in the same one.
  static int run = 0;
  const std::string unknownName = "no.such.symbol" + std::to_string(++run);
  LogCapture capture;
  ViewGraph unknown;
  unknown.update(HStack({Image::systemName(unknownName), Image::systemName(unknownName)}));
  EXPECT_EQ(unknown.idealSize().width, 8);  // two empty images and the spacing between them
  auto lines = capture.lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [&](const LogLine& l) { return l.message.find('"' + unknownName + '"') != std::string::npos; }),
            1);
}

// On a screen of pixel ratio 2 a custom symbol is drawn from its vector shape at that ratio,
// as sharp as at ratio 1 drawn twice as large, never a ratio-1 picture enlarged.
TEST(Symbols, CustomSymbolsAreDrawnAtTheDevicePixelRatio) {
  ViewGraph graph;
  graph.update(Image::symbol("custom.graphics.card").font(Font::system(13)).foregroundStyle(Color::black()));
  graph.layout(graph.idealSize());
  EXPECT_EQ(testing::drawnAtRatio(graph, 2, 1), testing::drawnAtRatio(graph, 1, 2));
}

TEST(Symbols, EveryMappedNameHasAGlyphInTheIconFont) {
  for (std::string_view name : mappedSymbolNames()) EXPECT_TRUE(symbolExists(std::string(name))) << name;
  for (const char* custom : {"custom.graphics.card", "custom.memory", "custom.memory.fill"})
    EXPECT_TRUE(symbolExists(custom)) << custom;
}

// The share of the inked area where two symbols, drawn the same size, differ.
double glyphDifference(const std::string& a, const std::string& b) {
  const RenderOptions options{.scale = 2, .size = Size{24, 24}};
  const auto draw = [&](const std::string& name) {
    return renderImage(View(Image::systemName(name)).font(Font::system(20)).foregroundStyle(Color::black()), options);
  };
  const QImage first = draw(a), second = draw(b);
  int inked = 0, differing = 0;
  for (int y = 0; y < first.height(); ++y) {
    for (int x = 0; x < first.width(); ++x) {
      const int alphaA = qAlpha(first.pixel(x, y)), alphaB = qAlpha(second.pixel(x, y));
      if (alphaA > 128 || alphaB > 128) ++inked;
      if (std::abs(alphaA - alphaB) > 128) ++differing;
    }
  }
  return inked == 0 ? 0 : static_cast<double>(differing) / inked;
}

// Rows of one settings page set these names next to each other; each pair must be told apart.
TEST(Symbols, NamesShownSideBySideDrawDifferentGlyphs) {
  for (const auto& [a, b] : {std::pair{"internaldrive", "internaldrive.fill"}, {"thermometer.high", "thermometer.sun"}}) {
    EXPECT_GT(glyphDifference(a, b), 0.25) << a << " and " << b;
  }
}

TEST(Colors, DisplayP3IsConvertedToSRGB) {
  Color gray = Color::displayP3(0.5, 0.5, 0.5, 0.7).toSRGB();
  EXPECT_NEAR(gray.red, 0.5, 1e-6);
  EXPECT_NEAR(gray.blue, 0.5, 1e-6);
  EXPECT_EQ(gray.opacity, 0.7);
  Color red = Color::displayP3(1, 0, 0).toSRGB();  // outside sRGB: clipped
  EXPECT_EQ(red.red, 1);
  EXPECT_EQ(red.green, 0);
  Color mid = Color::displayP3(0.8, 0.4, 0.2).toSRGB();
  EXPECT_GT(mid.red, 0.8);  // the same colour needs more red in the smaller gamut
  EXPECT_LT(mid.green, 0.4);
  // Conversions are kept: many colours converted in turn, twice over, each keep their own result.
  std::vector<Color> first;
  for (int i = 0; i < 100; ++i) first.push_back(Color::displayP3(0.3 + i / 250.0, 0.5 - i / 500.0, 0.3, 0.5).toSRGB());
  for (int i = 99; i >= 0; --i) {
    const Color again = Color::displayP3(0.3 + i / 250.0, 0.5 - i / 500.0, 0.3, 0.5).toSRGB();
    EXPECT_EQ(again.red, first[i].red);
    EXPECT_EQ(again.green, first[i].green);
    EXPECT_EQ(again.opacity, 0.5);
  }
  for (int i = 1; i < 100; ++i) EXPECT_GE(first[i].red, first[i - 1].red) << i;  // more red in, more out
  EXPECT_NE(first[10].red, first[11].red);
}

}  // namespace
}  // namespace vorbel
