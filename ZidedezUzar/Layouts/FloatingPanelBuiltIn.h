#pragma once
// The four floating-panel layouts that always exist; their definitions are in
// FloatingPanelLayout.h.
#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

enum class FloatingPanelBuiltIn { localAI, general, onBattery, heat };

template <>
struct RawValues<FloatingPanelBuiltIn> {
  static constexpr std::array<std::string_view, 4> values{"localAI", "general", "onBattery",
                                                          "heat"};
};

constexpr bool needsBattery(FloatingPanelBuiltIn builtIn) {
  return builtIn == FloatingPanelBuiltIn::onBattery;
}

}  // namespace vorbel
