#pragma once
// The pictures of the memory, swap, app and loaded-models tiles, each drawn from the mock
// machine's history shaped for the state it documents: the memory set (pressure gauge and
// timeline) and the machine's card tiles (loaded models, memory breakdown, swap, top apps).
#include "Vorbel/Screenshots/ScreenshotEntry.h"

namespace vorbel::MemoryTileScreenshots {

const ScreenshotEntries& memoryTileEntries();
const ScreenshotEntries& machineTileEntries();

}  // namespace vorbel::MemoryTileScreenshots
