#pragma once
// The memory widget: memory pressure as a half-circle gauge with its reading, state and last
// hour; the medium size adds the breakdown of memory by kind and the swap in use.
#include "MonitorUI/Widgets/MemoryWidgetModel.h"
#include "Platform/ViewKit/View.h"

namespace vorbel {

struct MemoryWidgetView {
  MemoryWidgetModel model;
  bool isMedium = false;
  bool operator==(const MemoryWidgetView&) const = default;
  View body(BodyContext& cx) const;
};

}  // namespace vorbel
