#pragma once
// What set a machine's overall heat.
#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

enum class StatusCause {
  temperature,      // CPU or GPU die temperature against the chip's thresholds
  memory,           // the system's memory pressure level
  thermalPressure,  // the system's thermal pressure
};

// The case names, which the JSON form uses as its one key.
template <>
struct RawValues<StatusCause> {
  static constexpr std::array<std::string_view, 3> values{"temperature", "memory",
                                                          "thermalPressure"};
};

}  // namespace vorbel
