#include "Platform/ViewKit/Layers/BlurredPictures.h"

#include "Platform/ViewKit/Layers/GaussianBlur.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

QImage square(QColor colour, int size = 24) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  for (int y = 8; y < 16; ++y)
    for (int x = 8; x < 16; ++x) image.setPixelColor(x, y, colour);
  return image;
}

// A picture blurred again at nearly the same radius is the kept one; other pixels or another
// radius are blurred anew, and the oldest go past the limit.
TEST(BlurredPictures, KeepsPicturesByTheirPixelsAndRadius) {
  BlurredPictures pictures(24 * 24 * 4 * 2 * 2);  // room for two pictures and their blurs
  BlurredPictures::Source red(square(Qt::red));
  QImage first = pictures.blurred(red, 2);
  QImage expected = square(Qt::red);
  gaussianBlur(expected, 2);
  EXPECT_EQ(first, expected);

  BlurredPictures::Source sameRed(square(Qt::red));
  QImage again = pictures.blurred(sameRed, 2.2);  // within a quarter of a pixel
  EXPECT_EQ(again.constBits(), first.constBits());
  EXPECT_EQ(sameRed.picture().constBits(), red.picture().constBits());  // found again by identity
  EXPECT_EQ(pictures.count(), 1u);

  EXPECT_NE(pictures.blurred(red, 3), first);
  EXPECT_EQ(pictures.count(), 2u);
  BlurredPictures::Source blue(square(Qt::blue));
  EXPECT_NE(pictures.blurred(blue, 2), first);
  EXPECT_EQ(pictures.count(), 2u);  // the red one blurred by 2, used least lately, went
}

TEST(BlurredPictures, UnderAQuarterOfAPixelIsThePictureItself) {
  BlurredPictures pictures;
  BlurredPictures::Source red(square(Qt::red));
  EXPECT_EQ(pictures.blurred(red, 0.2), square(Qt::red));
  EXPECT_EQ(pictures.count(), 0u);
}

}  // namespace
}  // namespace vorbel
