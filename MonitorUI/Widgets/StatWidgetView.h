#pragma once
// The stat widget: one stat of one machine in large type with its state and the last hour.
#include "MonitorUI/Widgets/StatWidgetModel.h"
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Snapshot/LabelMode.h"

namespace vorbel {

struct StatWidgetView {
  StatWidgetModel model;
  LabelMode labels = LabelMode::both;
  bool operator==(const StatWidgetView&) const = default;
  View body(BodyContext& cx) const;
};

}  // namespace vorbel
