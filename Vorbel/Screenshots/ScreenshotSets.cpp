/*
 * Joins the picture sets into one list. screenshotSets fixes the order, and allScreenshotEntries
 * calls each set in that order and copies its entries onto the end of the joined list. Both lists
 * are built once and live until the process ends.
 */
#include "Vorbel/Screenshots/ScreenshotSets.h"

#include "Vorbel/Screenshots/DetailScreenshots.h"
#include "Vorbel/Screenshots/DropdownScreenshots.h"
#include "Vorbel/Screenshots/FloatingPanelScreenshots.h"
#include "Vorbel/Screenshots/MenuBarScreenshots.h"
#include "Vorbel/Screenshots/SettingsScreenshots.h"
#include "Vorbel/Screenshots/TileScreenshots.h"
#include "Vorbel/Screenshots/TokenScreenshots.h"
#include "Vorbel/Screenshots/WidgetScreenshots.h"

namespace vorbel {

const std::vector<ScreenshotSet>& screenshotSets() {
  static const std::vector<ScreenshotSet> sets{
      TokenScreenshots::entries,
      MenuBarScreenshots::entries,
      DropdownScreenshots::entries,
      DetailScreenshots::entries,
      TileScreenshots::allTileEntries,
      FloatingPanelScreenshots::entries,
      WidgetScreenshots::entries,
      SettingsScreenshots::entries,
      WelcomeScreenshots::entries,
  };
  return sets;
}

const ScreenshotEntries& allScreenshotEntries() {
  // The first call makes every set build its pictures, so it is the slow one; later calls return
  // the same list.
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
