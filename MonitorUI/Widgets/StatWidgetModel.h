#pragma once
// One stat of one machine as a desktop widget draws it: the machine's name, age caption and
// status, the stat's reading with its heat level, the state mark under the figure, and the
// last hour scaled for the line. The memory and power widgets build on it.
#include "MonitorUI/CardModel/MachineCardModel.h"
#include "MonitorUI/Theme/StateStyle.h"
#include "ZidedezUzar/WidgetFeed/WidgetStat.h"

#include <optional>
#include <string>
#include <vector>

namespace vorbel {

struct StatWidgetModel {
  static constexpr int lastHourPoints = 60;

  WidgetStat stat = WidgetStat::cpuTemp;
  std::string machineName;
  std::optional<std::string> asOfText;
  MachineCardModel::Presence presence = MachineCardModel::Presence::waiting;
  StateLook status;
  CardReading reading;
  std::optional<StateStyle> state;  // widgets draw in the dark scheme
  std::vector<std::optional<double>> lastHour;

  StatWidgetModel(WidgetStat stat, const MachineCardModel& card,
                  const std::optional<std::vector<std::optional<double>>>& lastHour);

  // The state of a machine that is not set up (the cores and heat widgets use it too).
  static const StateStyle& notSetUp();
  // The state a widget shows for a machine that is not live; none while live.
  static std::optional<StateStyle> notLiveState(MachineCardModel::Presence presence);
  // The series cleaned of non-finite and huge numbers, then scaled to the line's 0...1.
  static std::vector<std::optional<double>> lineValues(const std::vector<std::optional<double>>& series, WidgetStat stat,
                                                       const ChipProfile& chip);

  bool lineIsFlat() const;
  bool showsLastHourCaption() const { return presence == MachineCardModel::Presence::live && !lineIsFlat(); }
  std::string spoken() const;

  bool operator==(const StatWidgetModel&) const = default;
};

// The symbol of a stat's label: "cpu" for the CPU stats, the graphics card for the GPU ones.
std::optional<std::string> widgetStatLabelSymbol(WidgetStat stat);
// A machine's snapshot while its card is live.
const MetricsSnapshot* liveSnapshot(const MachineCardModel& card);
// A number that is finite and at most 1e12 in magnitude.
std::optional<double> saneWidgetNumber(std::optional<double> value);

}  // namespace vorbel
