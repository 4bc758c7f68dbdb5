#pragma once
// The memory widget's model: the memory pressure stat with a gauge value, the breakdown of
// memory by kind with its total, and the swap in use with its mark.
#include "MonitorUI/MemoryTiles/Tile22MemoryBreakdownModel.h"
#include "MonitorUI/Widgets/StatWidgetModel.h"

namespace vorbel {

struct MemoryWidgetModel {
  StatWidgetModel stat;
  std::optional<double> pressure;  // 0...1
  std::optional<std::string> usedText;
  std::vector<Tile22MemoryBreakdownModel::PartValue> parts;
  std::optional<std::string> total;
  StatText swap = StatText::missing();
  std::optional<StateStyle> swapState;
  std::optional<std::string> swapWord;

  MemoryWidgetModel(const MachineCardModel& card, const std::optional<std::vector<std::optional<double>>>& lastHour);

  std::string spoken() const;
  bool operator==(const MemoryWidgetModel&) const = default;
};

}  // namespace vorbel
