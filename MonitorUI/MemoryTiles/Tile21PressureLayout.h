#pragma once
// A pressure series laid out for a plot: one optional point per slot (a gap where a slot has no
// value), the stretches coloured by each slot's level, and the newest point.
#include "MonitorUI/Charts/ChartPath.h"
#include "MonitorUI/Theme/StateStyle.h"

#include <optional>
#include <vector>

namespace vorbel {

struct Tile21PressureSpan {
  double minX = 0;
  double maxX = 0;
  StateStyle style;
  bool operator==(const Tile21PressureSpan&) const = default;
};

struct Tile21PressureLayout {
  ChartPoints points;  // oldest first
  std::vector<Tile21PressureSpan> spans;  // left to right, adjoining
  std::optional<Point> now;

  static const Tile21PressureLayout& empty();

  Tile21PressureLayout() = default;
  Tile21PressureLayout(ChartPoints points, std::vector<Tile21PressureSpan> spans, std::optional<Point> now)
      : points(std::move(points)), spans(std::move(spans)), now(now) {}
  // Pressure fractions (oldest first) with one style each, at the live scroll's progress, for
  // a plot of `size`: values run from 6 pt above the bottom (0) to 8 pt below the top (1); with
  // three or more the oldest slot lies one step left of the plot at rest.
  Tile21PressureLayout(const std::vector<std::optional<double>>& values, const std::vector<StateStyle>& styles,
                       double progress, Size size);

  // Maximal runs of equal style, each boundary midway between the last slot of one run and the
  // first of the next; the first span starts at minX and the last ends at maxX.
  static std::vector<Tile21PressureSpan> spansOf(const std::vector<double>& xs, const std::vector<StateStyle>& styles,
                                                  double minX, double maxX);

  bool operator==(const Tile21PressureLayout&) const = default;
};

}  // namespace vorbel
