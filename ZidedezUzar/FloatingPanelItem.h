#pragma once
// A cell of the floating panel: a menu-bar stat, or one of the special cells.
#include <optional>
#include <variant>

#include "ZidedezUzar/MenuBarItem.h"

namespace vorbel {

class FloatingPanelItem {
 public:
  enum class Special {
    modelAndContext, gpuSplit, unloadCountdown, runnerState, runnerSpeed, thermalPressure,
    timeLeft, lowPowerMode, hottestTemp, diskFree, warnings
  };

  static FloatingPanelItem stat(MenuBarItem item) { return FloatingPanelItem(item); }
  FloatingPanelItem(Special special) : value_(special) {}  // NOLINT: a special cell is an item

  // The menu-bar item of a stat cell; none for a special cell.
  std::optional<MenuBarItem> statItem() const;
  std::optional<Special> special() const;
  // A stat cell takes its menu-bar item's name.
  const StatName& name() const;

  bool operator==(const FloatingPanelItem&) const = default;

 private:
  explicit FloatingPanelItem(MenuBarItem item) : value_(item) {}
  std::variant<MenuBarItem, Special> value_;
};

}  // namespace vorbel
