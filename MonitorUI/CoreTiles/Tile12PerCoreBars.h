#pragma once
// Per-core bars: one vertical bar per core, grouped by core type, each with a thin mark at the
// highest load the core reached in the last minute. Its group builder also builds the desktop
// cores widget's bars.
#include "MonitorUI/CoreTiles/Tile06To14Empty.h"
#include "MonitorUI/Charts/LiveLevelMark.h"
#include "MonitorUI/Theme/ThemeCharts.h"
#include "ZidedezUzar/Snapshot/LabelMode.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorbel {

class HistoryStore;

// Core index -> its highest load of the last minute (none when the store has none).
using Tile12PeakMap = std::map<std::int64_t, std::optional<double>>;

struct Tile12PerCoreBarsModel {
  struct Bar {
    std::int64_t id = 0;  // the core's index; placeholders -1, -2... within each group
    double load = 0;
    double heat = 0;
    std::optional<double> peak;  // never below load
    bool operator==(const Bar&) const = default;
  };
  struct Group {
    CoreType type = CoreType::general;
    std::string label;
    std::vector<Bar> bars;
    bool operator==(const Group&) const = default;
  };

  std::vector<Group> groups;
  std::optional<Tile06To14Empty> empty;

  static Tile12PerCoreBarsModel make(const MachineEntry& entry, const Tile12PeakMap& peaks);
  // The groups of a CPU reading, or the chip's placeholder groups and why there are no readings.
  static Tile12PerCoreBarsModel groupsOf(const std::optional<CPUStats>& cpu, const ChipProfile& chip, bool isOffline,
                                        const Tile12PeakMap& peaks);
  bool operator==(const Tile12PerCoreBarsModel&) const = default;
};

// The peaks of the given cores over the last minute; empty without a store.
Tile12PeakMap tile12Peaks(const std::vector<CoreStats>& cores, const HistoryStore* history);

// How wide the bars are and how far apart: the tile's own measures unless a narrow place asks
// for thinner ones.
struct Tile12BarSpacing {
  double barWidth = Theme::Tile12::barWidth;
  double barGap = Theme::Tile12::barGap;

  // The width of that many bars side by side (0 for none).
  double widthOf(std::size_t bars) const;
  bool operator==(const Tile12BarSpacing&) const = default;
};

struct Tile12Bars {
  std::vector<Tile12PerCoreBarsModel::Bar> bars;
  double barHeight = 132;
  bool moves = false;
  Tile12BarSpacing spacing;

  static std::vector<LiveLevelMark> marks(const std::vector<Tile12PerCoreBarsModel::Bar>& bars, double barHeight,
                                          ColorScheme scheme, const Tile12BarSpacing& spacing = {});
  View body(BodyContext& cx) const;
  bool operator==(const Tile12Bars&) const = default;
};

// A group's label, ": ", each bar's whole percentage joined by ", ", and " percent".
std::string tile12SpokenLoads(const std::string& label, const std::vector<Tile12PerCoreBarsModel::Bar>& bars);

struct Tile12PerCoreBars {
  MachineEntry entry;
  std::shared_ptr<const HistoryStore> history;  // none when the caller has none or charts are still
  LabelMode labels = LabelMode::both;
  bool operator==(const Tile12PerCoreBars&) const = default;
  View body(BodyContext& cx) const;
};

}  // namespace vorbel
