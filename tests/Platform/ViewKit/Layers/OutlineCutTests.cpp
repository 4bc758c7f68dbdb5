// Rounded outlines cut down to the rows a painter's clip reaches, or split into their ends and
// the rows between, fill the pixels the whole outline fills, and are not cut or split where that
// could differ.
#include "Platform/ViewKit/Layers/OutlineCut.h"
#include "tests/Support/NoisyPixels.h"

#include <QPainter>
#include <QPicture>
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

namespace vorbel {
namespace {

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
    const QImage under = testing::noisyBackdrop(QSize(int(64 * scale), int(150 * scale)), 7);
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
            ASSERT_TRUE(testing::samePixels(whole, inRows))
                << "scale " << scale << ", " << s.width << " x " << s.height << " rounded " << s.radius << " at corners "
                << corners << ", origin " << origin.x() << ", " << origin.y() << ", rows " << top << " + " << rows;
          }
  }
  EXPECT_GT(cut, compared / 5);  // the bands that reach part of a tall outline, with an end beyond
}

// Qt's own arcs round the corners an outline rounds, square corners lines to them.
QPainterPath outlineOfArcs(const QRectF& r, double c, unsigned corners) {
  QPainterPath p;
  const double x = r.x(), y = r.y(), w = r.width(), h = r.height(), d = 2 * c;
  const auto corner = [&](Corner which, QRectF arc, double startAngle, QPointF square) {
    if (corners & which) {
      p.arcTo(arc, startAngle, -90);
    } else {
      p.lineTo(square);
    }
  };
  p.arcMoveTo(x, y, d, d, 180);
  corner(topLeft, {x, y, d, d}, 180, {x, y});
  corner(topRight, {x + w - d, y, d, d}, 90, {x + w, y});
  corner(bottomRight, {x + w - d, y + h - d, d, d}, 0, {x + w, y + h});
  corner(bottomLeft, {x, y + h - d, d, d}, 270, {x, y + h});
  p.closeSubpath();
  return p;
}

// Outlines rounded at some corners go through the very points Qt's arcs do, to the last bit:
// a point a hair apart may land on another 64th of a pixel and change a pixel by a level.
TEST(OutlineCut, RoundedCornersGoThroughThePointsOfQtsArcs) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> place(-40, 2000), side(0.5, 300), radius(0.05, 20);
  const unsigned cornerSets[] = {1, 2, 4, 8, 3, 12, 6, 9, 7, 14, 5};
  for (int i = 0; i < 20000; ++i) {
    const QRectF r(i % 3 ? place(random) : std::round(place(random)), place(random), side(random), side(random));
    const double c = std::min({i % 5 ? radius(random) : 3.0, r.width() / 2, r.height() / 2});
    const unsigned corners = cornerSets[i % std::size(cornerSets)];
    const QPainterPath ours = roundedOutline(r, c, corners), qts = outlineOfArcs(r, c, corners);
    ASSERT_EQ(ours.elementCount(), qts.elementCount()) << "corners " << corners;
    for (int e = 0; e < ours.elementCount(); ++e) {
      ASSERT_EQ(ours.elementAt(e).type, qts.elementAt(e).type) << "corners " << corners << ", element " << e;
      // Bit for bit: QPointF's == forgives a hair.
      ASSERT_EQ(ours.elementAt(e).x, qts.elementAt(e).x) << "corners " << corners << ", element " << e;
      ASSERT_EQ(ours.elementAt(e).y, qts.elementAt(e).y) << "corners " << corners << ", element " << e;
    }
  }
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

