#pragma once
// The detail window set of the screenshot export: the grid of tiles for this machine's made-up
// history in the standard and a mixed layout, at several chart sizes, over a day and a week
// with the hover pinned, offline, in Celsius, while editing the layout with a tile dragged, and
// under its options popover before and after a layout reset.
#include "MonitorUI/DetailWindow/DetailSelection.h"
#include "Vorbel/Screenshots/ScreenshotEntry.h"

#include <vector>

namespace vorbel::DetailScreenshots {

// The standard layout with the listed tiles moved to the front in order, then the halves made
// half width and the hidden ones hidden.
DetailLayout makeLayout(const std::vector<DetailTileID>& order, const std::vector<DetailTileID>& halves,
                        const std::vector<DetailTileID>& hidden);

const ScreenshotEntries& entries();

}  // namespace vorbel::DetailScreenshots
