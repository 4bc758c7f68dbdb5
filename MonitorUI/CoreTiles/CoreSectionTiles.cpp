/*
 * Picks the core tile for a section tile's kind and hands it just the parts of the section tile it
 * takes.
 */
#include "MonitorUI/CoreTiles/CoreSectionTiles.h"

#include "MonitorUI/CoreTiles/Tile06CoreMosaic.h"
#include "MonitorUI/CoreTiles/Tile10CoreTypeSplit.h"
#include "MonitorUI/CoreTiles/Tile12PerCoreBars.h"
#include "MonitorUI/CoreTiles/Tile14TopApps.h"

namespace vorbel {

std::optional<View> coreSectionTile(const SectionTile& tile) {
  switch (tile.kind) {
    case SectionTileKind::coreMosaic: return View(Tile06CoreMosaic{tile.entry, tile.labels});
    case SectionTileKind::coreTypeSplit: return View(Tile10CoreTypeSplit{tile.entry, tile.history, tile.labels});
    case SectionTileKind::perCoreBars: return View(Tile12PerCoreBars{tile.entry, tile.history, tile.labels});
    case SectionTileKind::topApps: return View(Tile14TopApps{tile.entry, tile.icons, tile.labels});
    // Kinds added to the enum later also land here without a compiler warning, so a new core kind
    // needs its own case.
    default: return std::nullopt;
  }
}

}  // namespace vorbel
