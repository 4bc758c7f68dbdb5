// Bitmap pictures from the resource folder: read only when they are PNG files, stretched
// smoothly to their frame at the screen's pixel ratio.
#include "Platform/Base/Log.h"
#include "Platform/ViewKit/BitmapImage.h"
#include "Platform/ViewKit/Rendering.h"
#include "Platform/ViewKit/ResourceDirectory.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "tests/Platform/ViewKit/DrawnAtRatio.h"
#include "tests/Support/FixtureTree.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>

namespace vorbel {
namespace {

// A resource folder of its own for each test, holding a 2 x 2 PNG of four colours
// ("quarters") and a JPEG named like a PNG ("jpeg").
class BitmapImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = resourceDirectory();
    setResourceDirectory(folder_.root().string());
    QImage quarters(2, 2, QImage::Format_ARGB32);
    quarters.setPixel(0, 0, qRgb(255, 0, 0));
    quarters.setPixel(1, 0, qRgb(0, 255, 0));
    quarters.setPixel(0, 1, qRgb(0, 0, 255));
    quarters.setPixel(1, 1, qRgb(255, 255, 255));
    ASSERT_TRUE(quarters.save(path("quarters.png"), "PNG"));
    ASSERT_TRUE(quarters.save(path("jpeg.png"), "JPG"));
  }
  void TearDown() override { setResourceDirectory(saved_); }

  QString path(const std::string& file) const { return QString::fromStdString((folder_.root() / file).string()); }

  testing::FixtureTree folder_;
  std::string saved_;
};

TEST_F(BitmapImageTest, FilesThatAreMissingOrNotPngDrawNothingAndTakeNoSpace) {
  // A text file named like a PNG, under a name of its own in each run of the test: the program
  // logs an unreadable name once per process, and tests may run again in the same one.
  static int run = 0;
  const std::string notPng = "notpng" + std::to_string(++run);
  folder_.write(notPng + ".png", "not a picture\n");
  LogCapture capture;
  for (const std::string name : {"missing", notPng.c_str(), "jpeg", "../quarters", ""}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(bitmapImageExists(name));
    ViewGraph graph;
    graph.update(BitmapImage(name));
    EXPECT_EQ(graph.idealSize(), (Size{0, 0}));
    const QImage drawn = renderImage(BitmapImage(name), {.scale = 2, .size = Size{10, 10}});
    ASSERT_FALSE(drawn.isNull());
    EXPECT_EQ(drawn, [&] {
      QImage clear(drawn.size(), drawn.format());
      clear.fill(Qt::transparent);
      return clear;
    }());
  }
  const auto lines = capture.lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [&](const LogLine& l) { return l.message.find('"' + notPng + '"') != std::string::npos; }),
            1);
}

TEST_F(BitmapImageTest, ItsOwnSizeIsThePixelSizeOverTheScaleItWasDrawnAt) {
  EXPECT_TRUE(bitmapImageExists("quarters"));
  for (const auto& [scale, side] : {std::pair{1.0, 2.0}, {2.0, 1.0}, {0.0, 2.0}}) {
    ViewGraph graph;
    graph.update(BitmapImage("quarters", scale));
    EXPECT_EQ(graph.idealSize(), (Size{side, side})) << scale;
  }
  ViewGraph fitted;
  fitted.update(BitmapImage("quarters").aspectRatio(std::nullopt, ContentMode::fit).frame({.height = 30}));
  EXPECT_EQ(fitted.idealSize(), (Size{30, 30}));
}

TEST_F(BitmapImageTest, StretchesSmoothlyToItsFrameAtEveryScale) {
  for (double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    const QImage drawn = renderImage(BitmapImage("quarters"), {.scale = scale, .size = Size{20, 20}});
    const int side = int(20 * scale);
    ASSERT_EQ(drawn.size(), QSize(side, side));
    // The corners keep the corner pixels' colours...
    EXPECT_EQ(drawn.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(drawn.pixel(side - 1, 0), qRgb(0, 255, 0));
    EXPECT_EQ(drawn.pixel(0, side - 1), qRgb(0, 0, 255));
    EXPECT_EQ(drawn.pixel(side - 1, side - 1), qRgb(255, 255, 255));
    // ...and the middle blends all four, where a blocky enlargement would show one of them.
    const QRgb middle = drawn.pixel(side / 2, side / 2);
    for (int channel : {qRed(middle), qGreen(middle), qBlue(middle)}) {
      EXPECT_GT(channel, 40);
      EXPECT_LT(channel, 215);
    }
  }
}

// On a screen of pixel ratio 2 the picture is scaled to the screen's pixels, the same as
// drawing at ratio 1 twice as large.
TEST_F(BitmapImageTest, IsScaledToTheScreensPixels) {
  ViewGraph graph;
  graph.update(BitmapImage("quarters").frame({.width = 7, .height = 5}));
  graph.layout({7, 5});
  const QImage atRatio2 = testing::drawnAtRatio(graph, 2, 1);
  EXPECT_EQ(atRatio2, testing::drawnAtRatio(graph, 1, 2));
  EXPECT_EQ(atRatio2.pixel(0, 0), qRgb(255, 0, 0));
}

}  // namespace
}  // namespace vorbel
