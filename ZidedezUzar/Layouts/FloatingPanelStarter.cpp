/*
 * Supplies the title, the layout name and the opening cells for each starting point of a new
 * layout. Each lookup switches over the starter without a default case, so a compiler can warn
 * when a newly added starter is not handled; the returns after the switches are reached only by a
 * value outside the enum.
 */
#include "ZidedezUzar/Layouts/FloatingPanelStarter.h"

namespace vorbel {

namespace {
using Special = FloatingPanelItem::Special;
// Wraps a menu-bar item for the lists below; Special values need no wrapper because they convert
// to an item implicitly.
FloatingPanelItem stat(MenuBarItem item) { return FloatingPanelItem::stat(item); }
}  // namespace

std::string_view title(FloatingPanelStarter starter) {
  switch (starter) {
    case FloatingPanelStarter::blank: return "Blank";
    case FloatingPanelStarter::builds: return "Builds";
    case FloatingPanelStarter::video: return "Video";
    case FloatingPanelStarter::mlAndImages: return "ML and image generation";
    case FloatingPanelStarter::games: return "Games";
    case FloatingPanelStarter::fanless: return "Fanless";
    case FloatingPanelStarter::downloads: return "Downloads";
  }
  return "";
}

// Blank is the one starter whose layout is not named after its title: the choice reads "Blank" but
// the layout "New layout", while Games gives "Games" for both.
std::string_view layoutName(FloatingPanelStarter starter) {
  return starter == FloatingPanelStarter::blank ? "New layout" : title(starter);
}

// Blank gives an empty list, so a caller can receive a layout without cells.
std::vector<FloatingPanelItem> items(FloatingPanelStarter starter) {
  using M = MenuBarItem;
  switch (starter) {
    case FloatingPanelStarter::blank: return {};
    case FloatingPanelStarter::builds:
      return {Special::thermalPressure, stat(M::memoryPressure), stat(M::swapActivity),
              stat(M::performanceCoreLoad), stat(M::efficiencyCoreLoad), Special::diskFree};
    case FloatingPanelStarter::video:
      return {stat(M::diskRead), stat(M::diskWrite), stat(M::gpuLoad), stat(M::gpuMemory),
              Special::thermalPressure};
    case FloatingPanelStarter::mlAndImages:
      return {stat(M::gpuLoad), stat(M::gpuMemory), stat(M::memoryPressure),
              stat(M::swapActivity), stat(M::power)};
    case FloatingPanelStarter::games:
      return {stat(M::gpuLoad), stat(M::gpuClock), stat(M::power), Special::thermalPressure,
              stat(M::memoryPressure)};
    case FloatingPanelStarter::fanless:
      return {Special::thermalPressure, Special::hottestTemp, stat(M::power),
              stat(M::performanceCoreLoad), stat(M::efficiencyCoreLoad)};
    case FloatingPanelStarter::downloads:
      return {stat(M::networkDown), stat(M::networkUp), stat(M::diskRead), stat(M::diskWrite),
              Special::diskFree};
  }
  return {};
}

}  // namespace vorbel
