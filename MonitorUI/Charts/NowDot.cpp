/*
 * Builds the mark as a stack, the optional halo pushed first so that it lies beneath the ringed
 * disc.
 */
#include "MonitorUI/Charts/NowDot.h"

#include "MonitorUI/Theme/ThemeCharts.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Shape.h"

#include <algorithm>

namespace vorbel {

View NowDot::body(BodyContext& cx) const {
  const double halo = haloRadius.value_or(0);
  ViewList discs;
  if (haloRadius) {
    discs.push_back(Circle().fill(color.withOpacity(Theme::nowHaloOpacity)).frame(FixedFrame{2 * halo, 2 * halo}));
  }
  discs.push_back(Circle()
                      .fill(color)
                      .overlay(Circle().stroke(Theme::colors(cx.environment()).chartWell, 2))
                      .frame(FixedFrame{2 * dotRadius, 2 * dotRadius}));
  // The extra point leaves room for the ring's outer half: radius 4.5 without a halo gives 11, a
  // halo of 10 gives 20.
  const double side = 2 * std::max(dotRadius + 1, halo);
  return ZStack(std::move(discs)).frame(FixedFrame{side, side}).accessibilityHidden();
}

}  // namespace vorbel
