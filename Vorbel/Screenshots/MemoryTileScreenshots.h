#pragma once
// The pictures of the memory, swap, app and loaded-models tiles, each drawn from the mock
// machine's history shaped for the state it documents.
#include "Vorbel/Screenshots/ScreenshotEntry.h"

namespace vorbel::MemoryTileScreenshots {

const ScreenshotEntries& entries();

}  // namespace vorbel::MemoryTileScreenshots
