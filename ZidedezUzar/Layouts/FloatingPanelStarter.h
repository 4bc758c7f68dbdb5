#pragma once
// The starting points offered when the user adds a floating-panel layout.
#include <string_view>
#include <vector>

#include "ZidedezUzar/Layouts/FloatingPanelItem.h"
#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

enum class FloatingPanelStarter { blank, builds, video, mlAndImages, games, fanless, downloads };

template <>
struct RawValues<FloatingPanelStarter> {
  static constexpr std::array<std::string_view, 7> values{
      "blank", "builds", "video", "mlAndImages", "games", "fanless", "downloads"};
};

constexpr std::string_view id(FloatingPanelStarter starter) { return rawValue(starter); }
std::string_view title(FloatingPanelStarter starter);
// The name of a layout added from the starter.
std::string_view layoutName(FloatingPanelStarter starter);
std::vector<FloatingPanelItem> items(FloatingPanelStarter starter);

}  // namespace vorbel
