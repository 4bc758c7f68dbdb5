#pragma once
// Every tile picture of the screenshot export, one list joined from the tile sets in this
// order: throttle spotters, heat history, memory, core tiles, load history, the CPU section and
// the machine's card tiles (neural engine, loaded models, memory breakdown, swap, top apps).
#include "Vorbel/Screenshots/ScreenshotEntry.h"

namespace vorbel::TileScreenshots {

// Built once, on first use.
const ScreenshotEntries& allTileEntries();

}  // namespace vorbel::TileScreenshots
