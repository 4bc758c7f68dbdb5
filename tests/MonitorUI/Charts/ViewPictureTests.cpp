// A view kept as a layer's picture: rendered again, it draws only what changed, over a copy of
// the picture before or over the picture itself, and shows what a fresh picture shows.
#include "MonitorUI/Charts/ViewPicture.h"
#include "Platform/ViewKit/Canvas.h"
#include "Platform/ViewKit/Layout.h"

#include "Support/ChannelDifference.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace vorbel {
namespace {

// A bar chart of `heights`, noting each time it is drawn.
View bars(const std::vector<double>& heights, Color color, std::shared_ptr<int> draws) {
  return Canvas(heights, [heights, color, draws](GraphicsContext& g, Size size) {
    ++*draws;
    for (std::size_t i = 0; i < heights.size(); ++i) {
      Path bar;
      bar.addRoundedRect(Rect{{4 + 10.3 * double(i), size.height - heights[i]}, {7, heights[i]}}, 2);
      g.fill(bar, Shading(color));
    }
  });
}

View chart(const std::vector<double>& left, const std::vector<double>& right, std::shared_ptr<int> leftDraws,
           std::shared_ptr<int> rightDraws) {
  return HStack(0, {bars(left, Color::sRGB(0.9, 0.3, 0.2), leftDraws).frame(FixedFrame{.width = 60}),
                    bars(right, Color::sRGB(0.2, 0.5, 0.9).withOpacity(0.7), rightDraws).frame(FixedFrame{.width = 60})});
}

using testing::largestChannelDifference;

TEST(ViewPicture, RenderedAgainItDrawsOnlyWhatChangedAndShowsWhatAFreshPictureShows) {
  auto leftDraws = std::make_shared<int>(0), rightDraws = std::make_shared<int>(0);
  const std::vector<double> left{10, 20, 30, 15}, right{5, 25, 12, 30};
  std::vector<double> moved = right;
  moved.back() = 18;
  auto fresh = [](const std::vector<double>& l, const std::vector<double>& r, double scale) {
    auto draws = std::make_shared<int>(0);
    return ViewPicture().render(chart(l, r, draws, draws), {}, Size{120, 40}, scale);
  };
  for (ViewPicture::Drawing drawing : {ViewPicture::Drawing::overCopy, ViewPicture::Drawing::overLast}) {
    for (double scale : {1.0, 2.0}) {
      SCOPED_TRACE(::testing::Message() << "drawing " << int(drawing) << " scale " << scale);
      *leftDraws = *rightDraws = 0;
      ViewPicture picture(drawing);
      const LayerImage first = picture.render(chart(left, right, leftDraws, rightDraws), {}, Size{120, 40}, scale);
      const LayerImage second = picture.render(chart(left, moved, leftDraws, rightDraws), {}, Size{120, 40}, scale);
      EXPECT_EQ(*leftDraws, 1);  // the left chart stayed: its pixels were kept
      EXPECT_EQ(*rightDraws, 2);
      EXPECT_NE(first.get(), second.get());  // a layer given the new picture tells it changed
      EXPECT_EQ(largestChannelDifference(*second, *fresh(left, moved, scale)), 0);
      // Over a copy, the picture shown before stays as it was; over the last, it shows the new one.
      const bool keeps = drawing == ViewPicture::Drawing::overCopy;
      EXPECT_EQ(largestChannelDifference(*first, *fresh(left, keeps ? right : moved, scale)), 0);
      // Nothing new: the same picture.
      EXPECT_EQ(picture.render(chart(left, moved, leftDraws, rightDraws), {}, Size{120, 40}, scale).get(), second.get());
      // Drawn again over the last after the size changed and back: whole, then in part as before.
      picture.render(chart(left, right, leftDraws, rightDraws), {}, Size{100, 40}, scale);
      const LayerImage back = picture.render(chart(left, right, leftDraws, rightDraws), {}, Size{120, 40}, scale);
      EXPECT_EQ(largestChannelDifference(*back, *fresh(left, right, scale)), 0);
    }
  }
}

// Bars from `left` on, one every 10.3 points: a chart that lies further left the smaller `left`.
View barsFrom(double left, std::shared_ptr<int> draws) {
  return Canvas(left, [left, draws](GraphicsContext& g, Size size) {
    ++*draws;
    for (int i = 0; left + 10.3 * i < size.width; ++i) {
      Path bar;
      bar.addRoundedRect(Rect{{left + 10.3 * i, size.height - 5 - 3 * (i % 7)}, {7, 5 + 3 * double(i % 7)}}, 2);
      g.fill(bar, Shading(Color::sRGB(0.9, 0.3, 0.2).withOpacity(0.8)));
    }
  });
}

// Its pixels moved left, a picture drawn again only in the columns they left shows what the view
// drawn that much further left shows; over a copy, the picture shown before stays as it was.
TEST(ViewPicture, MovedLeftAndDrawnInTheColumnsLeftItShowsTheViewDrawnFurtherLeft) {
  const Size size{120, 40};
  for (ViewPicture::Drawing drawing : {ViewPicture::Drawing::overCopy, ViewPicture::Drawing::overLast}) {
    for (double scale : {1.0, 2.0, 1.5}) {
      for (int pixels : {1, 7, 200}) {
        SCOPED_TRACE(::testing::Message() << "drawing " << int(drawing) << " scale " << scale << " pixels " << pixels);
        auto draws = std::make_shared<int>(0);
        const auto fresh = [&](double left) { return ViewPicture().render(barsFrom(left, draws), {}, size, scale); };
        ViewPicture picture(drawing);
        const LayerImage first = picture.render(barsFrom(3, draws), {}, size, scale);
        picture.moveLeft(pixels);
        const double moved = pixels / scale, cleared = std::min(moved, size.width);
        const LayerImage second = picture.render(barsFrom(3 - moved, draws), {}, size, scale,
                                                 std::vector<Rect>{{{size.width - cleared, 0}, {cleared, size.height}}});
        EXPECT_NE(first.get(), second.get());
        EXPECT_EQ(largestChannelDifference(*second, *fresh(3 - moved)), 0);
        const bool keeps = drawing == ViewPicture::Drawing::overCopy;
        EXPECT_EQ(largestChannelDifference(*first, *fresh(keeps ? 3 : 3 - moved)), 0);
      }
    }
  }
}

}  // namespace
}  // namespace vorbel
