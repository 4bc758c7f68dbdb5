#pragma once
// The chart size as the user changes it: the slider of the options popover, and the keyboard
// shortcuts that enlarge, shrink and reset it without a visible control.
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Layouts/DetailChartSize.h"

namespace vorbel {

struct DetailChartSizeControl {
  Binding<DetailChartSize> size;
  bool drawn = false;

  // The slider's percent: reads the size's percent, writes a size made from the integer
  // (clamped and snapped).
  static Binding<int> percentOf(Binding<DetailChartSize> size);

  View body(BodyContext& cx) const;
};

// Four transparent buttons of no size, hidden from accessibility, that answer Ctrl and "=" or
// "+" (bigger), "-" (smaller) and "0" (the standard size). The size clamps at its ends.
struct DetailChartSizeShortcuts {
  Binding<DetailChartSize> size;

  View body(BodyContext& cx) const;
};

}  // namespace vorbel
