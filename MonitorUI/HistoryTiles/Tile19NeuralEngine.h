#pragma once
// What the Neural Engine is doing: its newest power draw, a pill saying "Active" or "Idle",
// and a sparkline of its power over the last five minutes with the active stretches shaded.
// Fixed sizes: it sits in a machine card, not in the detail window.
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Board/MachineEntry.h"
#include "ZidedezUzar/Snapshot/LabelMode.h"
#include "ZidedezUzar/Snapshot/PowerStats.h"
#include "ZidedezUzar/Snapshot/StatText.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vorbel {

class HistoryStore;

enum class Tile19Activity { active, idle };

struct Tile19Reading {
  StatText text;
  std::optional<Tile19Activity> activity;

  // The reading of a live entry's snapshot; no reading otherwise.
  explicit Tile19Reading(const MachineEntry& entry);
  explicit Tile19Reading(const std::optional<PowerStats>& power);
  bool operator==(const Tile19Reading&) const = default;
};

struct Tile19NeuralEngine {
  MachineEntry entry;
  std::shared_ptr<const HistoryStore> history;
  LabelMode labels = LabelMode::both;

  // The stretches where the draw is above 0.5 W, as index ranges [first, end).
  static std::vector<std::pair<int, int>> activeRuns(const std::vector<std::optional<double>>& values);

  View body(BodyContext& cx) const;
  bool operator==(const Tile19NeuralEngine&) const = default;
};

}  // namespace vorbel
