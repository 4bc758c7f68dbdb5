#pragma once
// A machine's identity: identifier, shown name, one detail line and its chip.
#include <string>

#include "ZidedezUzar/Board/ChipProfile.h"
#include "ZidedezUzar/Board/MachineID.h"

namespace vorbel {

struct MachineInfo {
  MachineID id;
  std::string name;
  std::string detail;  // model and chip, such as "MacBook · M5 Pro"
  ChipProfile chip;

  // For screenshots, mock data and widgets, and wherever a machine is needed before a real one.
  static const MachineInfo& demo();
  static const MachineInfo& placeholder();

  bool operator==(const MachineInfo&) const = default;
};

}  // namespace vorbel
