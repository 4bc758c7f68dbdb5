// Outlines cut down to the rows a painter's clip reaches fill those rows with the pixels the
// whole outline fills there, and are not cut where that could differ.
#include "Platform/ViewKit/Layers/OutlineCut.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace vorbel {
namespace {

// A rounded rectangle as layers fill one: all corners rounded as Qt rounds them, or only some,
// the others square (a bar painted in bands rounds only the corners a band reaches).
QPainterPath rounded(const QRectF& r, double c, unsigned corners) {
  QPainterPath p;
  if (corners == 15) {
    p.addRoundedRect(r, c, c);
    return p;
  }
  const double x = r.x(), y = r.y(), w = r.width(), h = r.height(), d = 2 * c;
  const auto corner = [&](unsigned bit, QRectF arc, double start, QPointF square) {
    if (corners & bit) p.arcTo(arc, start, -90);
    else p.lineTo(square);
  };
  p.arcMoveTo(x, y, d, d, 180);
  corner(1, {x, y, d, d}, 180, {x, y});
  corner(2, {x + w - d, y, d, d}, 90, {x + w, y});
  corner(4, {x + w - d, y + h - d, d, d}, 0, {x + w, y + h});
  corner(8, {x, y + h - d, d, d}, 270, {x, y + h});
  p.closeSubpath();
  return p;
}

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

// `outline` filled through a clip of device rows [top, top + rows), whole or cut.
QImage filled(const QImage& under, double scale, const QPainterPath& outline, double top, int rows, QColor color,
              bool cut, bool* wasCut = nullptr) {
  QImage image = under;
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setClipRect(QRectF(0, top, image.width(), rows));
  p.scale(scale, scale);
  const std::optional<QPainterPath> inRows = cut ? outlineCutToClipRows(p, outline) : std::nullopt;
  if (wasCut) *wasCut = inRows.has_value();
  p.fillPath(inRows.value_or(outline), color);
  return image;
}

bool samePixels(const QImage& a, const QImage& b) {
  for (int y = 0; y < a.height(); ++y)
    if (std::memcmp(a.constScanLine(y), b.constScanLine(y), std::size_t(a.bytesPerLine())) != 0) return false;
  return true;
}

TEST(OutlineCut, RowsTheClipReachesShowThePixelsOfTheWholeOutline) {
  struct Shape {
    double width, height, radius;
  };
  const Shape shapes[] = {{11, 131.7, 3}, {11, 40.25, 3}, {2.5, 60, 1}, {40.3, 17.6, 5.5}, {15, 2, 1}, {7.75, 90.1, 0}};
  const unsigned cornerSets[] = {15, 3, 12, 1, 4, 9, 0};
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
            const QPainterPath outline = rounded({origin + QPointF(2, 3), QSizeF(s.width, s.height)}, s.radius, corners);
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
  EXPECT_GT(cut, compared / 5);  // the bands that reach part of a tall outline, with no corner beyond
}

// Where cutting could change what shows, the outline is left whole: a curve or a slanted side
// across a cut row, a turned painter, a painter without a clip, an outline within the rows.
TEST(OutlineCut, OutlinesThatCouldShowOtherwiseAreNotCut) {
  QImage image(100, 200, QImage::Format_ARGB32_Premultiplied);
  QPainterPath slanted;
  slanted.addPolygon(QPolygonF({{10, 10}, {40, 10}, {45, 180}, {10, 180}}));
  slanted.closeSubpath();
  QPainterPath circle;
  circle.addEllipse(QRectF(10, 10, 60, 170));
  const QPainterPath bar = rounded({10, 10, 20, 170}, 4, 3);  // as its top is repainted
  const QPainterPath card = rounded({10, 10, 20, 170}, 4, 15);
  struct Case {
    std::string name;
    QPainterPath outline;
    QRect clip;  // none: not clipped
    double turn = 0;
    bool cut;
  };
  const Case cases[] = {
      {"a bar rounded at the rows of its top", bar, {0, 8, 100, 20}, 0, true},
      {"corners beyond the rows", card, {0, 80, 100, 20}, 0, false},
      {"a slanted side", slanted, {0, 80, 100, 20}, 0, false},
      {"curves across the rows", circle, {0, 80, 100, 20}, 0, false},
      {"within the rows", bar, {0, 0, 100, 200}, 0, false},
      {"not clipped", bar, {}, 0, false},
      {"turned", bar, {0, 8, 100, 20}, 30, false},
  };
  for (const Case& c : cases) {
    QPainter p(&image);
    if (!c.clip.isNull()) p.setClipRect(c.clip);
    p.rotate(c.turn);
    EXPECT_EQ(outlineCutToClipRows(p, c.outline).has_value(), c.cut) << c.name;
  }
}

}  // namespace
}  // namespace vorbel
