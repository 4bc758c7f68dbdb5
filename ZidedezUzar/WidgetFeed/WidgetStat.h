#pragma once
// The six numbers a stat widget can show, one placed stat widget's choice of machine and stat,
// and how a snapshot gives a stat's raw number and its displayable reading.
#include "Platform/Base/RawValueEnum.h"
#include "ZidedezUzar/Board/ChipProfile.h"
#include "ZidedezUzar/Board/MachineID.h"
#include "ZidedezUzar/History/SeriesKey.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"
#include "ZidedezUzar/Snapshot/StatKind.h"
#include "ZidedezUzar/Snapshot/StatReading.h"

#include <functional>
#include <optional>
#include <string>

namespace vorbel {

enum class WidgetStat { cpuTemp, gpuTemp, cpuLoad, gpuLoad, memoryPressure, power };

template <>
struct RawValues<WidgetStat> {
  static constexpr std::array<std::string_view, 6> values{"cpuTemp", "gpuTemp", "cpuLoad", "gpuLoad", "memoryPressure", "power"};
};

StatKind kind(WidgetStat stat);
const std::string& label(WidgetStat stat);
SeriesKey series(WidgetStat stat);

struct WidgetStatPick {
  MachineID machine;
  WidgetStat stat = WidgetStat::cpuTemp;
  bool operator==(const WidgetStatPick&) const = default;
};

// The stat's raw number; the two loads only when finite and at most 1e12 in magnitude.
std::optional<double> widgetStatValue(const MetricsSnapshot& snapshot, WidgetStat stat);
// The reading a stat widget shows; power below one watt keeps its tenth.
StatReading widgetStatReading(const MetricsSnapshot& snapshot, WidgetStat stat, const ChipProfile& chip);

}  // namespace vorbel

template <>
struct std::hash<vorbel::WidgetStatPick> {
  std::size_t operator()(const vorbel::WidgetStatPick& pick) const noexcept;
};
