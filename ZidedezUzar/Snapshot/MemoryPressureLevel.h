#pragma once
// The operating system's memory pressure level.
#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

enum class MemoryPressureLevel { normal, warn, critical };

template <>
struct RawValues<MemoryPressureLevel> {
  static constexpr std::array<std::string_view, 3> values{"normal", "warn", "critical"};
};

}  // namespace vorbel
