#pragma once
// Environment values the detail window sets for the tiles below it.
#include "Platform/Base/WallClock.h"
#include "Platform/ViewKit/Environment.h"

namespace vorbel {

// The wall clock that time labels are worked out from; pictures and tests fix it.
struct WallClockKey {
  using Value = const WallClock*;
  static Value defaultValue() { return &SystemWallClock::shared(); }
};

// True in the live, scrolling detail window; false where its tiles are drawn into an image.
struct DetailTilesScrollKey {
  using Value = bool;
  static Value defaultValue() { return false; }
};

}  // namespace vorbel
