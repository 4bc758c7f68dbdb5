/*
 * Draws a bar as two marks, a track and a fill on top, made from the size the geometry reader
 * reports and passed to a LiveLevel.
 */
#include "MonitorUI/Charts/LiveBar.h"

#include "MonitorUI/Charts/LiveLevel.h"

#include <cmath>

namespace vorbel {

// The finite test makes an infinite share 0, not 1; a share of 1.7 gives 1.
double clampedShare(double x) { return std::isfinite(x) && x > 0 ? std::fmin(x, 1) : 0; }

std::vector<LiveLevelMark> LiveBar::marks(Size size) const {
  return {
      {.id = "track", .frame = {{0, 0}, size}, .radius = radius, .color = track},
      {.id = "fill", .frame = {{0, 0}, {clampedShare(fill) * size.width, size.height}}, .radius = radius, .color = color},
  };
}

View LiveBar::body() const {
  return GeometryReader([bar = *this](const GeometryProxy& proxy) {
    return View(LiveLevel{.marks = bar.marks(proxy.size), .moves = bar.moves, .pace = bar.pace, .growsIn = false});
  });
}

}  // namespace vorbel
