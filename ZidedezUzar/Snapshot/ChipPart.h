/*
 * The label and the symbol of a part are looked up by its position in the enum, so a part added or
 * moved there needs the same change in each array below.
 */
#pragma once
// The part of the chip a stat belongs to.
#include <string_view>

#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

enum class ChipPart { cpu, gpu, neuralEngine };

template <>
struct RawValues<ChipPart> {
  static constexpr std::array<std::string_view, 3> values{"cpu", "gpu", "neuralEngine"};
};

constexpr std::string_view label(ChipPart part) {
  constexpr std::array<std::string_view, 3> labels{"CPU", "GPU", "Neural Engine"};
  return labels[static_cast<std::size_t>(part)];
}

constexpr std::string_view symbolName(ChipPart part) {
  constexpr std::array<std::string_view, 3> symbols{"cpu", "custom.graphics.card", "brain"};
  return symbols[static_cast<std::size_t>(part)];
}

}  // namespace vorbel
