#include "Platform/ViewKit/Layers/BlurredPictures.h"

#include "Platform/ViewKit/Layers/GaussianBlur.h"
#include "tests/Platform/ViewKit/Layers/TextPicture.h"

#include <QFont>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace vorbel {
namespace {

// A square of `colour` over `lower` (its lower half), on clear.
QImage square(QColor colour, QColor lower, int size = 24) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  for (int y = 8; y < 16; ++y)
    for (int x = 8; x < 16; ++x) image.setPixelColor(x, y, y < 12 ? colour : lower);
  return image;
}
QImage square(QColor colour) { return square(colour, colour); }

// A digit as a rolling figure shows it: antialiased, in one colour, with room around it, at a
// device pixel ratio of `scale`.
QImage digit(QColor colour, const QString& text = "7", int scale = 1, int pixelSize = 40) {
  return textPicture(text, colour, {48, 64}, scale, pixelSize);
}

int largestChannelDifference(const QImage& a, const QImage& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q), qAlpha(p) - qAlpha(q)})
        largest = std::max(largest, std::abs(d));
    }
  return largest;
}

// A picture blurred again at nearly the same radius is the kept one; other pixels or another
// radius are blurred anew, and the oldest go past the limit.
TEST(BlurredPictures, KeepsPicturesByTheirPixelsAndRadius) {
  BlurredPictures pictures(24 * 24 * 4 * 2 * 2);  // room for two pictures and their blurs
  BlurredPictures::Source red(square(Qt::red, Qt::green));
  QImage first = pictures.blurred(red, 2);
  QImage expected = square(Qt::red, Qt::green);
  gaussianBlur(expected, 2);
  EXPECT_EQ(first, expected);

  BlurredPictures::Source sameRed(square(Qt::red, Qt::green));
  QImage again = pictures.blurred(sameRed, 2.2);  // within a quarter of a pixel
  EXPECT_EQ(again.constBits(), first.constBits());
  EXPECT_EQ(sameRed.picture().constBits(), red.picture().constBits());  // found again by identity
  EXPECT_EQ(pictures.count(), 1u);

  EXPECT_NE(pictures.blurred(red, 3), first);
  EXPECT_EQ(pictures.count(), 2u);
  BlurredPictures::Source blue(square(Qt::blue, Qt::green));
  EXPECT_NE(pictures.blurred(blue, 2), first);
  EXPECT_EQ(pictures.count(), 2u);  // the red one blurred by 2, used least lately, went
}

// A picture in one colour is kept by its coverage: a figure coloured by its value rolls its
// digits in a new colour nearly every time, and each colour is the kept blur coloured anew, as
// its channels blurred would be, to rounding. Asked again within the same half pixel (the next
// frame of a roll), the source gives back the picture it coloured, without colouring it again.
TEST(BlurredPictures, PicturesInOneColourShareTheBlurOfTheirCoverage) {
  struct Case {
    QImage picture;
    std::size_t kept;  // blurs kept after it
  };
  const Case cases[] = {
      {square(Qt::red), 1},   {square(QColor(40, 200, 120)), 1}, {square(QColor(250, 180, 60, 200)), 2},
      {digit(Qt::white), 3},  {digit(QColor(94, 217, 170)), 3},  {digit(QColor(255, 160, 70)), 3},
  };
  BlurredPictures pictures;
  for (const Case& c : cases) {
    BlurredPictures::Source source(c.picture);
    QImage expected = c.picture;
    gaussianBlur(expected, 2);
    const QImage blurred = pictures.blurred(source, 2);
    EXPECT_LE(largestChannelDifference(blurred, expected), 1) << pictures.count();
    EXPECT_EQ(pictures.count(), c.kept);
    EXPECT_EQ(pictures.blurred(source, 2.2).constBits(), blurred.constBits()) << pictures.count();
  }
}

// A digit of any width, rolling in a new colour, finds the blur of its coverage kept: a coverage
// is a byte a pixel, and its lines' padding is no part of what it shows.
TEST(BlurredPictures, ADigitOfAnyWidthInANewColourFindsItsCoverageBlurred) {
  const QColor colours[] = {Qt::white, QColor(94, 217, 170), QColor(255, 160, 70), QColor(230, 90, 80)};
  for (int width : {45, 46, 47, 48}) {
    BlurredPictures pictures;
    for (const QColor& colour : colours) {
      BlurredPictures::Source source(digit(colour).copy(0, 0, width, 64));
      pictures.blurred(source, 2);
    }
    EXPECT_EQ(pictures.count(), 1u) << width;
  }
}

// A digit rolling in again is painted anew with the pixels of one seen before: its source
// shares what was found of that one (its pixels, colour and coverage), and blurs the same.
TEST(BlurredPictures, APictureSeenBeforeSharesWhatWasFoundOfIt) {
  for (const QImage& picture : {digit(Qt::white), square(Qt::red, Qt::green)}) {
    BlurredPictures::Source first(picture);
    BlurredPictures::Source again(picture.copy());
    EXPECT_EQ(again.picture().constBits(), first.picture().constBits());
    BlurredPictures apart;
    EXPECT_EQ(BlurredPictures::shared().blurred(again, 2), apart.blurred(first, 2));
  }
  QImage atRatio = digit(Qt::white).copy();
  atRatio.setDevicePixelRatio(2);
  const BlurredPictures::Source white(digit(Qt::white)), doubled(atRatio), red(digit(Qt::red));
  EXPECT_NE(doubled.picture().constBits(), white.picture().constBits());  // drawn at its own ratio
  EXPECT_NE(red.picture().constBits(), white.picture().constBits());
}

