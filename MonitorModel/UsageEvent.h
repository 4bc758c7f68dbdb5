#pragma once
// The named usage events the application reports while usage sharing is on.
#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

enum class UsageEvent {
  appOpened, dropdownOpened, settingsOpened, floatingPanelOpened, detailOpened, dailySummary
};

template <>
struct RawValues<UsageEvent> {
  static constexpr std::array<std::string_view, 6> values{
      "app_opened", "dropdown_opened", "settings_opened", "floating_panel_opened",
      "detail_opened", "daily_summary"};
};

}  // namespace vorbel
