// Telling a repainted area's slide from its pixels: the move plus the pixels that differ must
// make the new picture exactly, whatever moved with the chart and whatever stayed.
#include "Platform/Desktop/Hosting/SlidPixels.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <string>

namespace vorbel {
namespace {

constexpr int kWidth = 480, kHeight = 48;

// A chart of bars `shift` device pixels left of where they started, over still vertical grid
// lines, under a still label; with `noise`, every pixel of a made-up pattern instead.
QImage chart(int shift, int scale, bool noise = false) {
  QImage image(kWidth * scale, kHeight * scale, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(0x18, 0x14, 0x13));
  QPainter p(&image);
  if (noise) {
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb((x * 7 + y * 13 + shift) % 251, x % 17, y % 19));
    return image;
  }
  p.setPen(QColor(0x30, 0x30, 0x34));
  for (int x : {120, 240, 360}) p.drawLine(x * scale, 0, x * scale, image.height());
  for (int i = 0; i < 160; ++i) {
    const int x = (i * 3) * scale - shift, height = ((i * 37) % 40 + 4) * scale;
    p.fillRect(x, image.height() - height, 2 * scale, height, QColor(0x52, 0x44, 0xdb, 200));
  }
  p.fillRect(2 * scale, 2 * scale, 20 * scale, 8 * scale, QColor(0xe0, 0xe0, 0xe0));
  return image;
}

// `before` moved by `slid.dx`, with `after`'s pixels where they differ: what the window shows.
QImage shownAfter(const QImage& before, const QImage& after, QPoint at, const SlidPixels& slid) {
  QImage shown = after.copy();
  QPainter p(&shown);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  const QRect area(at, before.size());
  p.fillRect(area, Qt::magenta);  // anything the move does not cover shows
  p.setClipRect(area);
  p.drawImage(at + QPoint(slid.dx, 0), before);
  p.setClipRegion(slid.differing);
  p.drawImage(0, 0, after);
  return shown;
}

TEST(SlidPixels, AMoveAndThePixelsThatDifferMakeTheNewPicture) {
  struct Case {
    std::string name;
    int scale, shift;
    QPoint at;  // where the area lies in the picture after
  };
  const Case cases[] = {{"a pixel left", 1, 1, {0, 0}},
                        {"two pixels left", 1, 2, {0, 0}},
                        {"a pixel right", 1, -1, {0, 0}},
                        {"two device pixels at scale 2", 2, 2, {0, 0}},
                        {"an area inside a larger picture", 1, 1, {30, 12}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage before = chart(0, c.scale);
    QImage after(before.width() + c.at.x() + 20, before.height() + c.at.y() + 20, before.format());
    after.fill(Qt::black);
    QPainter(&after).drawImage(c.at, chart(c.shift, c.scale));
    const std::optional<SlidPixels> slid = slidPixels(before, after, c.at, c.scale, 4);
    ASSERT_TRUE(slid.has_value());
    EXPECT_EQ(slid->dx, -c.shift);
    EXPECT_EQ(shownAfter(before, after, c.at, *slid), after);
    long area = 0;
    for (const QRect& r : slid->differing) area += long(r.width()) * r.height();
    EXPECT_LT(area, long(before.width()) * before.height() / 3) << "the grid, the label and the new columns";
  }
}

TEST(SlidPixels, AnUnmovedPictureSendsWhatDiffersAndAnotherPictureIsRepaintedWhole) {
  const QImage still = chart(0, 1);
  QImage marked = still.copy();
  marked.setPixel(100, 30, qRgb(255, 0, 0));
  const std::optional<SlidPixels> same = slidPixels(still, marked, {0, 0}, 1, 4);
  ASSERT_TRUE(same.has_value());
  EXPECT_EQ(same->dx, 0);
  EXPECT_EQ(shownAfter(still, marked, {0, 0}, *same), marked);
  EXPECT_TRUE(same->differing.contains(QPoint(100, 30)));
  EXPECT_FALSE(slidPixels(chart(0, 1, true), chart(5, 1, true), {0, 0}, 1, 4).has_value()) << "every pixel changed";
}

// A pixel changed anywhere along a row is found, at the row's ends and either side of the
// stretches a row is first compared in, for an unmoved picture and a slid one.
TEST(SlidPixels, APixelChangedAnywhereAlongARowIsSent) {
  for (int shift : {0, 1}) {
    for (int x : {0, 7, 8, 63, 64, 65, 127, 128, 447, 448, 473, kWidth - 2, kWidth - 1}) {
      SCOPED_TRACE("shift " + std::to_string(shift) + ", column " + std::to_string(x));
      const QImage before = chart(0, 1);
      QImage after = chart(shift, 1);
      after.setPixel(x, 20, qRgb(255, 0, 0));
      const std::optional<SlidPixels> slid = slidPixels(before, after, {0, 0}, 1, 4);
      ASSERT_TRUE(slid.has_value());
      EXPECT_EQ(slid->dx, -shift);
      EXPECT_TRUE(slid->differing.contains(QPoint(x, 20)));
      EXPECT_EQ(shownAfter(before, after, {0, 0}, *slid), after);
    }
  }
}

// What differs near by goes in one rectangle, what differs far apart in rectangles of its own:
// a stretch of changed columns whose width varies from band to band of rows (a chart's newest
// columns under a curve) would otherwise go in a rectangle for each band.
TEST(SlidPixels, PiecesOfOneChangeGoAsOneRectangleAndChangesFarApartStayApart) {
  struct Case {
    std::string name;
    bool farPixel;  // one more changed pixel, far from the stretch
    int rectangles;
  };
  const Case cases[] = {{"a stretch of changing width", false, 1}, {"the stretch and a pixel far from it", true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage before = chart(0, 1);
    QImage after = before.copy();
    // Rows 0-15 change in columns 400-407, rows 16-31 in columns 400-415 (as sent: 8 at least).
    for (int y = 0; y < 32; ++y) after.setPixel(407, y, qRgb(255, 0, 0));
    for (int y = 16; y < 32; ++y) after.setPixel(415, y, qRgb(255, 0, 0));
    if (c.farPixel) after.setPixel(20, 40, qRgb(255, 0, 0));
    const std::optional<SlidPixels> slid = slidPixels(before, after, {0, 0}, 1, 4);
    ASSERT_TRUE(slid.has_value());
    EXPECT_EQ(slid->dx, 0);
    EXPECT_EQ(shownAfter(before, after, {0, 0}, *slid), after);
    EXPECT_EQ(slid->differing.rectCount(), c.rectangles);
    long area = 0;
    for (const QRect& r : slid->differing) area += long(r.width()) * r.height();
    EXPECT_EQ(slid->area, area);
  }
}

// Which way leaves fewer pixels to send is told from every row, not only from the rows sampled
// to guess the move: the sampled rows may show the other way.
TEST(SlidPixels, TheWayThatLeavesFewerPixelsWinsWhateverTheSampledRowsShow) {
  // The rows sampled to guess the move: eight, spread evenly over the height.
  auto sampled = [](int y) {
    for (int i = 0; i < 8; ++i) {
      if (y == (2 * i + 1) * kHeight / 16) return true;
    }
    return false;
  };
  const QImage still = chart(0, 1, true);
  const QRgb plain = qRgb(24, 20, 19);
  // Where a pattern stays or slid, by row; in the sampled rows only the first columns, the
  // rest plain. (In every band some row differs the other way.)
  enum class Rows { stay, slide };
  auto picture = [&](bool after, Rows sampledRows, Rows otherRows) {
    QImage image = still.copy();
    for (int y = 0; y < kHeight; ++y) {
      const Rows rows = sampled(y) ? sampledRows : otherRows;
      for (int x = 0; x < kWidth; ++x) {
        const int from = after && rows == Rows::slide ? std::min(x + 1, kWidth - 1) : x;  // a pixel to the left
        image.setPixel(x, y, sampled(y) && x >= 200 ? plain : still.pixel(from, y));
      }
    }
    return image;
  };
  struct Case {
    std::string name;
    Rows sampledRows, otherRows;
    int dx;
  };
  const Case cases[] = {{"the sampled rows stayed, the others slid", Rows::stay, Rows::slide, -1},
                        {"the sampled rows slid, the others stayed", Rows::slide, Rows::stay, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage before = picture(false, c.sampledRows, c.otherRows), after = picture(true, c.sampledRows, c.otherRows);
    const std::optional<SlidPixels> found = slidPixels(before, after, {0, 0}, 1, 4);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->dx, c.dx);
    EXPECT_EQ(shownAfter(before, after, {0, 0}, *found), after);
  }
}

}  // namespace
}  // namespace vorbel
