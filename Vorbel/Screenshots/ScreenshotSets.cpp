#include "Vorbel/Screenshots/ScreenshotSets.h"

#include "Vorbel/Screenshots/CoreTileScreenshots.h"
#include "Vorbel/Screenshots/DropdownScreenshots.h"
#include "Vorbel/Screenshots/HistoryTileScreenshots.h"
#include "Vorbel/Screenshots/MemoryTileScreenshots.h"
#include "Vorbel/Screenshots/FloatingPanelScreenshots.h"
#include "Vorbel/Screenshots/MenuBarScreenshots.h"
#include "Vorbel/Screenshots/TokenScreenshots.h"

namespace vorbel {

const std::vector<ScreenshotSet>& screenshotSets() {
  static const std::vector<ScreenshotSet> sets{
      TokenScreenshots::entries,
      MenuBarScreenshots::entries,
      DropdownScreenshots::entries,
      CoreTileScreenshots::entries,
      HistoryTileScreenshots::entries,
      MemoryTileScreenshots::entries,
      FloatingPanelScreenshots::entries,
  };
  return sets;
}

const ScreenshotEntries& allScreenshotEntries() {
  static const ScreenshotEntries all = [] {
    ScreenshotEntries joined;
    for (ScreenshotSet set : screenshotSets()) {
      const ScreenshotEntries& entries = set();
      joined.insert(joined.end(), entries.begin(), entries.end());
    }
    return joined;
  }();
  return all;
}

}  // namespace vorbel
