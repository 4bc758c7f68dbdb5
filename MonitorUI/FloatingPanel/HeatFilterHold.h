#pragma once
// One machine's memory of the heat levels its floating-panel cells showed lately, so a cell
// that cooled down stays in a heat-filtered panel for a while instead of blinking out. Times
// are the snapshots' own sample times.
#include "Platform/Base/WallTime.h"
#include "ZidedezUzar/Board/HeatLevel.h"
#include "ZidedezUzar/Layouts/FloatingPanelItem.h"

#include <map>
#include <unordered_map>

namespace vorbel {

using HeldLevels = std::unordered_map<FloatingPanelItem, HeatLevel>;

struct HeatFilterHold {
  // How long a level is held after it was last seen, in seconds of sample time.
  static constexpr double holdSeconds = 10;

  // For each item, when it last showed each level.
  std::unordered_map<FloatingPanelItem, std::map<HeatLevel, WallTime>> lastSeen;

  // Records the current levels at sample time `at` and answers, per item, the highest level it
  // showed during the last 10 s. A level last seen after `at` (the clock was set back) is
  // dropped with the expired ones.
  HeldLevels update(const HeldLevels& current, WallTime at);

  bool operator==(const HeatFilterHold&) const = default;
};

}  // namespace vorbel
