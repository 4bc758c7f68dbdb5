#pragma once
// The heat widget's model: one machine's CPU and GPU temperatures with their states, its fan
// reading, and twelve hours of CPU heat as ribbon cells with the hottest moment named.
#include "MonitorUI/CardModel/MachineCardModel.h"
#include "MonitorUI/HistoryTiles/Tile05HeatRibbon.h"
#include "MonitorUI/Theme/StateStyle.h"

#include <optional>
#include <string>
#include <vector>

namespace vorbel {

struct HeatWidgetModel {
  struct Sensor {
    std::string label;  // "CPU" or "GPU"
    std::optional<std::string> symbolName;
    CardReading reading;
    std::optional<StateStyle> state;
    bool operator==(const Sensor&) const = default;
  };

  static constexpr int slotMinutes = 10;

  std::string machineName;
  std::optional<std::string> asOfText;
  MachineCardModel::Presence presence = MachineCardModel::Presence::waiting;
  StateLook status;
  Sensor cpu;
  Sensor gpu;
  StatText fans;
  std::vector<std::optional<Tile05HeatRibbonModel::Cell>> cells;  // oldest first; empty when not live
  std::optional<StatText> hottest;
  std::string caption;

  HeatWidgetModel(const MachineCardModel& card, const std::optional<std::vector<std::optional<double>>>& heatRibbon);

  // A cell's height: 10 pt up to heat 0.45, rising to 40 pt at heat 1.
  static double cellHeight(double heat);
  // "just now", "10 min ago" ... "50 min ago", then whole hours ("2 h ago").
  static std::string agoText(int slotsAgo);
  bool hasCells() const;
  std::string spoken() const;

  bool operator==(const HeatWidgetModel&) const = default;
};

}  // namespace vorbel
