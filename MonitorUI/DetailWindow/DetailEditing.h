#pragma once
// The pieces the detail view adds while the layout is edited: each card's edit bar (a handle to
// drag the tile by, its width and Hide), the hint above the rows and the tray of hidden tiles
// below them, whose chips bring a tile back to its old place and width.
#include "MonitorUI/DetailWindow/DetailSelection.h"
#include "Platform/ViewKit/Layout.h"
#include "Platform/ViewKit/View.h"

#include <functional>
#include <memory>
#include <string>

namespace vorbel {

// A capsule button with a symbol and a title, read as `accessibilityLabel`.
View detailEditButton(const std::string& title, const std::string& symbol, std::string accessibilityLabel,
                      std::function<void()> action, ColorScheme scheme);

// Half or Full for a tile that allows both; picking a width changes the tile's (animated).
struct DetailWidthToggle {
  std::shared_ptr<DetailSelection> selection;
  DetailTileID tile = DetailTileID::cpuLoad;
  DetailTileWidth width = DetailTileWidth::full;  // the width the user chose

  View body(BodyContext& cx) const;
  bool operator==(const DetailWidthToggle&) const = default;
};

// A card's title bar while editing: the drag handle with the tile's title, a note when a half
// tile stands alone at full width, the width toggle when the tile allows two widths, and Hide.
struct DetailTileEditBar {
  std::shared_ptr<DetailSelection> selection;
  DetailLayoutEntry tile;
  bool isHalf = false;  // drawn at half the row's width

  View body(BodyContext& cx) const;
  bool operator==(const DetailTileEditBar&) const = default;
};

struct DetailEditHint {
  View body(BodyContext& cx) const;
  bool operator==(const DetailEditHint&) const = default;
};

struct DetailHiddenTray {
  std::shared_ptr<DetailSelection> selection;

  View body(BodyContext& cx) const;
  bool operator==(const DetailHiddenTray&) const = default;
};

// Lays its subviews out in lines, left to right, starting a new line where the next one would
// not fit the width offered.
struct DetailFlowLayout {
  double spacing = 8;

  Size sizeThatFits(ProposedSize proposal, const LayoutSubviews& subviews) const;
  void placeSubviews(Rect bounds, ProposedSize proposal, const LayoutSubviews& subviews) const;
  bool operator==(const DetailFlowLayout&) const = default;
};

}  // namespace vorbel
