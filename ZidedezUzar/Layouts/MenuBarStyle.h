#pragma once
// The two starting arrangements of the menu-bar strip (also the older single-style setting).
#include <string_view>

#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

enum class MenuBarStyle { bars, numbers };

template <>
struct RawValues<MenuBarStyle> {
  static constexpr std::array<std::string_view, 2> values{"bars", "numbers"};
};

constexpr std::string_view label(MenuBarStyle style) {
  return style == MenuBarStyle::bars ? "Bars" : "Numbers";
}

}  // namespace vorbel
