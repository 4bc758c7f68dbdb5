#pragma once
// Draws a strip model as the content of the status item: numbers with their icon or word,
// groups of bars, a group of per-core bars, and thin dividers between two numbers. Each number
// lies over a hidden copy of the widest text its stat can show, so the strip keeps its width
// while the values change. Colours come from the menu-bar palette of the environment's scheme.
// The view is hidden from assistive technologies: the status item speaks for it.
#include "MonitorUI/MenuBar/MenuBarPalette.h"
#include "MonitorUI/MenuBar/MenuBarStripModel.h"
#include "Platform/ViewKit/Font.h"
#include "Platform/ViewKit/View.h"

#include <string_view>
#include <variant>
#include <vector>

namespace vorbel {

struct MenuBarStripView {
  // Shown when the model has no slots.
  static constexpr std::string_view emptySymbol = "gauge.with.dots.needle.33percent";

  struct Number {
    MenuBarItem item;
    StripReading reading;
    bool operator==(const Number&) const = default;
  };
  struct Bars {
    std::vector<StripBar> bars;  // bar slots that follow each other, merged
    bool operator==(const Bars&) const = default;
  };
  struct Cores {
    std::vector<std::vector<StripBar>> groups;
    bool operator==(const Cores&) const = default;
  };
  struct Divider {
    bool operator==(const Divider&) const = default;
  };
  using Piece = std::variant<Number, Bars, Cores, Divider>;

  MenuBarStripModel model;
  bool rolls = false;  // digits roll into place; the status item passes true
  // For a tray icon too small for the strip: only the first piece, with no side padding and no
  // fixed height, no badge, symbol or word, and a number without its unit over the widest number
  // its item can show (so its size does not follow the value).
  bool bare = false;

  // Dividers stand only between two numbers; neighbouring bar slots share one piece.
  static std::vector<Piece> pieces(const std::vector<StripSlot>& slots);
  // How many pieces the slots make (dividers not counted), and how many of the slots make the
  // first `count` of them.
  static std::size_t pieceCount(const std::vector<StripSlot>& slots);
  static std::size_t slotsOfFirstPieces(const std::vector<StripSlot>& slots, std::size_t count);
  // The symbol drawn before a number when another number of the strip has the same symbol.
  static std::optional<std::string> badgeSymbol(MenuBarItem item, const std::vector<StripSlot>& slots);
  // The font of the strip's numbers.
  static Font figureFont();
  // The widest text an item can show, whose width its number always keeps.
  static StatText widestText(MenuBarItem item);
  // The height of a bar's fill within a bar `height` high, and its colour.
  static double fillHeight(const StripBar& bar, double height);
  static Color fillColor(const StripBar& bar, const MenuBarPalette& palette);

  bool operator==(const MenuBarStripView&) const = default;
  View body(BodyContext& cx) const;
};

}  // namespace vorbel
