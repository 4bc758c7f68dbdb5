#pragma once
// The core mosaic: one square cell per core, filled from the bottom by its load and coloured by
// its heat, grouped by core type, under the machine's name, its chip line and the average load.
#include "MonitorUI/CoreTiles/Tile06To14Empty.h"
#include "MonitorUI/Charts/LiveLevelMark.h"
#include "ZidedezUzar/Snapshot/LabelMode.h"

#include <optional>
#include <string>
#include <vector>

namespace vorbel {

struct Tile06CoreMosaicModel {
  struct Cell {
    std::int64_t id = 0;  // the core's index; placeholders count down from -1 in their group
    double load = 0;
    double fill = 0;
    double heat = 0;
    bool operator==(const Cell&) const = default;
  };
  struct Group {
    CoreType type = CoreType::general;
    std::string label;
    std::vector<std::vector<Cell>> rows;
    bool operator==(const Group&) const = default;
  };

  std::vector<Group> groups;
  std::optional<double> averageLoad;
  double averageHeat = 0;
  std::string chipLine;
  std::optional<Tile06To14Empty> empty;

  static Tile06CoreMosaicModel make(const MachineEntry& entry);
  // What the cell column is read as: the empty state's text, or each group's loads.
  std::string spokenCells() const;
  bool operator==(const Tile06CoreMosaicModel&) const = default;
};

struct Tile06MosaicGrid {
  std::vector<std::vector<Tile06CoreMosaicModel::Cell>> rows;
  bool moves = false;

  Size size() const;
  std::vector<LiveLevelMark> marks(ColorScheme scheme) const;
  View body(BodyContext& cx) const;
  bool operator==(const Tile06MosaicGrid&) const = default;
};

struct Tile06CoreMosaic {
  MachineEntry entry;
  LabelMode labels = LabelMode::both;
  bool operator==(const Tile06CoreMosaic&) const = default;
  View body(BodyContext& cx) const;
};

// ", warm" or ", hot" for a heat at or past the warm line, else nothing: how the tiles end a
// spoken reading.
std::string spokenHeatSuffix(std::optional<double> heat);
// A clamped current load: 0 when not finite, else within 0...1.
double clampedLoad(double load);
// The number of a whole percentage of a share ("42"), the en dash when it has none.
std::string percentNumber(double share);
// How many cores the machine has: the physical cores its chip reports, else the cores its live
// sample lists (a sample lists every hardware thread, so it overcounts cores that run two).
std::optional<std::int64_t> coreCountOf(const MachineEntry& entry);

}  // namespace vorbel
