#pragma once
// How the settings window's views reach its navigation state (the environment) and announce
// their keyboard focus stops to the root view (a preference, in view-tree order).
#include <vector>

#include "MonitorModel/Settings/SettingsNavigation.h"
#include "Platform/ViewKit/Preferences.h"

namespace vorbel {

struct SettingsNavigationKey {
  using Value = SettingsNavigation*;
  static Value defaultValue() { return nullptr; }
};

struct SettingsFocusStopsKey {
  using Value = std::vector<SettingsFocusStop>;
  static Value defaultValue() { return {}; }
  static void reduce(Value& value, Value next) { value.insert(value.end(), next.begin(), next.end()); }
};

// Makes a control a focus stop: focusable while enabled, its stop published, focus reported
// to the navigation and taken on a request naming it, Space running `press`. With a ring
// radius, the control wears the focus ring.
View settingsFocus(View control, std::string id, SettingsFocusStop::Zone zone, std::optional<double> ringRadius,
                   std::function<void()> press);
// The same for a text field, which takes focus and keys by itself: it is always a stop, and
// Space types a space.
View textFieldFocus(View field, std::string id, SettingsFocusStop::Zone zone);
// The ring drawn while the control with `id` holds focus, for a control of corner `radius`.
View focusRing(View control, std::string id, double radius);
// The mark of the row a search pick landed on; the row's identity becomes `id`.
View ringedRow(View row, std::string id);

}  // namespace vorbel
