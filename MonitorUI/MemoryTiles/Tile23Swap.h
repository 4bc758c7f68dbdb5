#pragma once
// The swap tile: the swap in use as a large figure, a pill word that grades it, and the last
// five minutes on a fixed 0 to 4 GiB scale. Swap only warns while memory pressure is up too.
#include "MonitorUI/Theme/StateStyle.h"
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Board/MachineEntry.h"
#include "ZidedezUzar/Snapshot/LabelMode.h"
#include "ZidedezUzar/Snapshot/StatText.h"

#include <memory>

namespace vorbel {

class HistoryStore;

struct Tile23SwapModel {
  StatText value;
  std::optional<HeatLevel> level;        // by the amount; none without a reading
  std::optional<std::string> pillWord;   // exactly when there is a level
  bool pressureIsUp = false;             // the memory pressure level is above normal

  Tile23SwapModel(std::optional<std::uint64_t> swapUsedBytes, std::optional<MemoryPressureLevel> pressure);
  explicit Tile23SwapModel(const MachineEntry& entry);

  // "None used", "In use", "Over 2 GB".
  static std::string pillWordFor(HeatLevel level);
  // The pill's and the chart's look: the level's only while pressure is up.
  StateStyle style(ColorScheme scheme) const;
  // The figure's colour: warm or hot only while pressure is up, never calm.
  Color figureColor(ColorScheme scheme) const;

  bool operator==(const Tile23SwapModel&) const = default;
};

struct Tile23Swap {
  MachineEntry entry;
  std::shared_ptr<const HistoryStore> history;
  LabelMode labels = LabelMode::both;

  View body(BodyContext& cx) const;
  bool operator==(const Tile23Swap&) const = default;
};

}  // namespace vorbel
