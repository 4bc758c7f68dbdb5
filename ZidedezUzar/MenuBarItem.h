/*
 * Ties each menu-bar stat to a stable text for storage and, through name, to the name it is shown
 * under.
 */
#pragma once
// The stats the menu-bar strip can show; the raw value is what saved layouts store.
#include "ZidedezUzar/RawValueEnum.h"

namespace vorbel {

// A forward declaration is enough, because name returns just a reference.
class StatName;

enum class MenuBarItem {
  cpuTemp, cpuLoad, gpuLoad, memoryPressure, gpuTemp, superCoreLoad, performanceCoreLoad,
  everyCore, gpuClock, swap, power, fans, networkDown, networkUp, gpuMemory, efficiencyCoreLoad,
  aiMemory, modelsLoaded, swapActivity, diskRead, diskWrite, batteryPower, tokensPerSecond
};

template <>
struct RawValues<MenuBarItem> {
  // The texts stand in the order of the enumerators: "gpuTemp" and MenuBarItem::gpuTemp are both
  // at index 4. Insert or move entries in both lists together, and keep existing texts so saved
  // layouts still match.
  static constexpr std::array<std::string_view, 23> values{
      "cpuTemp", "cpuLoad", "gpuLoad", "memoryPressure", "gpuTemp", "superCoreLoad",
      "performanceCoreLoad", "everyCore", "gpuClock", "swap", "power", "fans", "networkDown",
      "networkUp", "gpuMemory", "efficiencyCoreLoad", "aiMemory", "modelsLoaded", "swapActivity",
      "diskRead", "diskWrite", "batteryPower", "tokensPerSecond"};
};

const StatName& name(MenuBarItem item);

}  // namespace vorbel
