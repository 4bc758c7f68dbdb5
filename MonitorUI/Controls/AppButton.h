#pragma once
// The button of every window: two sizes, three roles, an optional leading and trailing symbol
// and a checkmark for a chosen option. Also the rule button titles follow.
#include "Platform/ViewKit/View.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vorbel {

struct AppButton {
  enum class Size { compact, regular };
  enum class Role { plain, prominent, quiet };

  // The measures of one size.
  struct Measures {
    double spacing;
    double fontSize;
    FontWeight fontWeight;
    double insetX;
    double height;  // exact for compact, the least for regular
    double cornerRadius;
    bool operator==(const Measures&) const = default;
  };
  // The colours of one role in one state; no background for the quiet role.
  struct Paint {
    std::optional<Color> background;
    Color foreground;
    bool operator==(const Paint&) const = default;
  };

  static constexpr double regularHeight = 44;

  std::string title;
  Size size = Size::regular;
  Role role = Role::plain;
  std::optional<std::string> symbol;
  std::optional<std::string> trailingSymbol;
  bool trailingSymbolFlipped = false;
  bool isOn = false;
  bool fillsWidth = false;
  std::function<void()> action;

  AppButton(std::string title, Size size, Role role, std::optional<std::string> symbol,
            std::optional<std::string> trailingSymbol, bool trailingSymbolFlipped, bool isOn, bool fillsWidth,
            std::function<void()> action);

  static Measures measures(Size size);
  static Paint paint(Role role, Size size, bool isEnabled, ColorScheme scheme);

  // The first problem of a title against the rule (title case, the one-character ellipsis),
  // or none when it follows it.
  static std::optional<std::string> titleProblem(std::string_view title);

  // Reads whether it is enabled from the environment.
  View body(BodyContext& cx) const;
};

}  // namespace vorbel
