#pragma once
// The heat widget: CPU and GPU temperatures with their states and the fans; the medium size
// adds a ribbon of the last twelve hours of CPU heat with the hottest moment named.
#include "MonitorUI/Widgets/HeatWidgetModel.h"
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Snapshot/LabelMode.h"

namespace vorbel {

struct HeatWidgetView {
  HeatWidgetModel model;
  bool isMedium = false;
  LabelMode labels = LabelMode::both;
  bool operator==(const HeatWidgetView&) const = default;
  View body(BodyContext& cx) const;
};

// The ribbon's cells in a drawing of `size`: slot i of 72 at x = i * w / 72, centred vertically.
std::vector<Rect> heatWidgetCellRects(const std::vector<std::optional<Tile05HeatRibbonModel::Cell>>& cells, Size size);

}  // namespace vorbel
