#pragma once
// The three widget sizes, named as the refresh log and the placed-widgets file write them, and
// their sizes in points.
#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

enum class WidgetFamily { systemSmall, systemMedium, systemLarge };

template <>
struct RawValues<WidgetFamily> {
  static constexpr std::array<std::string_view, 3> values{"systemSmall", "systemMedium", "systemLarge"};
};

struct WidgetPointSize {
  double width = 0, height = 0;
  bool operator==(const WidgetPointSize&) const = default;
};

// The size as Settings and menus name it.
constexpr std::string_view sizeName(WidgetFamily family) {
  switch (family) {
    case WidgetFamily::systemSmall: return "Small";
    case WidgetFamily::systemMedium: return "Medium";
    case WidgetFamily::systemLarge: return "Large";
  }
  return "Small";
}

constexpr WidgetPointSize pointSize(WidgetFamily family) {
  switch (family) {
    case WidgetFamily::systemSmall: return {170, 170};
    case WidgetFamily::systemMedium: return {364, 170};
    case WidgetFamily::systemLarge: return {364, 382};
  }
  return {170, 170};
}

}  // namespace vorbel
