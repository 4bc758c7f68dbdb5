#pragma once
// The cores widget: the current load of every core of one machine, one column of bars per
// core type, with each type's mean load over the last hour underneath.
#include "MonitorUI/Widgets/CoresWidgetModel.h"
#include "Platform/ViewKit/View.h"

#include <cstddef>
#include <vector>

namespace vorbel {

// The groups' bars as they fit side by side in a width: at the tiles' own measures when they
// fit, else thinner and closer down to the narrowest measures, and past that each bar stands
// for as many neighbouring cores as it takes to fit, at their mean load.
struct CoresWidgetBars {
  std::vector<Tile12PerCoreBarsModel::Group> groups;
  Tile12BarSpacing spacing;
  std::size_t coresPerBar = 1;

  static CoresWidgetBars fitting(const std::vector<Tile12PerCoreBarsModel::Group>& groups, double width);
  // The width the groups' bars take side by side, with the gaps between groups.
  double width() const;
};

struct CoresWidgetView {
  CoresWidgetModel model;
  bool operator==(const CoresWidgetView&) const = default;
  View body(BodyContext& cx) const;
};

}  // namespace vorbel
