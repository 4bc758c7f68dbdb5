#pragma once
// The power widget's model: the chip power stat, its share of the chip's typical peak (the
// limit the chip power tile measures against) and the caption naming that peak.
#include "MonitorUI/Widgets/StatWidgetModel.h"

namespace vorbel {

struct PowerWidgetModel {
  StatWidgetModel stat;
  std::optional<double> share;  // 0...1
  std::optional<std::string> caption;

  PowerWidgetModel(const MachineCardModel& card, const std::optional<std::vector<std::optional<double>>>& lastHour);

  std::string spoken() const;
  bool operator==(const PowerWidgetModel&) const = default;
};

}  // namespace vorbel
