#include <gtest/gtest.h>

#include "Vorbel/Screenshots/ScreenshotSets.h"

namespace vorbel {
namespace {

TEST(ScreenshotSetsTest, TheSetsJoinInOrderAndOnlyTheCelsiusSheetCarriesAUnit) {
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
  };
  const ScreenshotEntries& entries = allScreenshotEntries();
  ASSERT_EQ(entries.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(entries[i].filename, names[i]);
    const bool celsius = names[i] == "status-causes-celsius.png";
    EXPECT_EQ(entries[i].temperatureUnit, celsius ? std::optional(TemperatureUnit::celsius) : std::nullopt) << names[i];
  }
  EXPECT_EQ(&allScreenshotEntries(), &entries);  // built once
}

}  // namespace
}  // namespace vorbel
