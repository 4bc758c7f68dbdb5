// Rectangles on whole device pixels filled through the aliased fill or a copy of opaque pixels
// show the pixels of Qt's antialiased fill.
#include "Platform/ViewKit/Layers/WholePixelFill.h"
#include "tests/Support/NoisyPixels.h"

#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <string>

namespace vorbel {
namespace {

struct FillCase {
  std::string name;
  QRectF rect;
  double scale = 1;  // the painter's
  double ratio = 1;  // the device's pixel ratio
  QColor color = QColor(30, 160, 220, 150);
  double opacity = 1;
  enum Clip { none, band, round } clip = none;
};

// How a case is filled.
enum class FillBy { qt, wholePixels, rectangle };

// `c` filled on a noisy picture, antialiased, by QPainter::fillRect, fillWholePixels or fillRectangle.
QImage filledRect(const QImage& under, const FillCase& c, FillBy by) {
  QImage image = under;
  image.setDevicePixelRatio(c.ratio);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(c.opacity);
  if (c.clip == FillCase::band) p.setClipRect(QRectF(0, 7, 80, 9));
  if (c.clip == FillCase::round) {
    QPainterPath round;
    round.addEllipse(QRectF(2.5, 3.25, 40, 30));
    p.setClipPath(round);
  }
  p.scale(c.scale, c.scale);
  const ClipShape clip = c.clip == FillCase::round ? ClipShape::mayBePath : ClipShape::rectangles;
  switch (by) {
    case FillBy::qt: p.fillRect(c.rect, c.color); break;
    case FillBy::wholePixels: fillWholePixels(p, c.rect, c.color, clip); break;
    case FillBy::rectangle: fillRectangle(p, c.rect, c.color, clip); break;
  }
  EXPECT_TRUE(p.testRenderHint(QPainter::Antialiasing)) << c.name << ": the painter is left antialiased";
  return image;
}

// Rectangles on whole device pixels at scales 1, 1.5 and 2 (painted scaled or on a device of that
// ratio), translucent or opaque, at part opacity, through a band or a round clip, some filled in
// parts for their height.
TEST(WholePixelFill, ShowsThePixelsOfTheAntialiasedFill) {
  const QColor opaque(230, 90, 20);
  const FillCase cases[] = {
      {"whole pixels", {3, 4, 11, 20}},
      {"opaque", {3, 4, 11, 20}, 1, 1, opaque},
      {"at part opacity", {3, 4, 11, 20}, 1, 1, opaque, 0.6},
      {"translucent at part opacity", {3, 4, 11, 20}, 1, 1, QColor(30, 160, 220, 150), 0.6},
      {"faint at part opacity", {3, 4, 11, 20}, 1, 1, QColor(255, 255, 255, 15), 0.35},
      {"through a band", {3, 4, 11, 20}, 1, 1, opaque, 1, FillCase::band},
      {"through a round clip", {3, 4, 11, 20}, 1, 1, QColor(255, 255, 255, 15), 1, FillCase::round},
      {"at scale 2 from half a point", {3.5, 4.5, 11, 20}, 2},
      {"on a device of ratio 2", {3.5, 4.5, 11, 20}, 1, 2},
      {"at scale 1.5 on thirds of a point", {2.0 / 3, 4.0 / 3, 8, 14}, 1.5},
      {"on a device of ratio 1.5", {2, 4, 8, 14}, 1, 1.5, opaque, 0.6, FillCase::round},
      {"taller than Qt blends on one thread, at scale 2", {3, 2.5, 11, 95}, 2},
      {"taller than Qt blends on one thread, on a device of ratio 1.5", {2, 4.0 / 3, 8, 120}, 1, 1.5, opaque, 0.6},
      {"opaque at scale 2 from half a point", {3.5, 4.5, 11, 20}, 2, 1, opaque},
      {"opaque on a device of ratio 2", {3.5, 4.5, 11, 20}, 1, 2, opaque},
      {"opaque on a device of ratio 1.5", {2, 4, 8, 14}, 1, 1.5, opaque},
      {"opaque through a band", {3, 4, 11, 20}, 1, 1, opaque, 1, FillCase::band},
      {"opaque through a round clip", {3, 4, 11, 20}, 1, 1, opaque, 1, FillCase::round},
      {"opaque, taller than Qt blends on one thread, at scale 2", {3, 2.5, 11, 95}, 2, 1, opaque},
      {"opaque, almost so", {3, 4, 11, 20}, 1, 1, QColor(230, 90, 20, 254)},
  };
  for (const FillCase& c : cases) {
    const QImage under = testing::noisyBackdrop(QSize(80, 200), 11);
    EXPECT_TRUE(testing::samePixels(filledRect(under, c, FillBy::qt), filledRect(under, c, FillBy::wholePixels))) << c.name;
  }
}

// Fills one after another on one picture, opaque and not, of other colours and sizes, wider
// and taller than those before them and not: each shows its own colour over its own pixels.
TEST(WholePixelFill, EachOfSuccessiveFillsShowsItsOwnColour) {
  struct Fill {
    QRectF rect;
    QColor color;
  };
  const Fill fills[] = {
      {{3, 4, 5, 6}, QColor(230, 90, 20)},    {{10, 2, 9, 30}, QColor(230, 90, 20)},
      {{20, 3, 4, 4}, QColor(20, 200, 90)},   {{25, 1, 30, 12}, QColor(20, 200, 90)},
      {{2, 40, 6, 8}, QColor(90, 20, 230, 120)}, {{9, 40, 12, 50}, QColor(200, 200, 20)},
      {{30, 40, 3, 3}, QColor(200, 200, 20)}, {{40, 40, 20, 120}, QColor(20, 90, 230)},
  };
  const QImage under = testing::noisyBackdrop(QSize(80, 200), 5);
  for (const double ratio : {1.0, 2.0}) {
    QImage expected = under, filled = under;
    for (QImage* image : {&expected, &filled}) image->setDevicePixelRatio(ratio);
    QPainter reference(&expected), painter(&filled);
    for (QPainter* p : {&reference, &painter}) p->setRenderHint(QPainter::Antialiasing);
    for (const Fill& f : fills) {
      const QRectF r(f.rect.topLeft() / ratio, f.rect.size() / ratio);
      reference.fillRect(r, f.color);
      fillWholePixels(painter, r, f.color, ClipShape::rectangles);
    }
    reference.end();
    painter.end();
    EXPECT_TRUE(testing::samePixels(expected, filled)) << "at ratio " << ratio;
  }
}

// A rectangle is filled as Qt fills it wherever it lies: on whole pixels, within one, or a hair
// from them.
TEST(WholePixelFill, RectanglesShowThePixelsOfTheAntialiasedFill) {
  const QColor opaque(230, 90, 20);
  const FillCase cases[] = {
      {"on whole pixels", {3, 4, 11, 20}, 1, 1, opaque},
      {"within pixels", {3.5, 4.25, 11, 20}, 1, 1, opaque},
      {"a hair from whole pixels", {3 + 1e-9, 4, 11 - 2e-9, 20 + 3e-9}, 1, 1, opaque},
      {"translucent on whole pixels at scale 2", {3.5, 4.5, 11, 20}, 2},
      {"within pixels at scale 2", {3.25, 4.5, 11, 20}, 2, 1, opaque},
      {"on whole pixels of a device of ratio 2, through a band", {3.5, 4.5, 11, 20}, 1, 2, opaque, 1, FillCase::band},
      {"through a round clip", {3, 4, 11, 20}, 1, 1, opaque, 1, FillCase::round},
  };
  for (const FillCase& c : cases) {
    const QImage under = testing::noisyBackdrop(QSize(80, 200), 3);
    EXPECT_TRUE(testing::samePixels(filledRect(under, c, FillBy::qt), filledRect(under, c, FillBy::rectangle))) << c.name;
  }
}

}  // namespace
}  // namespace vorbel
