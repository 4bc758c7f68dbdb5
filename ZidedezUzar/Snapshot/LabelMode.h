#pragma once
// Whether stat labels are drawn as words, symbols or both.
#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

enum class LabelMode { text, icons, both };

template <>
struct RawValues<LabelMode> {
  static constexpr std::array<std::string_view, 3> values{"text", "icons", "both"};
};

constexpr bool showsIcon(LabelMode mode) { return mode != LabelMode::text; }
constexpr bool showsText(LabelMode mode) { return mode != LabelMode::icons; }

}  // namespace vorbel
