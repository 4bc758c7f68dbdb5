#include <gtest/gtest.h>

#include <QBackingStore>
#include <QCoreApplication>
#include <QPainter>

#include <string>
#include <vector>

#include "Vorbel/Dropdown/DropdownBackground.h"
#include "Platform/Desktop/Hosting/HostingView.h"
#include "Platform/Desktop/Windows/RoundedMask.h"
#include "Platform/ViewKit/View.h"
#include "Support/NoisyPixels.h"

namespace vorbel {
namespace {

TEST(RoundedMaskTest, TheImageIsTwiceTheRadiusPlusOnePointSquare) {
  const QImage mask = roundedMaskImage(14, 2, Qt::black);
  EXPECT_EQ(mask.size(), QSize(58, 58));
  EXPECT_EQ(mask.devicePixelRatio(), 2);
  EXPECT_EQ(qAlpha(mask.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(mask.pixel(29, 29)), 255);
  EXPECT_EQ(roundedMaskImage(12, 1, Qt::black).size(), QSize(25, 25));
}

// The alpha of the background drawn at its size, at point (x, y).
struct Drawn {
  QImage image;
  int alpha(int x, int y) const { return qAlpha(image.pixel(x, y)); }
};

Drawn draw(QSize size) {
  auto* content = new QWidget;
  DropdownBackground background(content);
  background.resize(size);
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  background.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  return {image};
}

TEST(RoundedMaskTest, TheDropdownBackgroundKeepsRadiusFourteenAtEveryHeight) {
  for (int height : {40, 438, 930}) {
    const Drawn drawn = draw(QSize(408, height));
    const int w = 408, h = height;
    // Outside the arc of radius 14 in each corner, inside it a little further in.
    for (auto [x, y] : {std::pair{1, 1}, {w - 2, 1}, {1, h - 2}, {w - 2, h - 2}}) {
      EXPECT_EQ(drawn.alpha(x, y), 0) << height << " at " << x << "," << y;
    }
    for (auto [x, y] : {std::pair{6, 6}, {w - 7, 6}, {6, h - 7}, {w - 7, h - 7}}) {
      EXPECT_GT(drawn.alpha(x, y), 150) << height << " at " << x << "," << y;
    }
    // The dark tint at 72 % opacity along the edges and in the middle.
    EXPECT_NEAR(drawn.alpha(w / 2, 0), 184, 2) << height;
    EXPECT_NEAR(drawn.alpha(0, h / 2), 184, 2) << height;
    EXPECT_NEAR(drawn.alpha(w / 2, h / 2), 184, 2) << height;
  }
}

// A closed panel keeps no picture as large as itself; the next showing draws it again alike.
TEST(RoundedMaskTest, TheBackgroundLetsItsPictureGoWhenClosedAndDrawsItAgainWhenShown) {
  auto* content = new QWidget;
  DropdownBackground background(content);
  background.resize(408, 438);
  QImage first(background.size(), QImage::Format_ARGB32_Premultiplied);
  first.fill(Qt::transparent);
  background.render(&first, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  background.show();
  ASSERT_TRUE(background.holdsPicture());
  background.hide();
  EXPECT_FALSE(background.holdsPicture());
  background.show();
  QImage again(background.size(), QImage::Format_ARGB32_Premultiplied);
  again.fill(Qt::transparent);
  background.render(&again, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  EXPECT_TRUE(background.holdsPicture());
  EXPECT_EQ(again, first);
  background.hide();
}

// The corners are made when first drawn, not with the panel at start; a new tint makes them anew
// at the next drawing, which shows it.
TEST(RoundedMaskTest, TheCornersAreMadeAtTheFirstDrawingAndAgainAfterANewTint) {
  auto* content = new QWidget;
  DropdownBackground background(content);
  background.resize(408, 438);
  EXPECT_FALSE(background.holdsCornerMask());
  const auto middleAlpha = [&background] {
    QImage image(background.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    background.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return qAlpha(image.pixel(204, 219));
  };
  EXPECT_NEAR(middleAlpha(), 184, 2);
  EXPECT_TRUE(background.holdsCornerMask());
  background.setTintOpacity(1);
  EXPECT_FALSE(background.holdsCornerMask());
  EXPECT_EQ(middleAlpha(), 255);
  EXPECT_TRUE(background.holdsCornerMask());
}

// What a shown window's backing store holds over `widget` within the corners' radius: the
// offscreen store has no alpha and is not cleared, so the translucent corners show whatever it
// held before.
QImage shownInside(const QWidget& widget) {
  const auto* store = static_cast<const QImage*>(widget.backingStore()->paintDevice());
  const double ratio = widget.devicePixelRatio(), inset = RoundedMaskRadius::dropdown;
  return store->copy(QRectF(inset * ratio, inset * ratio, (widget.width() - 2 * inset) * ratio,
                            (widget.height() - 2 * inset) * ratio).toAlignedRect());
}

// Hosted views draw the background beneath themselves: a shown panel holds the same pixels as
// one with other content, also after a new tint, which the views cover and so draw again.
TEST(RoundedMaskTest, HostedViewsDrawTheBackgroundBeneathThemselvesAlike) {
  DropdownBackground plain(new QWidget);
  auto* hosting = new HostingView;
  hosting->setRootView(EmptyView().frame(FixedFrame{.width = 408, .height = 438}));
  DropdownBackground hosted(hosting);
  for (DropdownBackground* background : {&plain, &hosted}) {
    background->resize(408, 438);
    background->show();
  }
  QCoreApplication::processEvents();
  // Opaque: what the store held beneath no longer shows through.
  for (DropdownBackground* background : {&plain, &hosted}) background->setTintOpacity(1);
  QCoreApplication::processEvents();
  EXPECT_TRUE(testing::samePixels(shownInside(hosted), shownInside(plain)));
}

// The colours a window shows where nothing composites, at the pixels of `shape`: their colour
// bits alone (a window with alpha shows its premultiplied colour, as over black).
std::vector<QRgb> shownColours(const QImage& image, const QRegion& shape) {
  std::vector<QRgb> colours;
  for (const QRect& r : shape) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = r.left(); x <= r.right(); ++x) colours.push_back(row[x] & RGB_MASK);
    }
  }
  return colours;
}

// Shaped to its outline, the window may have no alpha channel, and each paint lands on what the
// last one left: within the shape the background covers every pixel with what a window with
// alpha shows there, whatever lay beneath, at any tint.
TEST(RoundedMaskTest, ShapedTheBackgroundCoversWhatLayBeneathAsATranslucentWindowShows) {
  const QSize size(60, 44);
  const QRegion shape = roundedRegion(size, RoundedMaskRadius::dropdown);
  for (const double tint : {0.72, 1.0}) {
    DropdownBackground background(new QWidget);
    background.resize(size);
    background.setTintOpacity(tint);
    QImage translucent(size, QImage::Format_ARGB32_Premultiplied);
    translucent.fill(Qt::transparent);
    background.render(&translucent, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    background.setShapedToOutline(true);
    for (const QColor beneath : {QColor(Qt::white), QColor(Qt::black), QColor(40, 200, 90)}) {
      SCOPED_TRACE(std::to_string(tint) + " over " + beneath.name().toStdString());
      QImage opaque(size, QImage::Format_RGB32);
      opaque.fill(beneath);
      background.render(&opaque, QPoint(), QRegion(), QWidget::DrawWindowBackground);
      EXPECT_EQ(shownColours(opaque, shape), shownColours(translucent, shape));
    }
  }
}

// Where nothing composites, the window takes the outline as its shape: the corners outside the
// arc are cut off, everything within it kept.
TEST(RoundedMaskTest, TheRegionIsTheRoundedRectangleInWholePoints) {
  for (const QSize size : {QSize(408, 40), QSize(408, 438), QSize(300, 200)}) {
    const QRegion region = roundedRegion(size, RoundedMaskRadius::dropdown);
    const int w = size.width(), h = size.height();
    EXPECT_EQ(region.boundingRect(), QRect(QPoint(0, 0), size));
    for (auto [x, y] : {std::pair{0, 0}, {2, 2}, {w - 3, 2}, {2, h - 3}, {w - 3, h - 3}}) {
      EXPECT_FALSE(region.contains(QPoint(x, y))) << w << "x" << h << " at " << x << "," << y;
    }
    for (auto [x, y] : {std::pair{5, 5}, {w - 6, 5}, {5, h - 6}, {w - 6, h - 6}, {w / 2, 0}, {0, h / 2}, {w / 2, h / 2}}) {
      EXPECT_TRUE(region.contains(QPoint(x, y))) << w << "x" << h << " at " << x << "," << y;
    }
  }
  EXPECT_TRUE(roundedRegion(QSize(0, 0), RoundedMaskRadius::dropdown).isEmpty());
}

}  // namespace
}  // namespace vorbel
