#pragma once
// Turns the stream of machine readings into a few well-timed alerts. Every family runs the same
// episode machine with its own timing; one snapshot of a machine is evaluated once, however
// often the board changes around it. A plain value kept by the alert controller on the main
// thread; nothing of it is saved, so quiet periods start afresh at each launch.
#include <map>
#include <string>
#include <vector>

#include "MonitorModel/Alert.h"
#include "MonitorModel/AlertFlags.h"
#include "MonitorModel/Episode.h"
#include "ZidedezUzar/Board/MachineEntry.h"
#include "ZidedezUzar/Board/MemoryGrowthTracker.h"
#include "ZidedezUzar/Layouts/FloatingPanelWarning.h"

namespace vorbel {

struct AlertDecider {
  struct ChipKey {
    std::string machine;
    ChipPart part;
    auto operator<=>(const ChipKey&) const = default;
  };
  struct PressureKey {
    std::string machine;
    MemoryPressureLevel level;
    auto operator<=>(const PressureKey&) const = default;
  };
  struct PanelKey {
    std::string machine;
    FloatingPanelWarning warning;
    auto operator<=>(const PanelKey&) const = default;
  };
  struct LocalAIKey {
    std::string machine;
    LocalAIAlert kind;
    auto operator<=>(const LocalAIKey&) const = default;
  };
  struct GrowthKey {
    std::string machine;
    std::string family;  // the memory-growth forecast id
    auto operator<=>(const GrowthKey&) const = default;
  };
  struct RuleKey {
    std::string machine;
    Uuid rule;
    auto operator<=>(const RuleKey&) const = default;
  };
  struct RuleState {
    AlertRule rule;  // as last seen: an edited rule restarts its timing
    Episode episode;
    bool operator==(const RuleState&) const = default;
  };

  // The families' timings.
  static const EpisodeTiming hotChipTiming;
  static const EpisodeTiming criticalPressureTiming;
  static const EpisodeTiming tightPressureTiming;
  static const EpisodeTiming panelWarningTiming;
  static const EpisodeTiming localAITiming;
  static const EpisodeTiming memoryGrowthTiming;
  static EpisodeTiming ruleTiming(const AlertRule& rule);

  std::map<ChipKey, Episode> chips;
  std::map<PressureKey, Episode> pressures;
  std::map<PanelKey, Episode> panelEpisodes;
  std::map<LocalAIKey, Episode> localAIEpisodes;
  std::map<std::string, MemoryGrowthTracker> growthWatches;
  std::map<GrowthKey, Episode> growthEpisodes;
  std::map<std::string, FloatingPanelWarningWatch> panelWatches;
  std::map<RuleKey, RuleState> ruleEpisodes;
  std::map<std::string, WallTime> lastSnapshot;

  // Evaluates the machine's entry at `now` (its `lastHeardAt`) and answers the alerts to post,
  // in family order: hot chip, memory pressure, panel warnings, local AI, memory growth, rules.
  // A machine not live, or without a snapshot, has its episodes reset and raises nothing.
  std::vector<Alert> alerts(const MachineEntry& entry, Instant now, const AlertFlags& flags);

  bool operator==(const AlertDecider&) const = default;

 private:
  void forget(const std::string& machine);
  std::vector<Alert> hotChipAlerts(const MachineEntry& entry, const MetricsSnapshot& snapshot,
                                   Instant now);
  std::vector<Alert> memoryPressureAlerts(const MachineEntry& entry,
                                          const MetricsSnapshot& snapshot, Instant now);
  std::vector<Alert> panelWarningAlerts(const MachineEntry& entry, const MetricsSnapshot& snapshot,
                                        Instant now, const std::set<FloatingPanelWarning>& on);
  std::vector<Alert> localAIAlerts(const MachineEntry& entry, const MetricsSnapshot& snapshot,
                                   Instant now, const std::set<LocalAIAlert>& on);
  std::vector<Alert> memoryGrowthAlerts(const MachineEntry& entry, const MetricsSnapshot& snapshot,
                                        Instant now, bool on);
  std::vector<Alert> ruleAlerts(const MachineEntry& entry, const MetricsSnapshot& snapshot,
                                Instant now, const std::vector<AlertRule>& rules);
};

}  // namespace vorbel
