#pragma once
// A machine's three loads as concentric rings (CPU outside, GPU, memory pressure inside), each
// as long as its load and coloured by the heat of its part, with the CPU temperature and a
// warning or the machine's name in the middle; drawn in a fixed 150 point box so that a desktop
// widget can scale it as a whole.
#include "MonitorUI/CardModel/MachineCardModel.h"
#include "Platform/ViewKit/View.h"

#include <optional>
#include <string>
#include <vector>

namespace vorbel {

struct RingsModel {
  struct Ring {
    double fraction = 0;         // of the full circle, 0...1
    std::optional<double> heat;  // none: no reading
    Color color(ColorScheme scheme) const;
    bool operator==(const Ring&) const = default;
  };

  std::string name;
  std::vector<Ring> rings;  // CPU, GPU, memory
  StatText temperature = StatText::missing();
  std::optional<double> temperatureHeat;
  std::optional<StateLook> state;  // the warning in the middle
  std::string accessibilityLabel;
  std::string accessibilityValue;

  static RingsModel make(const MachineCardModel& card);
  Color temperatureColor(ColorScheme scheme) const;
  bool operator==(const RingsModel&) const = default;
};

struct Tile07Rings {
  RingsModel model;
  bool operator==(const Tile07Rings&) const = default;
  View body(BodyContext& cx) const;
};

}  // namespace vorbel
