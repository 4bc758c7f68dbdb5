#pragma once
// The class of a CPU core.
#include <optional>
#include <string_view>

#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

class StatName;

enum class CoreType { superCore, performanceCore, efficiencyCore, general };

template <>
struct RawValues<CoreType> {
  static constexpr std::array<std::string_view, 4> values{"super", "performance", "efficiency",
                                                          "general"};
};

// The classed types in display order (never `general`).
inline constexpr std::array<CoreType, 3> coreTypeClasses{
    CoreType::superCore, CoreType::performanceCore, CoreType::efficiencyCore};

constexpr bool isClassed(CoreType type) { return type != CoreType::general; }

// The class of a performance level by the name the system gives it ("Super", "Performance",
// "Efficiency", letter case included); none for any other name.
constexpr std::optional<CoreType> coreTypeForPerfLevelName(std::string_view name) {
  if (name == "Super") return CoreType::superCore;
  if (name == "Performance") return CoreType::performanceCore;
  if (name == "Efficiency") return CoreType::efficiencyCore;
  return std::nullopt;
}

const StatName& name(CoreType type);

}  // namespace vorbel
