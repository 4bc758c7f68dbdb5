// A mask of how much of each pixel an outline covers, coloured at each draw, shows the pixels
// the outline filled in that colour shows: Qt scales a premultiplied solid colour by a pixel's
// coverage as a mask is coloured, for any colour and translucency.
#include "Platform/ViewKit/Layers/CoverageMasks.h"

#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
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
  const CoverageMasks::Key key{{40.6, 33.1}, 6.3, 15, 0, {1, 1, 0.3, 0.7, 1}};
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
      masks.fill(p, key, pixels, double(i), colors[i], [&](QPainter& on, const QColor& c) { on.fillPath(shape, c); });
    }
    ASSERT_EQ(std::memcmp(direct.constBits(), masked.constBits(), std::size_t(direct.sizeInBytes())), 0)
        << "colour " << colors[i].red() << ", " << colors[i].green() << ", " << colors[i].blue() << ", " << colors[i].alpha();
  }
  EXPECT_EQ(masks.counts().masked, colors.size() - 2);  // met, then made, then kept
}

}  // namespace
}  // namespace vorbel
