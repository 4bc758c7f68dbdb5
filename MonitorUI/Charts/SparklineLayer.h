#pragma once
// One detail-tile series drawn in a single canvas pass: background spans, an optional baseline,
// the filled area and the smooth line, on a fixed value scale. The series lies as a live chart
// lies at rest, so the live slide can move the whole picture by one step per sample.
#include "MonitorUI/Charts/ChartPath.h"
#include "MonitorUI/Charts/LiveSlide.h"
#include "Platform/ViewKit/Canvas.h"

#include <optional>
#include <utility>
#include <vector>

namespace vorbel {

struct SparklineLayer {
  struct Scale {
    double top = 1;              // the value drawn at the top line
    double bottomInset = 0;      // the zero line's distance above the bottom edge
    double verticalInsets = 0;   // top inset plus bottom inset
    bool operator==(const Scale&) const = default;
  };
  struct Baseline {
    double inset = 0;  // distance above the bottom edge
    Color color;
    double width = 1;
    bool onTop = false;  // drawn over the series
    bool operator==(const Baseline&) const = default;
  };
  struct Spans {
    std::vector<std::pair<int, int>> runs;  // value indices first...last
    Color color;
    double radius = 0;
    bool operator==(const Spans&) const = default;
  };

  std::vector<std::optional<double>> values;  // oldest first, in the unit of scale.top
  Scale scale;
  Color line;
  double lineWidth = 2;
  Color fill;
  std::optional<Baseline> baseline;
  std::optional<Spans> spans;
  bool usesHeatGradient = false;
  double leading = 0;  // left margin kept free of the series
  std::optional<double> width;  // the plot's width after it; none: to the canvas's right edge

  // Geometry for a canvas of the given size, in coordinates shifted right by `leading`.
  double plotWidth(Size canvas) const;
  double y(double value, Size canvas) const;
  ChartPoints points(Size canvas) const;
  // The bands behind the series: full canvas height, between the points of each run's ends.
  std::vector<Rect> spanRects(Size canvas) const;

  // Spans, baseline, area and line in one pass; only the curves near the part being drawn.
  void draw(GraphicsContext& context, Size canvas) const;
  // Where a canvas drawing this differs from one drawing `before`: the columns around the
  // points that moved when nothing else changed (a long range's newest point), else none (all).
  std::optional<Rect> changeFrom(const SparklineLayer& before, Size canvas) const;
  View body() const;

  // The series sliding live, placed in each frame the slide hands it. It draws a sample from the
  // values around it alone, so the slide keeps its pictures and draws only the newest columns.
  LiveSlide liveSlide(const std::optional<MachineEntry>& entry, bool chartsLive) const;
  // The same moving with samples heard at `slidesAt`; none: drawn still.
  LiveSlide liveSlide(std::optional<Instant> slidesAt) const;
  // What a kept picture is drawn from: the values and, with spans, which of them a span joins.
  LiveSlideStrip keptStrip() const;

  bool operator==(const SparklineLayer&) const = default;
};

}  // namespace vorbel
