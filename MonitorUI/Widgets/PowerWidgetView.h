#pragma once
// The power widget: chip power in large type with its state, a bar of it against the chip's
// typical peak, and the last hour.
#include "MonitorUI/Widgets/PowerWidgetModel.h"
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Snapshot/LabelMode.h"

namespace vorbel {

struct PowerWidgetView {
  PowerWidgetModel model;
  LabelMode labels = LabelMode::both;
  bool operator==(const PowerWidgetView&) const = default;
  View body(BodyContext& cx) const;
};

}  // namespace vorbel
