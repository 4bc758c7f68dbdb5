#pragma once
// The apps using the most CPU right now: up to five rows with icon, name, process count, a bar
// full at one core and the use in percent of one core, coloured by the app's share of the chip.
#include "MonitorUI/Charts/LiveLevelMotion.h"
#include "MonitorUI/CoreTiles/Tile06To14Empty.h"
#include "ZidedezUzar/Snapshot/LabelMode.h"
#include "ZidedezUzar/Snapshot/StatText.h"

#include <optional>
#include <string>
#include <vector>

namespace vorbel {

class AppIconProviding;

struct Tile14TopAppsModel {
  struct Row {
    int slot = 0;
    std::int32_t pid = 0;
    std::string name;
    std::optional<std::string> bundleID;
    std::optional<std::string> detail;  // "3 processes"; none for a single process
    StatText percent;
    double fill = 0;
    double heat = 0;
    bool operator==(const Row&) const = default;
  };

  std::vector<Row> rows;
  std::optional<Tile06To14Empty> empty;

  static Tile14TopAppsModel make(const MachineEntry& entry);
  static Tile14TopAppsModel make(const std::optional<ProcessStats>& processes, std::optional<std::int64_t> coreCount,
                                 bool isOffline);
  bool operator==(const Tile14TopAppsModel&) const = default;
};

struct Tile14TopApps {
  Tile14TopAppsModel model;
  LiveChartMachine machine;  // without the sample's time: the rows move only when they change
  AppIconProviding* icons = nullptr;
  LabelMode labels = LabelMode::both;
  Tile14TopApps(const MachineEntry& entry, AppIconProviding* icons, LabelMode labels)
      : model(Tile14TopAppsModel::make(entry)), machine(LiveChartMachine::still(entry)), icons(icons), labels(labels) {}
  bool operator==(const Tile14TopApps&) const = default;
  View body(BodyContext& cx) const;
};

// What a row is read as: "Compiler, 4 processes, 143 percent, warm".
std::string tile14SpokenRow(const Tile14TopAppsModel::Row& row);

}  // namespace vorbel
