#pragma once
// The design token sheet as the export's first picture, "tokens.png", over one made-up
// snapshot of this Mac (seed 7, at the start of 1970).
#include "Vorbel/Screenshots/ScreenshotEntry.h"

namespace vorbel::TokenScreenshots {

const ScreenshotEntries& entries();

}  // namespace vorbel::TokenScreenshots
