#include "MonitorUI/Charts/ChartGrid.h"

#include "MonitorUI/Theme/ThemeCharts.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Canvas.h"
#include "Platform/ViewKit/Text.h"

#include <algorithm>
#include <cmath>

namespace vorbel {

namespace ChartGrid {

namespace {

// A value label's words in its colour as a text. A window draws a chart's labels band by band at
// every frame of the chart sliding beneath them: the few labels a thread's charts show are built
// once for each words and colour.
const Text& valueLabelText(const std::string& label, const Color& color) {
  struct Built {
    std::string label;
    Color color;
    Text text;
  };
  constexpr std::size_t kMostBuilt = 8;
  thread_local std::vector<Built> built;
  for (const Built& b : built)
    if (b.label == label && b.color == color) return b.text;
  if (built.size() == kMostBuilt) built.erase(built.begin());
  built.push_back({label, color,
                   Text(label).font(Font::system(Theme::Chart::gridLabel, FontWeight::medium).monospacedDigit()).foregroundColor(color)});
  return built.back().text;
}

}  // namespace

std::vector<double> timeFractions(int n) {
  std::vector<double> out;
  for (int k = 1; k <= n - 2; ++k) out.push_back(static_cast<double>(k) / (n - 1));
  return out;
}

PixelLine pixelLine(double v, double displayScale) {
  const double scale = displayScale > 0 && std::isfinite(displayScale) ? displayScale : 1;
  const double pixels = std::max(1.0, std::round(scale));
  const double start = std::round(std::round(v) * scale);
  return {(start + pixels / 2) / scale, pixels / scale};
}

void drawTimeLines(int labelCount, GraphicsContext& context, Size size) {
  const double scale = context.environment().displayScale;
  Path lines;
  for (double f : timeFractions(labelCount)) {
    const double x = pixelLine(size.width * f, scale).centre;
    lines.moveTo({x, 0});
    lines.addLine({x, size.height});
  }
  if (!lines.isEmpty()) context.stroke(lines, Theme::colors(context.environment()).chartGrid, pixelLine(0, scale).width);
}

void drawValueLine(double y, const std::optional<std::string>& label, bool labelBelow, GraphicsContext& context,
                   double width) {
  const PixelLine pixels = pixelLine(y, context.environment().displayScale);
  Path line;
  line.moveTo({0, pixels.centre});
  line.addLine({width, pixels.centre});
  context.stroke(line, Theme::colors(context.environment()).chartGrid, pixels.width);
  if (label) drawValueLabel(y, *label, labelBelow, context);
}

std::pair<double, double> valueLabelRows(double y, bool labelBelow) {
  constexpr double textHeight = 13.5;  // one line of the label's 11-point text
  const double lift = Theme::Chart::gridLabelLift;
  if (labelBelow) return {y + lift, y + lift + textHeight};
  return {y - lift - textHeight, y - lift};
}

void drawValueLabel(double y, const std::string& label, bool labelBelow, GraphicsContext& context) {
  const double row = pixelLine(y, context.environment().displayScale).centre;
  // A window repaints a chart's newest columns band by band: most bands miss the label's rows,
  // and setting its text is the dearest part of the grid.
  const auto [top, bottom] = valueLabelRows(row, labelBelow);
  if (const auto drawn = context.drawnBounds(); drawn && (drawn->maxY() < top - 2 || drawn->minY() > bottom + 2)) return;
  const Text& text = valueLabelText(label, Theme::colors(context.environment()).text3Low);
  const double lift = Theme::Chart::gridLabelLift;
  if (labelBelow) {
    context.drawStill(text, {Theme::Chart::gridLabelInset, row + lift}, UnitPoint::topLeading());
  } else {
    context.drawStill(text, {Theme::Chart::gridLabelInset, row - lift}, UnitPoint::bottomLeading());
  }
}

}  // namespace ChartGrid

}  // namespace vorbel
