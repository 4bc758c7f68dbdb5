#pragma once
// The two looks of the result card; they change only colours.
#include <string_view>

#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

enum class SpeedTestCardLook { dark, light };

template <>
struct RawValues<SpeedTestCardLook> {
  static constexpr std::array<std::string_view, 2> values{"dark", "light"};
};

constexpr std::string_view title(SpeedTestCardLook look) { return look == SpeedTestCardLook::dark ? "Dark" : "Light"; }

}  // namespace vorbel
