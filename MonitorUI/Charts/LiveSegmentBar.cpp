/*
 * Turns shares of a whole into positioned marks and hands them to LiveLevel to draw. The body
 * measures the offered width, and the marks are laid out from it back to front: track, segments,
 * tick. The height does not depend on that width, so it is fixed before measuring.
 */
#include "MonitorUI/Charts/LiveSegmentBar.h"

#include "MonitorUI/Charts/GraphMotion.h"
#include "MonitorUI/Charts/LiveBar.h"
#include "MonitorUI/Charts/LiveLevel.h"

#include <algorithm>
#include <cmath>

namespace vorbel {

double LiveSegmentBar::height() const { return tick ? std::max(barHeight, tick->size.height) : barHeight; }

std::vector<LiveLevelMark> LiveSegmentBar::marks(double width) const {
  const double h = height();
  // Centred in the height: a bar of 6 with a tick of 12 starts at y 3.
  const Rect trackFrame{{0, (h - barHeight) / 2}, {width, barHeight}};
  std::vector<LiveLevelMark> out{{.id = "track", .frame = trackFrame, .radius = radius, .color = track}};
  const auto n = static_cast<double>(segments.size());
  // Gaps come off before shares apply: 100 wide, three segments and a gap of 2 leave 96, so a
  // share of 0.5 is 48 wide.
  const double available = segments.size() <= 1 ? width : std::max(0.0, width - gap * (n - 1));
  double x = 0;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const double w = available * clampedShare(segments[i].share);
    out.push_back({.id = "segment " + std::to_string(i),
                   .frame = {{x, trackFrame.minY()}, {w, barHeight}},
                   .radius = 0,
                   .color = segments[i].color,
                   .clip = LiveLevelMark::Clip{trackFrame, radius}});
    x += w + gap;
  }
  if (tick && tick->share > 0) {
    // NaN already failed the test above; an infinite share passes it and puts the tick at 0.
    const double t = std::isfinite(tick->share) ? std::min(tick->share, 1.0) : 0;
    const Size s = tick->size;
    out.push_back({.id = "tick",
                   .frame = {{width * t - s.width / 2, (h - s.height) / 2}, s},
                   .radius = s.width / 2,
                   .color = tick->color});
  }
  return out;
}

View LiveSegmentBar::body(BodyContext& cx) const {
  const bool animates = moves && !cx.environment().reduceMotion && GraphMotion::isOn();
  return GeometryReader([bar = *this, animates](const GeometryProxy& proxy) {
           return View(LiveLevel{.marks = bar.marks(proxy.size.width), .moves = animates,
                                 .pace = LiveLevelPace::snappy, .growsIn = true});
         })
      // A fixed height, not a min/max range: where the height is left open (a scroll view), a
      // range would pass the open height on and the reader would shrink to its default size.
      .frame(FixedFrame{.height = height()})
      .frame(FlexibleFrame{.maxWidth = kInfinity});
}

}  // namespace vorbel
