/*
 * Two lookups with different keys: the symbol is chosen from the item itself, the percentage from
 * the item's stat kind, so items of one kind share an answer. Items not listed fall through to no
 * symbol and no percentage.
 */
#include "MonitorUI/MenuBar/MenuBarItemLook.h"

namespace vorbel {

std::optional<std::string> chipSymbol(MenuBarItem item) {
  using Item = MenuBarItem;
  switch (item) {
    case Item::cpuTemp:
    case Item::cpuLoad:
    case Item::power: return "cpu";
    case Item::gpuTemp:
    case Item::gpuLoad:
    case Item::gpuClock:
    case Item::gpuMemory: return "custom.graphics.card";
    case Item::superCoreLoad: return "s.circle";
    case Item::performanceCoreLoad: return "p.circle";
    case Item::efficiencyCoreLoad: return "e.circle";
    default: return std::nullopt;
  }
}

bool showsPercent(MenuBarItem item) {
  switch (kind(item)) {
    case StatKind::cpuLoad:
    case StatKind::gpuLoad:
    case StatKind::coreLoads:
    case StatKind::memoryPressure:
    case StatKind::gpuClock: return true;
    default: return false;
  }
}

}  // namespace vorbel
