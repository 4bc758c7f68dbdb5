/*
 * Gives the four thermal states their raw texts and counts the upper two, serious and critical, as
 * throttling; fair does not count.
 */
#pragma once
// The operating system's thermal state.
#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

enum class ThermalState { nominal, fair, serious, critical };

template <>
struct RawValues<ThermalState> {
  static constexpr std::array<std::string_view, 4> values{"nominal", "fair", "serious", "critical"};
};

constexpr bool isThrottling(ThermalState state) {
  return state == ThermalState::serious || state == ThermalState::critical;
}

}  // namespace vorbel
