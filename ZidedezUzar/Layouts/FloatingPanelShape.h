#pragma once
// Whether the floating panel lays its cells out in a row or a column.
#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

enum class FloatingPanelShape { row, column };

template <>
struct RawValues<FloatingPanelShape> {
  static constexpr std::array<std::string_view, 2> values{"row", "column"};
};

}  // namespace vorbel
