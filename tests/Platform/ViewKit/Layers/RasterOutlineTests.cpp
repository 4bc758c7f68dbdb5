// The outline worked out for a path is the one Qt rasterises: filled as a polygon of those points,
// it shows the very pixels the path shows, curves, fractions of a pixel, scales, negative
// coordinates and all.
#include "Platform/ViewKit/Layers/RasterOutline.h"
#include "Platform/ViewKit/Layers/OutlineCut.h"
#include "tests/Support/NoisyPixels.h"

#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

namespace vorbel {
namespace {

// `points` from `origin` (in 1/64 of a pixel) as a path of straight lines on the device.
QPainterPath polygonOf(const std::vector<QPoint>& points, QPoint origin, Qt::FillRule rule) {
  QPainterPath polygon;
  polygon.setFillRule(rule);
  bool starts = false;
  for (const QPoint& p : points) {
    if (p.x() == INT_MIN) {
      polygon.closeSubpath();
      starts = true;
      continue;
    }
    const QPointF at(origin.x() + p.x() / 64.0, origin.y() + p.y() / 64.0);
    if (starts) polygon.moveTo(at);
    else polygon.lineTo(at);
    starts = false;
  }
  polygon.closeSubpath();
  return polygon;
}

// Whether the outline worked out for `path` under `t` from `origin`, filled as a polygon over
// `under`, shows the pixels Qt's fill of the path shows there.
bool outlineShowsThePath(const QImage& under, const QPainterPath& path, const QTransform& t, QPoint origin, QColor color) {
  std::vector<QPoint> points;
  if (!rasterOutline(path, t, origin, points)) return false;
  QImage curved = under, straight = under;
  {
    QPainter p(&curved);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(t);
    p.fillPath(path, color);
  }
  {
    QPainter p(&straight);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(polygonOf(points, origin, path.fillRule()), color);
  }
  return testing::samePixels(curved, straight);
}

TEST(RasterOutline, FilledAsAPolygonItShowsThePixelsOfThePath) {
  const QImage under = testing::noisyBackdrop({90, 90}, 7);
  std::mt19937 random(9);
  std::uniform_real_distribution<double> place(-6, 30), size(2, 24), radius(0.5, 9);
  struct Scale {
    double x, y;
  };
  int compared = 0;
  for (const Scale s : {Scale{1, 1}, Scale{1.5, 1.5}, Scale{2, 2}, Scale{1.5, 2}, Scale{-1, 1}}) {
    for (int i = 0; i < 300; ++i) {
      const QRectF r(place(random), place(random), size(random), size(random));
      QPainterPath path;
      switch (i % 3) {
        case 0: path = roundedOutline(r, std::min(radius(random), std::min(r.width(), r.height()) / 2), unsigned(1 + i % 15)); break;
        case 1: path.addEllipse(r); break;
        default:
          path.addRoundedRect(r, 3.1, 2.2);
          path.addEllipse(r.adjusted(2, 1, 4, 3));
          path.setFillRule(i % 2 ? Qt::WindingFill : Qt::OddEvenFill);
      }
      const QTransform t(s.x, 0, 0, s.y, s.x < 0 ? 60 : place(random), place(random));
      const QPoint origin(int(place(random)), int(place(random)));
      ASSERT_TRUE(outlineShowsThePath(under, path, t, origin, QColor(200, 40, 90, 200))) << "scale " << s.x << " x " << s.y << ", path " << i;
      ++compared;
    }
  }
  EXPECT_EQ(compared, 1500);
}

// A layer on its way keeps its outline in its own space: its curves are met again and again with
// the very same numbers, at other places, and at other scales, where Qt flattens them otherwise.
// Each time the outline shows the pixels the path shows there, however many chords a curve takes
// (a large ellipse takes more than are kept for a curve).
TEST(RasterOutline, CurvesMetAgainAtOtherPlacesAndScalesShowThePixelsOfThePath) {
  const QImage under = testing::noisyBackdrop({120, 120}, 5);
  QPainterPath ellipse;
  ellipse.addEllipse(QRectF(0, 0, 110, 90));
  const QPainterPath paths[] = {roundedOutline({0, 0, 7.5, 1}, 0.5, allCorners), roundedOutline({0, 0, 5.5, 30}, 2.5, 3),
                                ellipse};
  const double scales[] = {1, 2, 1, 1.5, 2, 0.5, 1};
  std::mt19937 random(4);
  std::uniform_real_distribution<double> place(0, 20);
  int compared = 0;
  for (int round = 0; round < 3; ++round) {
    for (const double scale : scales) {
      for (const QPainterPath& path : paths) {
        const QTransform t(scale, 0, 0, scale, place(random), place(random));
        ASSERT_TRUE(outlineShowsThePath(under, path, t, {}, QColor(20, 140, 90, 210))) << "round " << round << ", scale " << scale << ", path " << compared % 3;
        ++compared;
      }
    }
  }
}

TEST(RasterOutline, IsNotWorkedOutThroughATurnedPainter) {
  QPainterPath path;
  path.addEllipse(0, 0, 10, 10);
  std::vector<QPoint> points;
  EXPECT_FALSE(rasterOutline(path, QTransform().rotate(10), {}, points));
  EXPECT_TRUE(rasterOutline(path, QTransform::fromScale(2, 3), {}, points));
}

}  // namespace
}  // namespace vorbel
