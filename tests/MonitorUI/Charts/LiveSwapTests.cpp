// The live swap: a picture rendered only when its key (or the colour scheme) changes,
// cross-faded from the old one.
#include "MonitorUI/Charts/LiveSwap.h"
#include "Platform/Base/FakeClock.h"
#include "Platform/ViewKit/Text.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

class LiveSwapTest : public ::testing::Test {
 protected:
  LiveSwapTest() { view.layer().makeRoot(&engine); }
  // A drawing that counts its renders and draws `pixels` wide.
  LiveSwapView::Draw drawing(int pixels) {
    return [this, pixels](double) {
      ++draws;
      return pixels > 0 ? std::make_shared<const QImage>(pixels, 4, QImage::Format_ARGB32_Premultiplied) : nullptr;
    };
  }
  int width() const { return view.picture().model().contents ? view.picture().model().contents->width() : 0; }

  FakeClock clock;
  LayerEngine engine{clock};
  LiveSwapView view;
  int draws = 0;
};

TEST_F(LiveSwapTest, RendersOnlyForANewKeyAndFadesFromThePictureShown) {
  view.update(LiveSwapKey::of(std::string("Safari"), ColorScheme::dark), drawing(10), 2);
  EXPECT_EQ(draws, 1);
  EXPECT_EQ(view.picture().animation("swap"), nullptr);  // the first picture shows without a fade

  view.update(LiveSwapKey::of(std::string("Safari"), ColorScheme::dark), drawing(20), 2);
  EXPECT_EQ(draws, 1);
  EXPECT_EQ(width(), 10);  // new content under the same key waits

  view.update(LiveSwapKey::of(std::string("Mail"), ColorScheme::dark), drawing(30), 2);
  EXPECT_EQ(width(), 30);
  ASSERT_NE(view.picture().animation("swap"), nullptr);
  EXPECT_EQ(view.picture().animation("swap")->duration, 0.3);

  view.update(LiveSwapKey::of(std::string("Mail"), ColorScheme::light), drawing(40), 2);
  EXPECT_EQ(width(), 40);  // another scheme is another key
}

TEST_F(LiveSwapTest, AScaleChangeRedrawsWithoutAFadeAndAnEmptyDrawingLeavesNoContents) {
  view.update(LiveSwapKey::of(1, ColorScheme::dark), drawing(10), 2);
  view.update(LiveSwapKey::of(1, ColorScheme::dark), drawing(15), 1);
  EXPECT_EQ(width(), 15);
  EXPECT_EQ(view.picture().animation("swap"), nullptr);
  EXPECT_EQ(view.picture().model().contentsScale, 1);
  view.update(LiveSwapKey::of(2, ColorScheme::dark), drawing(0), 1);
  EXPECT_EQ(view.picture().model().contents, nullptr);
}

TEST(LiveSwapKey, ComparesTypeValueAndScheme) {
  EXPECT_EQ(LiveSwapKey::of(1, ColorScheme::dark), LiveSwapKey::of(1, ColorScheme::dark));
  EXPECT_FALSE(LiveSwapKey::of(1, ColorScheme::dark) == LiveSwapKey::of(2, ColorScheme::dark));
  EXPECT_FALSE(LiveSwapKey::of(1, ColorScheme::dark) == LiveSwapKey::of(1L, ColorScheme::dark));
  EXPECT_FALSE(LiveSwapKey::of(1, ColorScheme::dark) == LiveSwapKey::of(1, ColorScheme::light));
}

}  // namespace
}  // namespace vorbel
