#pragma once
// The detail window's per-core lines: one cell per core with its number, its load now (held
// steady and rolling while live) and a small chart of its last minute, coloured by heat.
#include "MonitorUI/Charts/LiveLevelMotion.h"
#include "MonitorUI/CoreTiles/Tile13PerCoreLinesModel.h"
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Board/MachineEntry.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorbel {

class HistoryStore;

struct Tile13PerCoreLines {
  // The span of every core's chart, as the header and the detail window's range note name it.
  static constexpr const char* window = "1 min";

  // Of the machine only what the tile shows, not the whole entry with its process lists and
  // every core's load (the cells read their loads from the history): the detail window builds
  // the tile again with every sample and compares it with the one before.
  std::optional<std::string> machineID;  // none without a machine
  std::vector<Tile11CoreGroup> groups;   // the newest snapshot's cores, by type
  LiveChartMachine machine;
  std::shared_ptr<const HistoryStore> history;

  Tile13PerCoreLines(const std::optional<MachineEntry>& entry, std::shared_ptr<const HistoryStore> history);
  bool operator==(const Tile13PerCoreLines&) const = default;
  View body(BodyContext& cx) const;
};

struct Tile13Grid {
  Tile13PerCoreLinesModel layout;
  Tile13Series series;
  LiveChartMachine machine;  // of the machine only what the charts move by
  bool operator==(const Tile13Grid&) const = default;
  View body() const;

  // "core 2 93%, hot".
  static std::string spokenCore(int number, const Tile13PerCoreLinesModel::Reading& reading);
};

// One cell's percentage while the grid is live: held steady like value texts, its colour and
// symbol those of the reading the held number came from.
struct Tile13Load {
  Tile13PerCoreLinesModel::Reading reading;
  bool operator==(const Tile13Load&) const = default;
  View body(BodyContext& cx) const;
};

}  // namespace vorbel
