#include "Platform/Desktop/Hosting/PaintBands.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorbel {
namespace {

// A chart's newest columns, 200 rows high, beside a changed figure and its icon: the region
// cuts the column at each of their edges.
QRegion columnBesideFigure() { return QRegion(792, 99, 26, 200) + QRegion(849, 106, 54, 50) + QRegion(823, 119, 24, 24); }

// Bands cover exactly the device pixels of the painted area, each on whole device pixels and
// at most kPaintBandRows rows high (a small area's or a sliver's at most kSmallPaintAreaSide), at
// any pixel ratio.
TEST(PaintBands, CoverTheAreaInShortBandsOnWholeDevicePixels) {
  struct Case {
    QRegion region;
    double ratio;
  };
  const Case cases[] = {
      {QRegion(0, 0, 400, 500), 1},
      {QRegion(3, 7, 50, 29), 1},
      {QRegion(10, 10, 100, 100) + QRegion(10, 300, 40, 61), 2},
      {QRegion(1, 1, 333, 97), 1.5},
      {QRegion(5, 5, 20, 3), 3},
      {columnBesideFigure(), 1},
      {columnBesideFigure(), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ratio);
    QRegion device;
    for (const QRectF& band : paintBands(c.region, c.ratio)) {
      const QRectF d(band.topLeft() * c.ratio, band.size() * c.ratio);
      for (double edge : {d.left(), d.top(), d.right(), d.bottom()}) EXPECT_NEAR(edge, std::round(edge), 1e-9);
      EXPECT_LE(d.height(), windowPassRows(int(std::round(d.width())), int(std::round(d.height()))) + 1e-9);
      const QRect whole = d.toRect();
      EXPECT_TRUE((device & whole).isEmpty());  // no band paints over another
      device += whole;
    }
    QRegion expected;
    for (const QRect& r : c.region)
      expected += QRectF(QPointF(r.topLeft()) * c.ratio, QSizeF(r.size()) * c.ratio).toAlignedRect();
    EXPECT_TRUE((device ^ expected).isEmpty());  // the same pixels, however the region cut them
  }
}

// A rectangle the region cut where its neighbours begin and end is painted in as few bands as
// if it stood alone; a small one (the figure and its icon, at most kSmallPaintAreaSide device
// pixels each way) in one, a sliver (the column at scale 1, no wider than kPaintBandRows device
// pixels) in bands as high as a small one.
TEST(PaintBands, JoinTheRegionsPiecesOfOneRectangleAgain) {
  ASSERT_GT(columnBesideFigure().rectCount(), 3);
  EXPECT_EQ(paintBands(columnBesideFigure(), 1).size(), 3u + 1u + 1u);  // 200, 50 and 24 rows
  EXPECT_EQ(paintBands(columnBesideFigure(), 2).size(), 14u + 4u + 1u);  // the column 52, the figure 108 pixels wide
}

// A repaint rectangle grows to edges on whole device pixels of the window, holding all it held,
// by less than one step; at whole ratios, or ones with no short step, it stays as it is.
TEST(PaintBands, RepaintRectanglesGrowToWholeDevicePixels) {
  struct Case {
    QRect rect;
    double ratio;
    QPoint origin;
    QRect expected;
  };
  const Case cases[] = {
      {QRect(53, 107, 40, 34), 1, {}, QRect(53, 107, 40, 34)},
      {QRect(53, 107, 40, 34), 2, {}, QRect(53, 107, 40, 34)},
      {QRect(53, 107, 40, 34), 1.5, {}, QRect(52, 106, 42, 36)},
      {QRect(53, 107, 40, 34), 1.5, {1, 0}, QRect(53, 106, 40, 36)},
      {QRect(53, 107, 40, 34), 1.25, {}, QRect(52, 104, 44, 40)},
      {QRect(-3, -1, 5, 2), 1.5, {}, QRect(-4, -2, 6, 4)},
      {QRect(53, 107, 40, 34), 1.0 / 3 + 1, {}, QRect(51, 105, 42, 36)},
      {QRect(53, 107, 40, 34), 1.2345678, {}, QRect(53, 107, 40, 34)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ratio);
    const QRect aligned = deviceAlignedRect(c.rect, c.ratio, c.origin);
    EXPECT_EQ(aligned, c.expected);
    EXPECT_TRUE(aligned.contains(c.rect));
  }
  for (const Case& c : cases) {
    if (c.expected == c.rect) continue;
    const QRect aligned = deviceAlignedRect(c.rect, c.ratio, c.origin);
    for (int edge : {aligned.left() + c.origin.x(), aligned.x() + aligned.width() + c.origin.x(),
                     aligned.top() + c.origin.y(), aligned.y() + aligned.height() + c.origin.y()}) {
      EXPECT_NEAR(edge * c.ratio, std::round(edge * c.ratio), 1e-6) << edge;
    }
  }
}

}  // namespace
}  // namespace vorbel
