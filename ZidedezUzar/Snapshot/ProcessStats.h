#pragma once
#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Base/WallTime.h"
#include "ZidedezUzar/Snapshot/AlertApp.h"
#include "ZidedezUzar/LocalAI/LeftoverFamily.h"
#include "ZidedezUzar/Snapshot/ProcessUsage.h"

namespace vorbel {

// The apps of a sample: top lists (highest first), leftover processes and every running app.
struct ProcessStats {
  std::vector<ProcessUsage> topByCPU;
  std::vector<ProcessUsage> topByMemory;
  std::vector<ProcessUsage> topByDisk;
  std::vector<LeftoverFamily> leftovers;
  std::optional<std::vector<ProcessUsage>> topByGPU;  // absent when not gathered
  std::optional<WallTime> readAt;
  std::optional<std::vector<AlertApp>> allApps;  // absent when not gathered

  // The twelve (name, bundle identifier) pairs pictures show instead of the user's apps.
  static const std::array<std::pair<std::string_view, std::string_view>, 12> neutralApps;

  // A copy whose apps are the neutral apps, one slot per pid in the order first met.
  ProcessStats withNeutralNames() const;

  bool operator==(const ProcessStats&) const = default;
};

}  // namespace vorbel
