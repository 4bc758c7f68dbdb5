#pragma once
// The left column of the settings window: the search field, then the pages or, while a search
// is active, the results. Its controls are the keyboard's first zone.
#include "MonitorModel/Settings/SettingsNavigation.h"
#include "Platform/ViewKit/View.h"

namespace vorbel {

struct SettingsSidebar {
  SettingsNavigation* navigation = nullptr;
  bool forPicture = false;

  bool operator==(const SettingsSidebar&) const = default;
  View body(BodyContext& cx) const;

  // "No results", "1 result", "2 results".
  static std::string countWords(std::size_t count);
};

}  // namespace vorbel
