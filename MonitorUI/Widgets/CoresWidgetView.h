#pragma once
// The cores widget: the current load of every core of one machine, one column of bars per
// core type, with each type's mean load over the last hour underneath.
#include "MonitorUI/Widgets/CoresWidgetModel.h"
#include "Platform/ViewKit/View.h"

namespace vorbel {

struct CoresWidgetView {
  CoresWidgetModel model;
  bool operator==(const CoresWidgetView&) const = default;
  View body(BodyContext& cx) const;
};

}  // namespace vorbel
