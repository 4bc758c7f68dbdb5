// Rounded outlines cut down to the rows a painter's clip reaches fill those rows with the pixels
// the whole outline fills there, and are not cut where that could differ.
#include "Platform/ViewKit/Layers/OutlineCut.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace vorbel {
namespace {

QImage backdrop(QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  std::mt19937 random(7);
  for (int y = 0; y < size.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      const int a = int(random() % 256);
      line[x] = qPremultiply(qRgba(int(random() % 256), int(random() % 256), int(random() % 256), a));
    }
  }
  return image;
}

struct Outline {
  QRectF rect;
  double radius;
  unsigned corners;
};

// `outline` filled through a clip of device rows [top, top + rows), whole or cut.
QImage filled(const QImage& under, double scale, const Outline& o, double top, int rows, QColor color, bool cut,
              bool* wasCut = nullptr) {
  QImage image = under;
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setClipRect(QRectF(0, top, image.width(), rows));
  p.scale(scale, scale);
  const std::optional<ClipRows> clipRows = clipRowsOf(p);
  const std::optional<QPainterPath> inRows =
      cut && clipRows ? roundedOutlineInRows(o.rect, o.radius, o.corners, *clipRows) : std::nullopt;
  if (wasCut) *wasCut = inRows.has_value();
  p.fillPath(inRows.value_or(roundedOutline(o.rect, o.radius, o.corners)), color);
  return image;
}

bool samePixels(const QImage& a, const QImage& b) {
  for (int y = 0; y < a.height(); ++y)
    if (std::memcmp(a.constScanLine(y), b.constScanLine(y), std::size_t(a.bytesPerLine())) != 0) return false;
  return true;
}

// Bands across tall and short outlines rounded at some corners (a bar painted in bands rounds
// only the corners a band reaches), at fractions of a pixel, at scales 1 and 2, through a top
// or bottom corner's last row (the other end is cut then), translucent or not.
TEST(OutlineCut, RowsTheClipReachesShowThePixelsOfTheWholeOutline) {
  struct Shape {
    double width, height, radius;
  };
  const Shape shapes[] = {{11, 131.7, 3}, {11, 40.25, 3}, {2.5, 60, 1}, {40.3, 17.6, 5.5}, {15, 2, 1}, {7.75, 90.1, 0.5}};
  const unsigned cornerSets[] = {15, 3, 12, 1, 4, 9};
  const QPointF origins[] = {{0, 0}, {1.25, 0.5}, {2.3, 3.77}, {0.5, 7.125}};
  const QColor colors[] = {QColor(230, 90, 20), QColor(30, 160, 220, 150)};
  int cut = 0, compared = 0;
  for (const double scale : {1.0, 2.0}) {
    const QImage under = backdrop(QSize(int(64 * scale), int(150 * scale)));
    for (const Shape& s : shapes)
      for (const unsigned corners : cornerSets)
        for (const QPointF& origin : origins)
          for (int row = -5; row < under.height(); row += 13) {
            const double top = row + (row % 3 == 0 ? 0.4 : 0);  // some clips end within a row
            const Outline outline{{origin + QPointF(2, 3), QSizeF(s.width, s.height)}, s.radius, corners};
            const QColor color = colors[compared % 2];
            const int rows = 4 + compared % 27;
            bool wasCut = false;
            const QImage whole = filled(under, scale, outline, top, rows, color, false);
            const QImage inRows = filled(under, scale, outline, top, rows, color, true, &wasCut);
            ++compared;
            cut += wasCut;
            ASSERT_TRUE(samePixels(whole, inRows))
                << "scale " << scale << ", " << s.width << " x " << s.height << " rounded " << s.radius << " at corners "
                << corners << ", origin " << origin.x() << ", " << origin.y() << ", rows " << top << " + " << rows;
          }
  }
  EXPECT_GT(cut, compared / 5);  // the bands that reach part of a tall outline, with an end beyond
}

// Where cutting could change what shows, the outline is left whole: no end square and beyond
// the rows, a turned or flipped painter, a painter without a clip.
TEST(OutlineCut, OutlinesThatCouldShowOtherwiseAreNotCut) {
  QImage image(100, 200, QImage::Format_ARGB32_Premultiplied);
  const QRectF tall(10, 10, 20, 170);
  struct Case {
    std::string name;
    unsigned corners;
    QRect clip;  // none: not clipped
    double turn = 0;
    double flip = 1;
    bool cut;
  };
  const Case cases[] = {
      {"a bar rounded at the rows of its top", 3, {0, 8, 100, 20}, 0, 1, true},
      {"its bottom cut under a top corner's last row", 3, {0, 15, 100, 20}, 0, 1, true},
      {"rounded ends beyond the rows", 15, {0, 80, 100, 20}, 0, 1, false},
      {"a rounded end beyond the rows, the other within", 3, {0, 150, 100, 50}, 0, 1, false},
      {"within the rows", 3, {0, 0, 100, 200}, 0, 1, false},
      {"outside the rows", 3, {0, 185, 100, 10}, 0, 1, false},
      {"not clipped", 3, {}, 0, 1, false},
      {"turned", 3, {0, 8, 100, 20}, 30, 1, false},
      {"flipped", 3, {0, 8, 100, 20}, 0, -1, false},
  };
  for (const Case& c : cases) {
    QPainter p(&image);
    if (!c.clip.isNull()) p.setClipRect(c.clip);
    p.rotate(c.turn);
    p.scale(1, c.flip);
    const std::optional<ClipRows> rows = clipRowsOf(p);
    EXPECT_EQ(rows && roundedOutlineInRows(tall, 4, c.corners, *rows).has_value(), c.cut) << c.name;
  }
}

}  // namespace
}  // namespace vorbel
