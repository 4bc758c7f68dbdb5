#pragma once
// The per-core lines grid as values: one cell per core, six to a row, grouped under core-type
// labels; each core's last minute of load; the reading each cell shows; and the line and area
// of one core's small chart.
#include "MonitorUI/CoreTiles/Tile11CoreTimelineModel.h"
#include "Platform/ViewKit/Path.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vorbel {

class HistoryStore;

using Tile13Series = std::map<std::int64_t, CoreSeconds>;

struct Tile13PerCoreLinesModel {
  struct Cell {
    int number = 0;         // 1 for the first cell placed, counting on through the groups
    std::int64_t core = 0;  // the core's index
    bool operator==(const Cell&) const = default;
  };
  struct Placed {
    Cell cell;
    Point origin;  // top-left corner in the unstretched grid
    bool operator==(const Placed&) const = default;
  };
  struct GroupLabel {
    std::string text;
    double y = 0;
    bool operator==(const GroupLabel&) const = default;
  };
  struct Reading {
    std::optional<double> load;
    std::optional<double> heat;
    explicit Reading(const CoreSeconds& values);
    Reading() = default;
    // The warm or hot symbol's name, or none.
    std::optional<std::string> stateSymbol() const;
    bool operator==(const Reading&) const = default;
  };
  struct Graph {
    Path line;
    Path area;
    Graph(const CoreSeconds& values, double stretch);
  };

  static constexpr double chartWidth = 68, chartHeight = 26, cellWidth = 80, cellHeight = 54, gridWidth = 520,
                          cellPitchX = 88, rowPitch = 62, labelBlock = 21, groupBlock = 64;
  static constexpr double secondStep = chartWidth / 58;

  std::vector<Placed> placed;
  std::vector<GroupLabel> labels;
  double height = 0;

  explicit Tile13PerCoreLinesModel(const std::vector<Tile11CoreGroup>& groups);
  bool operator==(const Tile13PerCoreLinesModel&) const = default;
};

// Each placed core's last 60 seconds; empty without a store.
Tile13Series tile13Series(const std::vector<Tile13PerCoreLinesModel::Placed>& placed, const HistoryStore* history);

}  // namespace vorbel
