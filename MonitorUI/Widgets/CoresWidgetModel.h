#pragma once
// The cores widget's model: one machine's current load per core, grouped by core type as the
// core tiles group them, and each type's mean load over the last hour.
#include "MonitorUI/CardModel/MachineCardModel.h"
#include "MonitorUI/CoreTiles/Tile12PerCoreBars.h"
#include "MonitorUI/Theme/StateStyle.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vorbel {

struct CoresWidgetModel {
  std::string machineName;
  std::optional<std::string> asOfText;
  MachineCardModel::Presence presence = MachineCardModel::Presence::waiting;
  StateLook status;
  std::optional<StateStyle> notLive;
  std::vector<Tile12PerCoreBarsModel::Group> groups;
  std::map<CoreType, double> hourAverages;

  CoresWidgetModel(const MachineCardModel& card, const std::optional<std::map<CoreType, double>>& coreHour);

  // Live with at least one real core (placeholders have negative ids).
  bool hasLoads() const;
  // "Last hour 37%", the en dash without a mean, a blank without loads.
  std::string hourLine(CoreType type) const;
  std::string spoken() const;

  bool operator==(const CoresWidgetModel&) const = default;
};

}  // namespace vorbel
