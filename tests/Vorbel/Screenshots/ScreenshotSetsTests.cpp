#include <gtest/gtest.h>

#include "Vorbel/Screenshots/ScreenshotSets.h"

namespace vorbel {
namespace {

TEST(ScreenshotSetsTest, TheSetsJoinInOrderAndOnlyTheCelsiusSheetsCarryAUnit) {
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
      "settings.png",
      "settings-menu-bar.png",
      "settings-menu-bar-notch.png",
      "settings-menu-bar-keyboard.png",
      "settings-menu-bar-form-open.png",
      "settings-floating-panel.png",
      "settings-floating-panel-celsius.png",
      "settings-floating-panel-keyboard.png",
      "settings-floating-panel-new.png",
      "settings-menu-bar-ai-not-watching.png",
      "settings-alerts.png",
      "settings-alerts-blocked.png",
      "settings-alerts-not-asked.png",
      "settings-menu-bar-empty.png",
      "settings-search-page.png",
      "settings-widgets.png",
      "settings-about.png",
      "settings-search.png",
      "welcome.png",
      "welcome-login-on.png",
      "welcome-login-needs-approval.png",
      "welcome-usage-off.png",
  };
  const ScreenshotEntries& entries = allScreenshotEntries();
  ASSERT_EQ(entries.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(entries[i].filename, names[i]);
    const bool celsius = names[i] == "status-causes-celsius.png" || names[i] == "settings-floating-panel-celsius.png";
    EXPECT_EQ(entries[i].temperatureUnit, celsius ? std::optional(TemperatureUnit::celsius) : std::nullopt) << names[i];
  }
  EXPECT_EQ(&allScreenshotEntries(), &entries);  // built once
}

}  // namespace
}  // namespace vorbel
