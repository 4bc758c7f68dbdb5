#pragma once
// The ground of every picture sheet that is not a whole window or tile: an opaque near-black
// filling the picture, with a margin of 32 points around the content.
#include "Platform/ViewKit/View.h"

namespace vorbel::ScreenshotBackdrop {

inline constexpr double margin = 32;

Color color();

// The content inside the margin, on the backdrop.
View around(View content);

}  // namespace vorbel::ScreenshotBackdrop
