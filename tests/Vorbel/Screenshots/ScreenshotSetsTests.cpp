/*
 * Pins the joined list of pictures: which file names it holds, in which order, and which entries
 * carry a temperature unit. The names of the earlier sets are spelled out here, while the floating
 * panel's set is compared with its own list and must come last. Adding, renaming or moving a
 * picture in the earlier sets means changing the names here at the same place.
 */
#include <gtest/gtest.h>

#include "Vorbel/Screenshots/FloatingPanelScreenshots.h"
#include "Vorbel/Screenshots/ScreenshotSets.h"

namespace vorbel {
namespace {

TEST(ScreenshotSetsTest, TheSetsJoinInOrderAndOnlyTheCelsiusScenesCarryAUnit) {
  // Order matters as much as content, since the loop below compares by index: one picture inserted
  // early shifts those after it.
  const std::vector<std::string> names{
      "tokens.png",
      "menu-bar-bars.png",
      "menu-bar-numbers.png",
      "menu-bar-new-items.png",
      "dropdown.png",
      "dropdown-expanded.png",
      "dropdown-expanded-offline.png",
      "dropdown-update-ready.png",
      "dropdown-panel-open.png",
      "status-causes.png",
      "status-causes-celsius.png",
      "status-causes-long-name.png",
      "card-name-fit.png",
      "tile-11-core-timeline.png",
      "tile-11-core-timeline-gap.png",
      "tile-13-per-core-lines.png",
      "tile-13-per-core-lines-gap.png",
      "tile-11-core-timeline-three-kinds.png",
      "tile-13-per-core-lines-three-kinds.png",
      "tile-06-core-mosaic.png",
      "tile-10-core-type-split.png",
      "tile-12-per-core-bars.png",
      "tile-14-top-apps.png",
      "tile-06-core-mosaic-measuring.png",
      "tile-12-per-core-bars-measuring.png",
      "tile-14-top-apps-measuring.png",
      "tile-10-core-type-split-one-kind.png",
      "tile-06-core-mosaic-three-kinds.png",
      "tile-10-core-type-split-three-kinds.png",
      "tile-12-per-core-bars-three-kinds.png",
      "tile-09-throttle-spotter.png",
      "tile-09-throttle-spotter-calm.png",
      "tile-16-gpu-throttle-spotter.png",
      "tile-05-heat-ribbon.png",
      "tile-05-heat-ribbon-first-day.png",
      "tile-04-ghost-line.png",
      "tile-04-ghost-line-first-day.png",
      "tile-02-smooth-area.png",
      "tile-02-hot-with-gap.png",
      "tile-03-mirrored-network.png",
      "tile-03-quiet-with-gap.png",
      "tile-03-full-gigabit.png",
      "tile-15-power-draw.png",
      "tile-15-near-limit.png",
      "tile-15-no-limit.png",
      "tile-15-waiting.png",
      "tile-19-neural-engine.png",
      "tile-19-neural-engine-idle.png",
      "tile-21-gauge.png",
      "tile-21-gauge-warm.png",
      "tile-21-band.png",
      "tile-25-timeline.png",
      "tile-20-loaded-models.png",
      "tile-20-loaded-models-tight.png",
      "tile-20-loaded-models-keep-free.png",
      "tile-20-loaded-models-runners.png",
      "tile-20-loaded-models-rule-changed.png",
      "tile-20-loaded-models-nothing-loaded.png",
      "tile-20-loaded-models-not-running.png",
      "tile-20-loaded-models-command-not-running.png",
      "tile-20-loaded-models-not-installed.png",
      "tile-20-loaded-models-off.png",
      "tile-22-memory-breakdown.png",
      "tile-23-swap.png",
      "tile-23-swap-warm.png",
      "tile-23-swap-hot.png",
      "tile-24-top-memory-apps.png",
      "tile-26-top-disk-apps.png",
      "tile-27-top-gpu-apps.png",
  };
  const ScreenshotEntries& entries = allScreenshotEntries();
  const ScreenshotEntries& panel = FloatingPanelScreenshots::entries();
  // 69 names are listed here, so with the panel's 29 pictures the export has 98. The check ends
  // the test on a mismatch, because both loops index into entries and would otherwise run past its
  // end.
  ASSERT_EQ(entries.size(), names.size() + panel.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(entries[i].filename, names[i]);
    // Among the names above just this one expects a unit. The rest must have none, which leaves
    // them drawn in whatever unit the process has set.
    const bool celsius = names[i] == "status-causes-celsius.png";
    EXPECT_EQ(entries[i].temperatureUnit, celsius ? std::optional(TemperatureUnit::celsius) : std::nullopt) << names[i];
  }
  // The floating panel's set follows with its own units.
  for (std::size_t i = 0; i < panel.size(); ++i) {
    // Panel entries start right after the listed names: panel entry 0 is entry 69 of the joined
    // list.
    EXPECT_EQ(entries[names.size() + i].filename, panel[i].filename);
    EXPECT_EQ(entries[names.size() + i].temperatureUnit, panel[i].temperatureUnit);
  }
  // Comparing addresses shows that a second call returns the same list, so references into it stay
  // good between calls.
  EXPECT_EQ(&allScreenshotEntries(), &entries);  // built once
}

}  // namespace
}  // namespace vorbel
