#pragma once
// How the menu-bar strip draws an item: as a number or as a bar.
#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

enum class MenuBarForm { number, bar };

template <>
struct RawValues<MenuBarForm> {
  static constexpr std::array<std::string_view, 2> values{"number", "bar"};
};

}  // namespace vorbel