namespace vorbel {
namespace {

// `outline` filled at `scale` on a device of `ratio`, through a clip of device rows [top, top +
// rows) (none: not clipped), at `opacity`: whole, or split where it splits.
QImage filledSplit(const QImage& under, double ratio, double scale, const Outline& o, std::optional<QRect> band,
                   bool roundClip, QColor color, double opacity, bool split, bool* wasSplit = nullptr) {
  QImage image = under;
  image.setDevicePixelRatio(ratio);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(opacity);
  if (band) p.setClipRect(QRectF(QPointF(band->topLeft()) / ratio, QSizeF(band->size()) / ratio));
  if (roundClip) {
    QPainterPath round;
    round.addEllipse(QRectF(QPointF(1.5, 3.25), QSizeF(under.width() / ratio - 4, under.height() / ratio - 9)));
    p.setClipPath(round, band ? Qt::IntersectClip : Qt::ReplaceClip);
  }
  p.scale(scale / ratio, scale / ratio);
  const std::optional<OutlineSplit> parts = split ? splitOutline(p, o.rect, o.radius, o.corners) : std::nullopt;
  if (wasSplit) *wasSplit = parts.has_value();
  if (parts) {
    fillSplit(p, *parts, color, roundClip ? ClipShape::mayBePath : ClipShape::rectangles);
  } else {
    p.fillPath(roundedOutline(o.rect, o.radius, o.corners), color);
  }
  return image;
}

// Bars on whole device columns (and some within a column) at fractions of a row, tall and short, rounded at some corners,
// radii that leave a row between the ends or none, at scales 1 and 2 (painted scaled, or on a
// device of that pixel ratio), whole or through bands that cut an end or miss it, some clipped
// round too, translucent or not, at part opacity.
TEST(OutlineSplit, AnOutlineSplitIntoItsEndsAndTheRowsBetweenShowsThePixelsOfTheWholeOutline) {
  struct Shape {
    double width, height, radius;
  };
  const Shape shapes[] = {{11, 131.7, 3}, {11, 40.25, 3}, {11, 7.3, 3}, {11, 5.2, 2.6}, {15, 2, 1}, {4, 60, 2}, {20, 30.5, 0.4}};
  const unsigned cornerSets[] = {15, 3, 12, 1, 6, 0};
  const double tops[] = {0, 0.25, 0.5, 0.77, 0.999};
  const QColor colors[] = {QColor(230, 90, 20), QColor(30, 160, 220, 150), QColor(255, 255, 255, 15)};
  int split = 0, compared = 0;
  for (const double scale : {1.0, 2.0}) {
    for (const double ratio : {1.0, scale}) {
      const QImage under = testing::noisyBackdrop(QSize(int(40 * scale), int(150 * scale)), 7);
      for (const Shape& s : shapes)
        for (const unsigned corners : cornerSets)
          for (const double top : tops)
            for (int row = -1; row < under.height(); row += 23) {
              // The left side mostly on a whole device column; some rows bands, one the whole picture.
              const double left = compared % 4 == 3 ? 0.3 : 0;
              const Outline outline{{QPointF(3 + left, 2.0 + top / scale), QSizeF(s.width, s.height)}, s.radius, corners};
              const std::optional<QRect> band =
                  row < 0 ? std::nullopt : std::optional<QRect>(QRect(0, row, under.width(), 3 + compared % 29));
              const QColor color = colors[compared % 3];
              const double opacity = compared % 5 == 0 ? 0.6 : 1;
              const bool roundClip = compared % 7 == 3;
              bool wasSplit = false;
              const QImage whole = filledSplit(under, ratio, scale, outline, band, roundClip, color, opacity, false);
              const QImage parts = filledSplit(under, ratio, scale, outline, band, roundClip, color, opacity, true, &wasSplit);
              ++compared;
              split += wasSplit;
              ASSERT_TRUE(testing::samePixels(whole, parts))
                  << "scale " << scale << ", ratio " << ratio << ", " << s.width << " x " << s.height << " rounded "
                  << s.radius << " at corners " << corners << ", top " << top << ", band at " << row
                  << (roundClip ? ", clipped round" : "");
            }
    }
  }
  EXPECT_GT(split, compared / 3);
}

// Where a split could change what shows, or leaves no row between the ends, the outline is
// filled whole.
TEST(OutlineSplit, OutlinesThatCouldShowOtherwiseAreNotSplit) {
  QImage image(100, 200, QImage::Format_ARGB32_Premultiplied);
  struct Case {
    std::string name;
    QRectF rect;
    double radius;
    double scale = 1;
    double turn = 0;
    double flip = 1;
    double ratio = 1;
    bool split;
  };
  const Case cases[] = {
      {"a bar on whole columns", {10, 10.4, 11, 50}, 3, 1, 0, 1, 1, true},
      {"at scale 2 from half a point", {10.5, 10.4, 11, 50}, 3, 2, 0, 1, 1, true},
      {"its sides within a pixel", {10.3, 10.4, 11, 50}, 3, 1, 0, 1, 1, false},
      {"its width within a pixel", {10, 10.4, 11.5, 50}, 3, 1, 0, 1, 1, false},
      {"no row between its curves", {10, 10.4, 11, 6.5}, 3, 1, 0, 1, 1, false},
      {"turned", {10, 10.4, 11, 50}, 3, 1, 30, 1, 1, false},
      {"flipped", {10, 10.4, 11, 50}, 3, 1, 0, -1, 1, false},
      {"on a device whose pixels do not map back exactly", {10, 10.4, 11, 50}, 3, 1, 0, 1, 1.1, false},
  };
  for (const Case& c : cases) {
    image.setDevicePixelRatio(c.ratio);
    QPainter p(&image);
    p.scale(c.scale / c.ratio, c.scale / c.ratio);
    p.rotate(c.turn);
    p.scale(1, c.flip);
    EXPECT_EQ(splitOutline(p, c.rect, c.radius, allCorners).has_value(), c.split) << c.name;
  }
  QPicture recorded;  // played back on any device, at any scale
  QPainter recording(&recorded);
  EXPECT_FALSE(splitOutline(recording, {10, 10.4, 11, 50}, 3, allCorners)) << "a painter that records";
}

// An end wholly beyond the rows a band reaches is not filled at all.
TEST(OutlineSplit, EndsBeyondTheClipsRowsAreLeftOut) {
  QImage image(40, 200, QImage::Format_ARGB32_Premultiplied);
  const QRectF bar(10, 20.4, 11, 150);
  struct Case {
    std::string name;
    QRect band;
    bool top, bottom;
  };
  const Case cases[] = {
      {"at the top", {0, 15, 40, 10}, true, false},
      {"at the bottom", {0, 165, 40, 10}, false, true},
      {"between", {0, 80, 40, 10}, false, false},
      {"over it all", {0, 0, 40, 200}, true, true},
  };
  for (const Case& c : cases) {
    QPainter p(&image);
    p.setClipRect(c.band);
    const std::optional<OutlineSplit> split = splitOutline(p, bar, 3, allCorners);
    ASSERT_TRUE(split) << c.name;
    QPainterPath ends;
    for (int i = 0; i < split->endCount; ++i) ends.addPath(endOutline(*split, split->ends[std::size_t(i)]));
    const QRectF filled = ends.controlPointRect();
    EXPECT_EQ(!ends.isEmpty() && filled.top() < 25, c.top) << c.name;
    EXPECT_EQ(!ends.isEmpty() && filled.bottom() > 165, c.bottom) << c.name;
  }
}

// Ends are built again and again into one path kept for its room, or as elements alone to find
// their masks by: each comes out as built afresh, element for element, whichever corners it
// rounds (a square top left starts within the end's rows), at the origin of a layer's own space
// or away from it, as wide as its corners or wider, its curves ending on a row or a hair from it
// (where closing the outline puts its last point on its first).
TEST(OutlineSplit, AnEndBuiltIntoAPathKeptForReuseOrAsElementsIsTheEndBuiltAfresh) {
  QImage device(8, 8, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&device);
  QPainterPath reused;
  PathElements elements;
  int ends = 0;
  const auto expectSame = [](const QPainterPath& afresh, const auto& built, const std::string& name) {
    ASSERT_EQ(built.elementCount(), afresh.elementCount()) << name;
    for (int k = 0; k < afresh.elementCount(); ++k) {
      const QPainterPath::Element a = afresh.elementAt(k), b = built.elementAt(k);
      EXPECT_TRUE(a.type == b.type && a.x == b.x && a.y == b.y) << name << ", point " << k;
    }
  };
  struct Bar {
    double left, width, radius;
  };
  for (const Bar bar : {Bar{2, 9, 3}, Bar{0, 9, 3}, Bar{0, 6, 3}, Bar{5, 15, 1}, Bar{0, 2, 1}, Bar{0, 11, 2.7},
                        Bar{0, 11, 2.7000000000001}}) {
    for (const unsigned corners : {15u, 3u, 12u, 1u, 2u, 4u, 8u, 6u, 9u, 0u}) {
      for (const double top : {0.0, 3.0, 4.3, 7.75, 0.1 + 0.2}) {
        const std::optional<OutlineSplit> split = splitOutline(p, {bar.left, top, bar.width, 40}, bar.radius, corners);
        ASSERT_TRUE(split.has_value()) << corners;
        for (int e = 0; e < split->endCount; ++e) {
          const OutlineEnd& end = split->ends[std::size_t(e)];
          const std::string name = "left " + std::to_string(bar.left) + ", width " + std::to_string(bar.width) +
                                   ", corners " + std::to_string(corners) + ", top " + std::to_string(top) +
                                   (e ? ", bottom end" : ", top end");
          const QPainterPath afresh = endOutline(*split, end);
          endOutline(*split, end, reused);
          expectSame(afresh, reused, name + ", kept path");
          endOutline(*split, end, elements);
          expectSame(afresh, elements, name + ", elements");
          EXPECT_EQ(elements.fillRule(), afresh.fillRule()) << name;
          ++ends;
        }
      }
    }
  }
  EXPECT_GT(ends, 300);
}

}  // namespace
}  // namespace vorbel
