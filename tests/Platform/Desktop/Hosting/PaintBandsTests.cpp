#include "Platform/Desktop/Hosting/PaintBands.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorbel {
namespace {

// Bands cover exactly the device pixels of the painted area, each on whole device pixels and
// at most kPaintBandRows rows high, at any pixel ratio.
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ratio);
    QRegion device;
    for (const QRectF& band : paintBands(c.region, c.ratio)) {
      const QRectF d(band.topLeft() * c.ratio, band.size() * c.ratio);
      for (double edge : {d.left(), d.top(), d.right(), d.bottom()}) EXPECT_NEAR(edge, std::round(edge), 1e-9);
      EXPECT_LE(d.height(), kPaintBandRows + 1e-9);
      const QRect whole = d.toRect();
      EXPECT_TRUE((device & whole).isEmpty());  // no band paints over another
      device += whole;
    }
    QRegion expected;
    for (const QRect& r : c.region)
      expected += QRectF(QPointF(r.topLeft()) * c.ratio, QSizeF(r.size()) * c.ratio).toAlignedRect();
    EXPECT_EQ(device, expected);
  }
}

}  // namespace
}  // namespace vorbel
