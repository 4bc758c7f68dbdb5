#pragma once
// The stats the menu-bar strip can show; the raw value is what saved layouts store.
#include <optional>
#include <span>
#include <string_view>

#include "ZidedezUzar/Board/HeatThresholds.h"
#include "ZidedezUzar/History/IOReportParts.h"
#include "ZidedezUzar/Layouts/MenuBarForm.h"
#include "Platform/Base/RawValueEnum.h"
#include "ZidedezUzar/Snapshot/StatKind.h"

namespace vorbel {

class StatName;
struct ChipProfile;
struct MetricsSnapshot;
struct StatReading;

enum class MenuBarItem {
  cpuTemp, cpuLoad, gpuLoad, memoryPressure, gpuTemp, superCoreLoad, performanceCoreLoad,
  everyCore, gpuClock, swap, power, fans, networkDown, networkUp, gpuMemory, efficiencyCoreLoad,
  aiMemory, modelsLoaded, swapActivity, diskRead, diskWrite, batteryPower, tokensPerSecond
};

template <>
struct RawValues<MenuBarItem> {
  static constexpr std::array<std::string_view, 23> values{
      "cpuTemp", "cpuLoad", "gpuLoad", "memoryPressure", "gpuTemp", "superCoreLoad",
      "performanceCoreLoad", "everyCore", "gpuClock", "swap", "power", "fans", "networkDown",
      "networkUp", "gpuMemory", "efficiencyCoreLoad", "aiMemory", "modelsLoaded", "swapActivity",
      "diskRead", "diskWrite", "batteryPower", "tokensPerSecond"};
};

const StatName& name(MenuBarItem item);

// How the strip colours an item's bar by heat; `plain` bars carry no heat.
enum class MenuBarItemHeatRule {
  load, cpuTemperature, gpuTemperature, memoryPressure, gpuThrottle, powerShare, gpuMemoryShare,
  plain
};

// The chip's die thresholds for the two temperature rules; none for the others.
std::optional<HeatThresholds> temperatureThresholds(MenuBarItemHeatRule rule,
                                                    const ChipProfile& chip);

// The settings page's sections; every item lies in exactly one.
enum class MenuBarItemGroup { heat, cpu, gpu, memory, power, networkAndDisk, aiModels };

inline constexpr std::array<MenuBarItemGroup, 7> menuBarItemGroups{
    MenuBarItemGroup::heat,   MenuBarItemGroup::cpu,   MenuBarItemGroup::gpu,
    MenuBarItemGroup::memory, MenuBarItemGroup::power, MenuBarItemGroup::networkAndDisk,
    MenuBarItemGroup::aiModels};

std::string_view title(MenuBarItemGroup group);
std::span<const MenuBarItem> items(MenuBarItemGroup group);

// Per-item constants.
MenuBarItemGroup group(MenuBarItem item);
// Number then bar for items that allow both; the first is the item's default form.
std::span<const MenuBarForm> supportedForms(MenuBarItem item);
bool supports(MenuBarItem item, MenuBarForm form);
MenuBarForm defaultForm(MenuBarItem item);
// The stat kind that formats the item's reading.
StatKind kind(MenuBarItem item);
MenuBarItemHeatRule heatRule(MenuBarItem item);
// The IOReport parts the item needs sampled.
IOReportParts ioReportParts(MenuBarItem item);
// The items read from the snapshot's Ollama part.
bool needsOllamaWatch(MenuBarItem item);
// The strip leaves the item out while it has no value.
bool hidesWithoutReading(MenuBarItem item);

// The item's number in a snapshot, in the unit of its kind; none when the data is missing.
std::optional<double> value(MenuBarItem item, const MetricsSnapshot& snapshot);
// How full the item's bar is, normally 0...1 but not clamped (power, fans and GPU memory can
// exceed 1); none without a bar measure or data.
std::optional<double> barFraction(MenuBarItem item, const MetricsSnapshot& snapshot,
                                  const ChipProfile& chip);
StatReading reading(MenuBarItem item, const MetricsSnapshot& snapshot, const ChipProfile& chip);

// Whether the chip can supply the item (the core-class loads need their class's core count).
bool isAvailable(MenuBarItem item, const ChipProfile& chip);
// With the latest snapshot, if any: no snapshot yet says nothing against an item.
bool isAvailable(MenuBarItem item, const ChipProfile& chip, const MetricsSnapshot* snapshot);

// The chip's CPU package limit when usable (finite, above 0, at most 1e12 W).
std::optional<double> packageLimit(const ChipProfile& chip);

}  // namespace vorbel
