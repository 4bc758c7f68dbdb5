#pragma once
// The detail window's per-core heatmap of the last five minutes: a header, one row per core
// grouped by core type, five-second cells that slide live, and a legend.
#include "MonitorUI/Charts/LiveLevelMotion.h"
#include "MonitorUI/CoreTiles/Tile11CoreTimelineModel.h"
#include "Platform/ViewKit/Canvas.h"
#include "ZidedezUzar/Board/MachineEntry.h"
#include "ZidedezUzar/Layouts/DetailChartSize.h"

#include <memory>
#include <optional>

namespace vorbel {

class HistoryStore;

// Of the machine it keeps only what it shows, not the whole entry with its process lists: the
// detail window builds it again with every sample and compares it with the one before.
struct Tile11CoreTimeline {
  std::optional<std::string> machineID;  // none without a machine
  std::vector<CoreStats> cores;          // the newest snapshot's
  LiveChartMachine machine;
  std::shared_ptr<const HistoryStore> history;

  Tile11CoreTimeline(const std::optional<MachineEntry>& entry, std::shared_ptr<const HistoryStore> history);
  bool operator==(const Tile11CoreTimeline&) const = default;
  View body(BodyContext& cx) const;
};

struct Tile11Heatmap {
  Tile11CoreTimelineModel shape;  // what lays it out (Tile11CoreTimelineModel::shape)
  std::shared_ptr<const Tile11ModelOnDemand> model;  // the cells, made when the plot is drawn
  LiveChartMachine machine;  // of the machine only what the plot shows
  bool operator==(const Tile11Heatmap&) const = default;
  View body(BodyContext& cx) const;

  // The heatmap's height in points for a model at a row scale.
  static double height(const Tile11CoreTimelineModel& model, double rowScale);
  // Fills every cell in one pass per colour step.
  static void drawCells(GraphicsContext& g, const std::vector<Tile11CoreTimelineModel::Cell>& cells,
                        const Tile11Placement& place);
};

struct Tile11Legend {
  bool operator==(const Tile11Legend&) const = default;
  View body(BodyContext& cx) const;
  static const std::vector<GradientStop>& stops();
};

}  // namespace vorbel
