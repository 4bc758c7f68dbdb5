/*
 * Joins eight entry lists from the history, memory and core tile sets into one list, copied on the
 * first call and kept until the process ends.
 */
#include "Vorbel/Screenshots/TileScreenshots.h"

#include "Vorbel/Screenshots/CoreTileScreenshots.h"
#include "Vorbel/Screenshots/HistoryTileScreenshots.h"
#include "Vorbel/Screenshots/MemoryTileScreenshots.h"

namespace vorbel::TileScreenshots {

const ScreenshotEntries& allTileEntries() {
  static const ScreenshotEntries all = [] {
    ScreenshotEntries joined;
    // Goes through pointers, because an initializer list of the lists themselves would copy each
    // one before the join.
    for (const ScreenshotEntries* set :
         {&HistoryTileScreenshots::throttleEntries(), &HistoryTileScreenshots::heatHistoryEntries(),
          &MemoryTileScreenshots::memoryTileEntries(), &CoreTileScreenshots::coreTileEntries(),
          &HistoryTileScreenshots::loadHistoryEntries(), &CoreTileScreenshots::cpuSectionEntries(),
          &HistoryTileScreenshots::neuralEngineEntries(), &MemoryTileScreenshots::machineTileEntries()})
      joined.insert(joined.end(), set->begin(), set->end());
    return joined;
  }();
  return all;
}

}  // namespace vorbel::TileScreenshots
