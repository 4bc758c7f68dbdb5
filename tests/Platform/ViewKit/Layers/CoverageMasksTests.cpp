// A mask of how much of each pixel an outline covers, coloured at each draw, shows the pixels
// the outline filled in that colour shows: Qt scales a premultiplied solid colour by a pixel's
// coverage as a mask is coloured, for any colour and translucency, and an outline rasterised as
// the same points moved by whole pixels covers the same, wherever it was given.
#include "Platform/ViewKit/Layers/CoverageMasks.h"
#include "Platform/ViewKit/Layers/OutlineCut.h"
#include "tests/Support/NoisyPixels.h"

#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace vorbel {
namespace {

TEST(CoverageMasks, AMaskColouredShowsThePixelsOfItsOutlineFilledInThatColour) {
  std::mt19937 random(5);
  QImage under(48, 40, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < under.height(); ++y)
    for (int x = 0; x < under.width(); ++x)
      under.setPixel(x, y, qPremultiply(qRgba(int(random() % 256), int(random() % 256), int(random() % 256), int(random() % 256))));
  // Edges at every slant and fraction, so that the coverage takes most values between 0 and 255.
  QPainterPath shape;
  shape.addEllipse(QRectF(3.3, 2.7, 40.6, 33.1));
  shape.addRoundedRect(QRectF(9.45, 8.15, 20.2, 14.9), 6.3, 6.3);
  shape.setFillRule(Qt::WindingFill);
  const QRect pixels = shape.controlPointRect().toAlignedRect();
  std::vector<QColor> colors = {QColor(255, 255, 255), QColor(0, 0, 0), QColor(0, 0, 0, 0), QColor(255, 255, 255, 1),
                                QColor(255, 0, 0, 254), QColor(1, 2, 3, 128), QColor(250, 251, 252, 127)};
  for (int i = 0; i < 400; ++i)
    colors.emplace_back(int(random() % 256), int(random() % 256), int(random() % 256), int(random() % 256));
  CoverageMasks masks;
  for (std::size_t i = 0; i < colors.size(); ++i) {
    QImage direct = under, masked = under;
    {
      QPainter p(&direct);
      p.setRenderHint(QPainter::Antialiasing);
      p.fillPath(shape, colors[i]);
    }
    {
      QPainter p(&masked);
      p.setRenderHint(QPainter::Antialiasing);
      masks.fill(p, shape, pixels, double(i), colors[i]);
    }
    ASSERT_EQ(std::memcmp(direct.constBits(), masked.constBits(), std::size_t(direct.sizeInBytes())), 0)
        << "colour " << colors[i].red() << ", " << colors[i].green() << ", " << colors[i].blue() << ", " << colors[i].alpha();
  }
  EXPECT_EQ(masks.counts().masked, colors.size() - 2);  // met, then made, then kept
}

// The end of a bar on its way lands at a new fraction of a device row each frame, and is drawn
// from the mask of an end met before wherever Qt rasterises both as the same points: at any
// fraction, pixel ratio, radius, colour and band of rows, it shows the pixels it fills itself.
// Fractions come at random, and within a hair of a few 64ths of a row, where ends share most
// points.
TEST(CoverageMasks, EndsAtNewFractionsOfARowDrawnFromMasksOfOthersShowTheirOwnPixels) {
  const QImage under = testing::noisyBackdrop({72, 120}, 11);
  const QColor colors[] = {QColor(230, 90, 20), QColor(30, 160, 220, 150), QColor(255, 255, 255, 15), QColor(0, 0, 0),
                           QColor(120, 40, 200, 230)};
  std::mt19937 random(3);
  std::uniform_real_distribution<double> anywhere(4, 80), hair(0, 1.0 / 640);
  std::uniform_int_distribution<int> row(4, 80), sixtyFourths(0, 5);
  for (const double ratio : {1.0, 1.5, 2.0}) {
    for (const double radius : {1.0, 2.0, 3.0, 4.5}) {
      CoverageMasks masks;
      constexpr int ends = 400;
      for (int i = 0; i < ends; ++i) {
        // Sides on whole device columns (multiples of 3 map back exactly at each ratio), the cut
        // on a whole device row, the rounded side anywhere.
        const double left = 3.0 * (1 + i % 4) / ratio, width = 12 / ratio;
        const double side = i % 2 ? anywhere(random) : row(random) + sixtyFourths(random) * 11 / 64.0 + hair(random);
        const bool top = i % 3 != 0;
        const double cut = (top ? std::ceil(side + radius * ratio) : std::floor(side - radius * ratio)) / ratio;
        const QRectF end = top ? QRectF(QPointF(left, side / ratio), QPointF(left + width, cut))
                               : QRectF(QPointF(left, cut), QPointF(left + width, side / ratio));
        const QPainterPath path = roundedOutline(end, radius, top ? topLeft | topRight : bottomLeft | bottomRight);
        const QRect pixels = QTransform::fromScale(ratio, ratio).mapRect(path.controlPointRect()).toAlignedRect();
        const QColor& color = colors[std::size_t(i) % std::size(colors)];
        // A band of rows across the end, as a window repaints, or the whole end.
        const std::optional<QRect> band =
            i % 4 == 3 ? std::optional(QRect(0, pixels.top() + i % 3, under.width(), 2)) : std::nullopt;
        const auto painted = [&](bool masked) {
          QImage image = under;
          image.setDevicePixelRatio(ratio);
          QPainter p(&image);
          p.setRenderHint(QPainter::Antialiasing);
          if (band) p.setClipRect(QRectF(band->topLeft() / ratio, band->size() / ratio));
          if (masked) {
            masks.fill(p, path, pixels, double(i), color);
          } else {
            p.fillPath(path, color);
          }
          p.end();
          return image;
        };
        ASSERT_TRUE(testing::samePixels(painted(true), painted(false)))
            << "ratio " << ratio << ", radius " << radius << ", end " << i << " at " << side << ", cut " << cut;
      }
      // Ends at fractions met once each were drawn from masks of others.
      EXPECT_GT(masks.counts().masked, std::size_t(ends / 5)) << "ratio " << ratio << ", radius " << radius;
    }
  }
}

}  // namespace
}  // namespace vorbel
