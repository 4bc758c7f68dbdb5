#pragma once
// A small set of rounded rectangles that follow once-a-second readings: a bar's fill, the cells
// of a core grid, the bars of a per-core chart. When the level moves, each mark is a layer that
// animates from what is on screen to its new geometry; when it does not, the marks are drawn
// once, still, on a canvas.
#include "MonitorUI/Charts/LiveLevelMark.h"
#include "Platform/ViewKit/Canvas.h"

#include <vector>

namespace vorbel {

struct LiveLevel {
  std::vector<LiveLevelMark> marks;  // in drawing order, later marks on top
  bool moves = false;                // whether changes animate (ask liveLevelMoves)
  LiveLevelPace pace = LiveLevelPace::snappy;
  bool growsIn = false;              // marks that appear after the first showing grow from their left edge

  View body() const;
  bool operator==(const LiveLevel&) const = default;
};

// The marks drawn still, in order; a repeated id draws its first mark only.
void drawMarksStill(GraphicsContext& context, const std::vector<LiveLevelMark>& marks);

}  // namespace vorbel
