// Levels that stand still: marks drawn once on a canvas, in order, clipped and bordered.
#include "MonitorUI/Charts/LiveLevel.h"
#include "MonitorUI/Charts/LiveSegmentBar.h"
#include "MonitorUI/Charts/StillCanvas.h"
#include "Platform/ViewKit/Rendering.h"
#include "Platform/ViewKit/ScrollView.h"

#include <QColor>
#include <gtest/gtest.h>

namespace vorbel {
namespace {

const Color kRed = Color::sRGB(1, 0, 0);
const Color kBlue = Color::sRGB(0, 0, 1);
const Color kGreen = Color::sRGB(0, 1, 0);

QImage still(std::vector<LiveLevelMark> marks, Size size) {
  return renderImage(View(LiveLevel{.marks = std::move(marks)}), {.scale = 1, .size = size});
}

QRgb rgb(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000u; }

TEST(LiveLevelStill, LaterMarksDrawOnTopAndTheFirstOfARepeatedIdWins) {
  const QImage image = still({{.id = "track", .frame = {{0, 0}, {40, 10}}, .color = kBlue},
                              {.id = "fill", .frame = {{0, 0}, {20, 10}}, .color = kRed},
                              {.id = "fill", .frame = {{0, 0}, {40, 10}}, .color = kGreen}},
                             {40, 10});
  EXPECT_EQ(rgb(image, 10, 5), qRgb(255, 0, 0));
  EXPECT_EQ(rgb(image, 30, 5), qRgb(0, 0, 255));  // the repeated "fill" is not drawn
}

TEST(LiveLevelStill, ClipsAMarkToItsOwnClipAndSkipsEmptyMarks) {
  const LiveSegmentBar bar{.segments = {{0.7, kRed}, {0.7, kGreen}}, .gap = 0, .track = kBlue, .barHeight = 10,
                           .radius = 0};
  auto marks = bar.marks(100);
  marks.push_back({.id = "empty", .frame = {{0, 0}, {0, 10}}, .color = kGreen});
  const QImage image = still(marks, {120, 10});
  EXPECT_EQ(rgb(image, 50, 5), qRgb(255, 0, 0));
  EXPECT_EQ(rgb(image, 90, 5), qRgb(0, 255, 0));
  EXPECT_EQ(qAlpha(image.pixel(110, 5)), 0);  // past the track the second segment is clipped away
}

TEST(LiveLevelStill, BordersAreDrawnInsideTheFrame) {
  const QImage image = still({{.id = "cell", .frame = {{0, 0}, {20, 20}}, .color = kBlue,
                               .border = LiveLevelMark::Border{kRed, 4}}},
                             {20, 20});
  EXPECT_EQ(rgb(image, 1, 10), qRgb(255, 0, 0));
  EXPECT_EQ(rgb(image, 10, 10), qRgb(0, 0, 255));
}

// A scroll view leaves its content's height open; the bar still draws at its own height, with
// its lower corners rounded like the upper ones.
TEST(LiveSegmentBarStill, KeepsItsHeightWhereTheHeightIsLeftOpen) {
  const LiveSegmentBar bar{.segments = {}, .gap = 0, .track = kBlue, .barHeight = 14, .radius = 4};
  const QImage image = renderImage(ScrollView(VStack(HorizontalAlignment::leading, 0, {View(bar)})),
                                   {.scale = 1, .size = Size{100, 40}});
  EXPECT_EQ(rgb(image, 50, 0), qRgb(0, 0, 255));
  EXPECT_EQ(rgb(image, 50, 13), qRgb(0, 0, 255));
  EXPECT_EQ(qAlpha(image.pixel(50, 14)), 0);
  EXPECT_EQ(qAlpha(image.pixel(0, 13)), 0) << "the lower corner is rounded";
}

TEST(StillCanvas, EqualKeysAreEqualWhateverTheyDraw) {
  const StillCanvas<int> a{1, [](GraphicsContext&, Size) {}};
  const StillCanvas<int> b{1, [](GraphicsContext& cx, Size) { cx.setOpacity(0.5); }};
  EXPECT_EQ(a, b);
  EXPECT_NE(a, (StillCanvas<int>{2, a.draw}));
  EXPECT_EQ(View(a), View(b));
}

}  // namespace
}  // namespace vorbel
