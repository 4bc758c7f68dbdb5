// Crisp pixels, soft shadows and the colours of the desktop's appearance.
#include "Platform/ViewKit/Internal/Drawing.h"
#include "Platform/ViewKit/Rendering.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/ViewGraph.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

// Alpha of every pixel row in one column, top to bottom.
std::vector<int> columnAlpha(const QImage& image, int x) {
  std::vector<int> out;
  for (int y = 0; y < image.height(); ++y) out.push_back(qAlpha(image.pixel(x, y)));
  return out;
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

}  // namespace
}  // namespace vorbel