// A figure's digits roll in again and again, each time on a new layer and source, in the few
// colours of its recent values: a kept blur is coloured once for each of its last four colours,
// and shows as coloured anew.
TEST(BlurredPictures, AKeptBlurIsColouredOnceForEachOfItsLatestColours) {
  const QColor colours[] = {Qt::white, QColor(94, 217, 170), QColor(255, 160, 70), QColor(230, 90, 80),
                            QColor(120, 140, 255)};
  struct Step {
    int colour;
    std::uint64_t coloured;
  };
  const Step steps[] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {4, 0}, {0, 1}, {2, 0}, {1, 1}};
  BlurredPictures pictures;
  for (const Step& step : steps) {
    BlurredPictures::Source source(digit(colours[step.colour]));
    const std::uint64_t before = pictures.colourings();
    const QImage blurred = pictures.blurred(source, 2);
    EXPECT_EQ(pictures.colourings() - before, step.coloured) << step.colour;
    BlurredPictures apart;
    BlurredPictures::Source fresh(digit(colours[step.colour]));
    EXPECT_EQ(blurred, apart.blurred(fresh, 2)) << step.colour;
  }
  EXPECT_EQ(pictures.count(), 1u);
}

// A digit in one colour blurs, pixel for pixel, as its coverage in a premultiplied picture
// (black at each pixel's alpha) blurred by its alpha and then painted in the colour at each
// alpha, premultiplied with rounding, at every radius and size and at both pixel ratios.
TEST(BlurredPictures, ADigitInOneColourIsItsCoverageBlurredAndColoured) {
  const QColor colour(94, 217, 170);
  const auto inColour = [&](const QImage& coverage) {
    QImage picture(coverage.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < coverage.height(); ++y) {
      for (int x = 0; x < coverage.width(); ++x) {
        const int a = qAlpha(coverage.pixel(x, y));
        const auto premultiplied = [a](int c) { return (c * a + 127) / 255; };
        picture.setPixel(x, y, qRgba(premultiplied(colour.red()), premultiplied(colour.green()),
                                     premultiplied(colour.blue()), a));
      }
    }
    return picture;
  };
  for (int scale : {1, 2}) {
    for (int pixelSize : {14, 40}) {
      for (double sigma : {0.5, 1.0, 2.5, 4.0, 4.5, 7.0}) {
        const QImage picture = digit(colour, "8", scale, pixelSize);
        QImage coverage = picture.copy();
        for (int y = 0; y < coverage.height(); ++y) {
          for (int x = 0; x < coverage.width(); ++x) coverage.setPixel(x, y, qRgba(0, 0, 0, qAlpha(picture.pixel(x, y))));
        }
        gaussianBlur(coverage, sigma, BlurChannels::alpha);
        BlurredPictures pictures;
        BlurredPictures::Source source(picture);
        const QImage blurred = pictures.blurred(source, sigma);
        const std::string what = "scale " + std::to_string(scale) + ", size " + std::to_string(pixelSize) + ", sigma " +
                                 std::to_string(sigma);
        EXPECT_EQ(blurred.convertToFormat(QImage::Format_ARGB32_Premultiplied), inColour(coverage)) << what;
        EXPECT_EQ(blurred.devicePixelRatio(), scale) << what;
      }
    }
  }
}

// A figure rolls its ten digits through the radii of a roll again and again: in a store of two
// megabytes their blurs, in one colour, are all kept, and a second roll blurs none of them anew.
TEST(BlurredPictures, TheBlursOfARollingFiguresDigitsAreKeptTogether) {
  BlurredPictures pictures(2 << 20);
  const auto roll = [&] {
    std::vector<QImage> shown;
    for (char d = '0'; d <= '9'; ++d) {
      BlurredPictures::Source source(digit(Qt::white, QString(QChar(d))));
      for (int halves = 1; halves <= 8; ++halves) shown.push_back(pictures.blurred(source, halves / 2.0));
    }
    return shown;
  };
  const std::vector<QImage> first = roll();
  EXPECT_EQ(pictures.count(), first.size());
  const std::vector<QImage> again = roll();
  std::size_t blurredAnew = 0;
  for (std::size_t i = 0; i < first.size(); ++i) blurredAnew += again[i].constBits() != first[i].constBits();
  EXPECT_EQ(blurredAnew, 0u);
}

// The blurs of one picture at a roll's radii share its pixels, which count once against the
// limit: a store with room for a picture and four blurs of it keeps all four, and a second
// picture's four take their place whole once the first's are let go, its pixels with them.
TEST(BlurredPictures, ThePictureSharedByItsBlursCountsOnce) {
  const std::size_t pictureBytes = std::size_t(square(Qt::red).sizeInBytes());
  BlurredPictures pictures(pictureBytes * 5);
  const double radii[] = {1, 1.5, 2, 2.5};
  for (const QImage& picture : {square(Qt::red, Qt::green), square(Qt::blue, Qt::green)}) {
    BlurredPictures::Source source(picture);
    std::vector<QImage> first;
    for (double radius : radii) first.push_back(pictures.blurred(source, radius));
    EXPECT_EQ(pictures.count(), std::size(radii));
    for (std::size_t i = 0; i < first.size(); ++i) {
      EXPECT_EQ(pictures.blurred(source, radii[i]).constBits(), first[i].constBits()) << radii[i];
    }
  }
}

TEST(BlurredPictures, UnderAQuarterOfAPixelIsThePictureItself) {
  BlurredPictures pictures;
  BlurredPictures::Source red(square(Qt::red));
  EXPECT_EQ(pictures.blurred(red, 0.2), square(Qt::red));
  EXPECT_EQ(pictures.count(), 0u);
}

}  // namespace
}  // namespace vorbel
