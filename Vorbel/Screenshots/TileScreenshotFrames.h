#pragma once
// What the tile screenshot sets share: the frames that give each tile picture its width and
// background, the app icons of tiles with app rows, and the made-up machine with super,
// performance and efficiency cores. Every tile scene draws on a made-up history with seed 7.
#include <functional>
#include <memory>

#include "MockSource/MockHistory.h"
#include "MonitorUI/Controls/AppIconProviding.h"
#include "Platform/ViewKit/View.h"

namespace vorbel {

// The tile made from its history, 344 pt wide, padded 16 pt, on the dropdown's background.
struct CPUTileShot {
  MockHistory history;
  std::function<View(const MockHistory&)> tile;
  View body(BodyContext& cx) const;
};

// The tile 928 pt wide, padded 16 pt, on a card over a chart well, in the dark scheme.
struct CoresTileShot {
  View tile;
  View body(BodyContext& cx) const;
};

// The content 928 pt wide, padded 16 pt, on a card over a chart well.
struct LoadTileShot {
  View content;
  View body(BodyContext& cx) const;
};

// The content `width` wide, padded 16 pt, on a card over a chart well.
struct SectionBackdrop {
  double width = 0;
  View content;
  View body(BodyContext& cx) const;
};

// The tile 928 pt wide, without padding or background.
struct HeatHistoryShot {
  View tile;
  View body() const;
};

// A card's tile: 344 pt wide, padded 16 pt, on a card over the dropdown's background.
View cardTileShot(View tile);
// A wide tile: 928 pt, without padding or background.
View wideTileShot(View tile);

// The icons of installed apps, by their identifier; none without one.
class InstalledAppIcons final : public AppIconProviding {
 public:
  AppIcon icon(const std::optional<std::string>& bundleID, std::int32_t pid) override;
  // One provider for every scene.
  static InstalledAppIcons* shared();
};

// The made-up history with 2 super, 4 performance and 6 efficiency cores ("m6 mini"), and its
// entry; built once.
const MockHistory& threeKindsHistory();
const MachineEntry& threeKindsEntry();

}  // namespace vorbel
