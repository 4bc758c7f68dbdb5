/*
 * Pads the content first and colours second, so the ground covers the margin too.
 */
#include "Vorbel/Screenshots/ScreenshotBackdrop.h"

namespace vorbel::ScreenshotBackdrop {

Color color() { return Color::sRGB(20 / 255.0, 21 / 255.0, 26 / 255.0); }

View around(View content) { return content.padding(margin).background(color()); }

}  // namespace vorbel::ScreenshotBackdrop
