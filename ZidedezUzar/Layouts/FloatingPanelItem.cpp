/*
 * Gives the panel one cell type over two enums and answers most questions by first finding out
 * which of the two the variant holds. Raw values and sampling needs of a stat cell come from its
 * menu-bar item, while those of special cells are decided here. Saved ids are resolved against the
 * list of offered cells, so that list also limits what can be read back.
 */
#include "ZidedezUzar/Layouts/FloatingPanelItem.h"

#include <algorithm>

namespace vorbel {

std::string_view FloatingPanelItem::id() const {
  if (const auto item = statItem()) return rawValue(*item);
  return rawValue(*special());
}

// A stat left out of allCases(), such as tokensPerSecond, is not found even though its menu-bar
// item has a raw value.
std::optional<FloatingPanelItem> FloatingPanelItem::fromID(std::string_view id) {
  const auto& cases = allCases();
  const auto found = std::find_if(cases.begin(), cases.end(),
                                  [id](const FloatingPanelItem& item) { return item.id() == id; });
  if (found == cases.end()) return std::nullopt;
  return *found;
}

bool FloatingPanelItem::canRunHot() const {
  if (const auto special = this->special()) {
    return *special == Special::thermalPressure || *special == Special::hottestTemp;
  }
  switch (*statItem()) {
    case MenuBarItem::cpuTemp:
    case MenuBarItem::cpuLoad:
    case MenuBarItem::gpuLoad:
    case MenuBarItem::memoryPressure:
    case MenuBarItem::gpuTemp:
    case MenuBarItem::superCoreLoad:
    case MenuBarItem::performanceCoreLoad:
    case MenuBarItem::everyCore:
    case MenuBarItem::gpuClock:
    case MenuBarItem::power:
    case MenuBarItem::gpuMemory:
    case MenuBarItem::efficiencyCoreLoad:
      return true;
    default:
      return false;
  }
}

IOReportParts FloatingPanelItem::ioReportParts() const {
  // The `vorbel::` prefix is needed because this member's name hides the free function of the same
  // name.
  if (const auto item = statItem()) return vorbel::ioReportParts(*item);
  return *special() == Special::warnings ? IOReportParts::powerAndGPU() : IOReportParts::none();
}

bool FloatingPanelItem::needsOllamaWatch() const {
  if (const auto item = statItem()) return vorbel::needsOllamaWatch(*item);
  const Special cell = *special();
  return cell == Special::modelAndContext || cell == Special::gpuSplit ||
         cell == Special::unloadCountdown;
}

const std::vector<FloatingPanelItem>& FloatingPanelItem::allCases() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static const std::vector<FloatingPanelItem> cases = [] {
    std::vector<FloatingPanelItem> list;
    for (MenuBarItem item : vorbel::allCases<MenuBarItem>()) {
      if (supports(item, MenuBarForm::number) && item != MenuBarItem::tokensPerSecond) {
        list.push_back(stat(item));
      }
    }
    for (Special cell : vorbel::allCases<Special>()) list.push_back(cell);
    return list;
  }();
  return cases;
}

const std::vector<FloatingPanelItem>& FloatingPanelItem::todaysPanel() {
  static const std::vector<FloatingPanelItem> cells = {
      stat(MenuBarItem::cpuTemp), stat(MenuBarItem::cpuLoad), stat(MenuBarItem::gpuLoad),
      stat(MenuBarItem::memoryPressure)};
  return cells;
}

}  // namespace vorbel
