/*
 * Shows a set of marks in one of two ways: painted on a canvas while the level does not move, or
 * handed to a layer-backed view along with the pace and the colour scheme. The count of live views
 * in a graph is kept here too.
 */
#include "MonitorUI/Charts/LiveLevel.h"

#include "MonitorUI/Charts/LiveLevelMotion.h"
#include "MonitorUI/Charts/LiveLevelView.h"

#include <algorithm>

namespace vorbel {

void drawMarksStill(GraphicsContext& context, const std::vector<LiveLevelMark>& marks) {
  for (const LiveLevelMark& mark : LiveLevelMotion::uniqueMarks(marks)) {
    // A mark without area, such as the fill of an empty bar, is skipped whole, its border
    // included.
    if (mark.frame.width() <= 0 || mark.frame.height() <= 0) continue;
    // Each mark gets a layer of its own, so that its clip does not cut the marks drawn after it.
    context.drawLayer([&](GraphicsContext& cx) {
      if (mark.clip) {
        Path clip;
        clip.addRoundedRect(mark.clip->frame, mark.clip->radius);
        cx.clip(clip);
      }
      const double corner = mark.cornerRadius();
      Path body;
      body.addRoundedRect(mark.frame, corner);
      cx.fill(body, mark.color);
      if (mark.border) {
        const double w = mark.border->width;
        Path edge;
        // A stroke is centred on its path, so the path moves in by half the border's width to keep
        // the stroke inside the frame. The corner shrinks by the same amount: 6 with a border of 2
        // becomes 5.
        edge.addRoundedRect(mark.frame.insetBy(w / 2, w / 2), std::max(0.0, corner - w / 2));
        cx.stroke(edge, mark.border->color, w);
      }
    });
  }
}

View LiveLevel::body() const {
  if (!moves) return Canvas(marks, [marks = marks](GraphicsContext& cx, Size) { drawMarksStill(cx, marks); });
  return LayerHost<LiveLevelView, LiveLevel>(
      *this, [](const LiveLevel&) { return std::make_unique<LiveLevelView>(); },
      [](LiveLevelView& view, const LiveLevel& level, const EnvironmentValues& env) {
        view.update(level.marks, level.pace, level.growsIn, env.colorScheme);
      });
}

std::size_t LiveLevelProbe::count(const ViewGraph& graph) { return countLiveHosts<LiveLayerView>(graph); }

}  // namespace vorbel
