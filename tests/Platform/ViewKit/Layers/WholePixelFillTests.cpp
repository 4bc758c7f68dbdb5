// Rectangles on whole device pixels filled through the aliased fill show the pixels of Qt's
// antialiased fill.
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

// `c` filled on a noisy picture, antialiased, by QPainter::fillRect or by fillWholePixels.
QImage filledRect(const QImage& under, const FillCase& c, bool throughWholePixels) {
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
  if (throughWholePixels) {
    fillWholePixels(p, c.rect, c.color, c.clip == FillCase::round ? ClipShape::mayBePath : ClipShape::rectangles);
    EXPECT_TRUE(p.testRenderHint(QPainter::Antialiasing)) << c.name << ": the painter is left antialiased";
  } else {
    p.fillRect(c.rect, c.color);
  }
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
  };
  for (const FillCase& c : cases) {
    const QImage under = testing::noisyBackdrop(QSize(80, 200), 11);
    EXPECT_TRUE(testing::samePixels(filledRect(under, c, false), filledRect(under, c, true))) << c.name;
  }
}

}  // namespace
}  // namespace vorbel
