#pragma once
// The value model of the menu-bar strip: this Mac's readings as numbers, bars and one group of
// per-core bars, in the order of the user's menu-bar layout. Built afresh from the board entry
// and the layout on every change and compared with the model on show.
#include "Platform/Base/RawValueEnum.h"
#include "ZidedezUzar/Board/HeatLevel.h"
#include "ZidedezUzar/Board/MachineBoard.h"
#include "ZidedezUzar/Layouts/MenuBarItem.h"
#include "ZidedezUzar/Layouts/MenuBarLabels.h"
#include "ZidedezUzar/Layouts/MenuBarLayout.h"
#include "ZidedezUzar/Layouts/MenuBarStyle.h"
#include "ZidedezUzar/Snapshot/StatReading.h"
#include "ZidedezUzar/Snapshot/StatText.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vorbel {

// Heat positions (0...1) kept inside the band of a level, so a calm reading never takes the
// warm colour and a warm one never the hot colour.
namespace StripHeat {
// calm: at most the largest double below 0.55; warm: 0.55 up to the largest below 0.8; hot: from 0.8.
double inBand(double heat, HeatLevel level);
// A heat that comes from a level alone: 0.45, 0.68, 0.92.
double ofLevel(HeatLevel level);
}  // namespace StripHeat

struct StripReading {
  StatText text;
  std::optional<double> heat;  // colours the number when the strip has bars
  std::optional<HeatLevel> level;

  static const StripReading& missing();
  // A reading given its item's heat rule and the chip.
  static StripReading from(const StatReading& reading, MenuBarItemHeatRule rule, const ChipProfile& chip);

  bool operator==(const StripReading&) const = default;
};

struct StripBar {
  double fill = 0;  // 0...1
  std::optional<double> heat;
  std::optional<HeatLevel> level;
  bool isNeutral = false;  // no heat: drawn in a neutral colour

  static StripBar empty() { return {}; }
  bool isEmpty() const { return *this == StripBar{}; }
  bool operator==(const StripBar&) const = default;
};

struct StripCores {
  std::vector<std::vector<StripBar>> groups;  // one per core type, one bar per core
  bool operator==(const StripCores&) const = default;
};

struct StripSlot {
  using Value = std::variant<StripReading, StripBar, StripCores>;
  struct Shape {
    MenuBarItem item = MenuBarItem::cpuTemp;
    MenuBarForm form = MenuBarForm::number;
    std::vector<int> coreCounts;  // bars per group of a cores slot; empty otherwise
    bool operator==(const Shape&) const = default;
  };

  MenuBarItem item = MenuBarItem::cpuTemp;
  Value value;

  MenuBarForm form() const { return std::holds_alternative<StripReading>(value) ? MenuBarForm::number : MenuBarForm::bar; }
  const StripReading* reading() const { return std::get_if<StripReading>(&value); }
  const StripBar* bar() const { return std::get_if<StripBar>(&value); }
  const StripCores* cores() const { return std::get_if<StripCores>(&value); }
  Shape shape() const;

  bool operator==(const StripSlot&) const = default;
};

struct MenuBarStripModel {
  // What the strip's width depends on: equal layouts draw strips of equal width.
  struct Layout {
    MenuBarStyle look = MenuBarStyle::numbers;
    std::vector<StripSlot::Shape> slots;
    bool showsIcons = false;
    bool showsWords = false;
    bool operator==(const Layout&) const = default;
  };

  MenuBarStyle look = MenuBarStyle::numbers;
  bool showsIcons = false;
  bool showsWords = false;
  bool isLive = false;  // built from a live snapshot, not placeholders
  std::vector<StripSlot> slots;

  // With `keepsEveryItem` every chosen item shows even without a reading (settings previews,
  // screenshots).
  static MenuBarStripModel make(const MachineEntry* machine, const MenuBarLayout& layout, MenuBarLabels labels,
                                bool keepsEveryItem);
  // This Mac's strip.
  static MenuBarStripModel make(const MachineBoard& board, const MenuBarLayout& layout, MenuBarLabels labels);

  Layout layout() const;

  // The strip as a screen reader speaks it: this Mac's current readings (not the steadied
  // ones), or its name with "offline" or "waiting".
  static std::string accessibilityLabel(const MachineBoard& board, const MenuBarLayout& layout);
  // The full names of the shown items.
  static std::string tooltip(const MachineBoard& board, const MenuBarLayout& layout);

  bool operator==(const MenuBarStripModel&) const = default;
};

// The bar slot of an item in a live snapshot (also what the steadier re-levels).
StripBar stripBar(MenuBarItem item, const StatReading& reading, std::optional<double> fraction);
// One core's bar from its load.
StripBar stripCoreBar(double load, const ChipProfile& chip);
// The placeholder core groups of a chip: empty bars, as many as it has cores of each type.
StripCores placeholderCores(const ChipProfile& chip);

}  // namespace vorbel
