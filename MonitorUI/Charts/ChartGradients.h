#pragma once
// The two heat gradients every sparkline, layer and load tile shares: 21 stops at loads
// 0, 1/20, ..., 1, each the heat ramp's colour of that load; the line opaque, the area at an
// opacity rising from 0.14 to 0.64. Built once, on first use, from any thread.
#include "Platform/ViewKit/Color.h"

namespace vorbel {

const Gradient& heatLineGradient();
const Gradient& heatAreaGradient();

}  // namespace vorbel
