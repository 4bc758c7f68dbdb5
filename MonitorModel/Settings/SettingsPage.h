#pragma once
// The pages of the settings window, in sidebar order.
#include <array>
#include <string>
#include <string_view>

#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

enum class SettingsPage { general, menuBar, floatingPanel, aiModels, alerts, widgets, about };

template <>
struct RawValues<SettingsPage> {
  static constexpr std::array<std::string_view, 7> values{
      "general", "menuBar", "floatingPanel", "aiModels", "alerts", "widgets", "about"};
};

std::string_view title(SettingsPage page);
// The system symbol the sidebar draws beside the title.
std::string_view symbolName(SettingsPage page);

}  // namespace vorbel
