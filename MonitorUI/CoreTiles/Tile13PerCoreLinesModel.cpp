/*
 * Places cores in a six-column grid and turns each core's seconds of load into a reading and a
 * small chart. The constructor numbers and places the cells, the series lookup fetches values for
 * those cores, and readings and graphs each work from one core's values.
 */
#include "MonitorUI/CoreTiles/Tile13PerCoreLinesModel.h"

#include "MonitorUI/Charts/ChartPath.h"
#include "ZidedezUzar/Board/HeatBand.h"
#include "ZidedezUzar/History/HistoryStore.h"
#include "ZidedezUzar/Snapshot/StatName.h"

#include <cmath>

namespace vorbel {

using Model = Tile13PerCoreLinesModel;

Model::Tile13PerCoreLinesModel(const std::vector<Tile11CoreGroup>& groups) {
  double y = 0;
  int count = 0;
  for (const Tile11CoreGroup& group : groups) {
    labels.push_back({group.type == CoreType::general ? "" : name(group.type).full(), y});
    y += labelBlock;
    // For a first group of eight cores the rows start at 21 and 83, and the next label at 147.
    for (std::size_t i = 0; i < group.cores.size(); ++i) {
      const std::size_t column = i % 6;
      if (i > 0 && column == 0) y += rowPitch;
      placed.push_back({{count + static_cast<int>(i) + 1, group.cores[i]}, {column * cellPitchX, y}});
    }
    count += static_cast<int>(group.cores.size());
    y += groupBlock;
  }
  // Takes off the gap after the last group, so the height ends at the bottom of its last cells.
  height = groups.empty() ? 0 : y - 10;
}

Model::Reading::Reading(const CoreSeconds& values) {
  const auto present = [](const std::optional<double>& v) { return v && std::isfinite(*v); };
  if (values.empty()) return;
  if (present(values.back())) {
    load = *values.back();
    heat = heatOfLoad(*load);
    return;
  }
  // With no load now, the latest earlier value gives heat only.
  for (auto it = values.rbegin(); it != values.rend(); ++it) {
    if (present(*it)) {
      heat = heatOfLoad(**it);
      return;
    }
  }
}

std::optional<std::string> Model::Reading::stateSymbol() const {
  if (!heat || *heat < 0.55) return std::nullopt;
  return *heat < 0.80 ? "exclamationmark.triangle.fill" : "exclamationmark.octagon.fill";
}

Model::Graph::Graph(const CoreSeconds& values, double stretch) {
  const double w = chartWidth * stretch;
  const std::size_t n = values.size();
  ChartPoints points;
  for (std::size_t i = 0; i < n; ++i) {
    const std::optional<double>& v = values[i];
    if (!v || !std::isfinite(*v)) {
      points.push_back(std::nullopt);
      continue;
    }
    double x = w;
    if (n == 2) x = i == 0 ? 0 : w;
    // With 60 values the first point falls one step left of the chart and the last on its right
    // edge.
    if (n >= 3) x = i + 1 == n ? w : (static_cast<double>(i) - 1) * w / static_cast<double>(n - 2);
    // Full load is at 2 and zero at 24 of 26, which leaves room for the line's thickness.
    points.push_back(Point{x, 24 - 22 * std::clamp(*v, 0.0, 1.0)});
  }
  line = ChartPath::line(points);
  area = ChartPath::area(points, chartHeight);
}

Tile13Series tile13Series(const std::vector<Model::Placed>& placed, const HistoryStore* history) {
  Tile13Series series;
  if (!history) return series;
  for (const Model::Placed& p : placed) {
    if (!series.contains(p.cell.core)) series.emplace(p.cell.core, history->lastSecondValues(60, SeriesKey::coreLoad(p.cell.core)));
  }
  return series;
}

}  // namespace vorbel
