#pragma once
// A cell of the floating panel: a menu-bar stat, or one of the special cells.
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "ZidedezUzar/History/IOReportParts.h"
#include "ZidedezUzar/Layouts/MenuBarItem.h"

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

  // The identifier saved layouts store: the menu-bar item's raw value, or the special cell's.
  std::string_view id() const;
  // The first entry of allCases() with exactly this id (so "everyCore" names no cell).
  static std::optional<FloatingPanelItem> fromID(std::string_view id);

  // Cells that can show a heat level.
  bool canRunHot() const;
  // What the panel asks the sampler for while it shows the cell.
  IOReportParts ioReportParts() const;
  // Cells whose values come from watching Ollama.
  bool needsOllamaWatch() const;

  // The cells offered to the user: every stat with a number form except tokensPerSecond, in
  // menu-bar order, then the special cells in declaration order.
  static const std::vector<FloatingPanelItem>& allCases();
  // The panel's cells before layouts existed.
  static const std::vector<FloatingPanelItem>& todaysPanel();

  bool operator==(const FloatingPanelItem&) const = default;

 private:
  explicit FloatingPanelItem(MenuBarItem item) : value_(item) {}
  std::variant<MenuBarItem, Special> value_;
};

template <>
struct RawValues<FloatingPanelItem::Special> {
  static constexpr std::array<std::string_view, 11> values{
      "modelAndContext", "gpuSplit",     "unloadCountdown", "runnerState", "runnerSpeed",
      "thermalPressure", "timeLeft",     "lowPowerMode",    "hottestTemp", "diskFree",
      "warnings"};
};

}  // namespace vorbel

template <>
struct std::hash<vorbel::FloatingPanelItem> {
  std::size_t operator()(const vorbel::FloatingPanelItem& item) const noexcept {
    return std::hash<std::string_view>{}(item.id());
  }
};
