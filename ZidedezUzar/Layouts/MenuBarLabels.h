#pragma once
// Whether the menu-bar strip labels its readings with icons or with words.
#include <optional>
#include <string_view>

#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

enum class MenuBarLabels { icons, words };

template <>
struct RawValues<MenuBarLabels> {
  static constexpr std::array<std::string_view, 2> values{"icons", "words"};
};

constexpr std::string_view label(MenuBarLabels labels) {
  return labels == MenuBarLabels::words ? "Words" : "Icons";
}

// The saved value read back: "words" and the older "text" are words, anything else icons.
constexpr MenuBarLabels menuBarLabelsFromSaved(std::optional<std::string_view> saved) {
  return saved == "words" || saved == "text" ? MenuBarLabels::words : MenuBarLabels::icons;
}

}  // namespace vorbel
