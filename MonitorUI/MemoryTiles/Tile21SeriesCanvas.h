#pragma once
// The pressure band: a filled area under a smooth line, both coloured stretch by stretch with
// the level of that time (hard colour edges between stretches), and the newest point's dot.
#include "MonitorUI/MemoryTiles/Tile21PressureLayout.h"
#include "Platform/ViewKit/Canvas.h"

#include <functional>
#include <optional>
#include <vector>

namespace vorbel {

struct Tile21SeriesCanvas {
  std::optional<StateStyle> nowStyle;  // the still dot's colour; none: the no-reading look's
  double leading = 0;                  // where the plot starts inside the canvas
  bool showsDot = false;               // draws the still now dot itself
  std::function<Tile21PressureLayout(Size)> layout;  // for the plot size, on every draw

  // Two stops per span of width, at its ends, in its colour at `opacity`.
  static std::vector<GradientStop> stops(const std::vector<Tile21PressureSpan>& spans, double opacity);
  // Area at half opacity down to `height`, line 2.5 pt wide, clipped to the spans' reach.
  static void drawBand(const ChartPoints& points, const std::vector<Tile21PressureSpan>& spans, GraphicsContext& context,
                       double height);

  View body() const;
};

}  // namespace vorbel
