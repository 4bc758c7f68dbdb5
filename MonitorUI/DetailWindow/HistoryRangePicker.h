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

}  // namespace vorbel
