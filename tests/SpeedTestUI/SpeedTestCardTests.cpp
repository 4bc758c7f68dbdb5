/*
 * Renders sample results as share cards and checks the pixels, the PNG bytes and the spoken text.
 * The same fixed width must hold for both looks, for flagged and failed results, and for a very
 * long model name. The pictures are also written out as artifacts, so a person can look at what
 * the checks cannot judge.
 */
#include "SpeedTestUI/SpeedTestCard.h"

#include <gtest/gtest.h>

#include "MonitorUI/PictureSheet.h"
#include "Platform/ViewKit/Rendering.h"
#include "SpeedTestUI/SpeedTestSample.h"

namespace vorbel {
namespace {

TEST(SpeedTestCardTests, ThePictureIs880PixelsWideInTheLooksOwnScheme) {
  for (const SpeedTestCardLook look : {SpeedTestCardLook::dark, SpeedTestCardLook::light}) {
    for (const SpeedTestResult* result : {&SpeedTestSample::flagged(), &SpeedTestSample::failed()}) {
      const QImage picture = SpeedTestCardRenderer::image(*result, look, TemperatureUnit::celsius);
      ASSERT_FALSE(picture.isNull());
      EXPECT_EQ(picture.width(), 880);
      // The background inside the border: near white for the light look, near black for the dark.
      const QColor inside = picture.pixelColor(40, picture.height() / 2);
      // One comparison serves both looks: lightness runs from 0 to 255, and above 200 must mean
      // exactly the light look.
      EXPECT_EQ(inside.lightness() > 200, look == SpeedTestCardLook::light) << rawValue(look);
      // Look and outcome both go into the name, so the four pictures do not overwrite each other.
      // The outcome is told by address, which needs failed() to return the same object each time.
      const std::string name = "speed-test-card-" + std::string(rawValue(look)) +
                               (result == &SpeedTestSample::failed() ? "-failed" : "") + ".png";
      writePng(picture, test_support::artifactPath(name));
    }
  }
  const auto png = SpeedTestCardRenderer::pngData(SpeedTestSample::clean(), SpeedTestCardLook::dark, TemperatureUnit::celsius);
  ASSERT_TRUE(png);
  EXPECT_TRUE(png->starts_with("\x89PNG"));
}

TEST(SpeedTestCardTests, ALongModelNameKeepsTheCardWidth) {
  SpeedTestResult result = SpeedTestSample::clean();
  // 127 characters without a space, so ordinary word wrapping has no place to break and the text
  // could push the card wider.
  result.identity.model = std::string(120, 'm') + ":latest";
  EXPECT_EQ(SpeedTestCardRenderer::image(result, SpeedTestCardLook::dark, TemperatureUnit::celsius).width(), 880);
  const AccessibilityNode tree = accessibilityTree(View(SpeedTestCardView{SpeedTestSample::clean()}));
  // A screen reader should hear the unit in full, not the "tok/s" that is short enough for the
  // picture.
  EXPECT_NE(tree.outline().find("Decode speed, 49.4 tokens per second"), std::string::npos) << tree.outline();
}

}  // namespace
}  // namespace vorbel
