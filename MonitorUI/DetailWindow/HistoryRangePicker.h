#pragma once
// The segmented choice of the history range; drawn into an image it is a painted look-alike
// that takes no input.
#include "MonitorUI/DetailWindow/HistoryRange.h"
#include "Platform/ViewKit/View.h"

namespace vorbel {

struct HistoryRangePicker {
  Binding<HistoryRange> range;
  bool drawn = false;

  View body(BodyContext& cx) const;
};

// A painted segmented control shared by the detail window's own controls: one segment per
// title, the selected one on a rounded fill, all on a rounded track. Takes no input.
View paintedSegments(const std::vector<std::string>& titles, int selected, double paddingX, ColorScheme scheme);

}  // namespace vorbel
