#pragma once
// The kinds of stat the system measures.
#include <optional>
#include <string_view>

#include "ZidedezUzar/Snapshot/ChipPart.h"
#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

class StatName;

enum class StatKind {
  cpuTemp, gpuTemp, fans, cpuLoad, gpuLoad, coreLoads, cpuClock, gpuClock, throttle, power,
  neuralEngine, memoryUsed, gpuMemory, memoryPressure, memoryBreakdown, swap, networkDown,
  networkUp, diskFree, topCPUApps, topMemoryApps, aiModels, aiMemory, modelsLoaded, swapActivity,
  diskRead, diskWrite, batteryPower, tokensPerSecond
};

template <>
struct RawValues<StatKind> {
  static constexpr std::array<std::string_view, 29> values{
      "cpuTemp", "gpuTemp", "fans", "cpuLoad", "gpuLoad", "coreLoads", "cpuClock", "gpuClock",
      "throttle", "power", "neuralEngine", "memoryUsed", "gpuMemory", "memoryPressure",
      "memoryBreakdown", "swap", "networkDown", "networkUp", "diskFree", "topCPUApps",
      "topMemoryApps", "aiModels", "aiMemory", "modelsLoaded", "swapActivity", "diskRead",
      "diskWrite", "batteryPower", "tokensPerSecond"};
};

const StatName& name(StatKind kind);
// The name in full.
const std::string& label(StatKind kind);
const std::string& symbolName(StatKind kind);
// The part of the chip the stat belongs to; none for whole-machine stats.
std::optional<ChipPart> part(StatKind kind);

}  // namespace vorbel
