#pragma once
// The small capsule with a clock and the "As of" time that a widget shows while its data is
// old. It always takes its full width.
#include "Platform/ViewKit/View.h"

#include <string>

namespace vorbel {

struct WidgetAsOfBadge {
  std::string text;
  bool operator==(const WidgetAsOfBadge&) const = default;
  View body(BodyContext& cx) const;
};

}  // namespace vorbel
