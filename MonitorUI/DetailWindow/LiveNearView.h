#pragma once
// Keeps a tile of the scrolling detail window live only while it is near the visible area: the
// window's lazy grid makes the rows in and around view, so a tile counts as near from its
// appearance to its disappearance. Where the tiles do not scroll (an image of the window), the
// tile follows the window's liveness alone.
#include "Platform/ViewKit/View.h"

namespace vorbel {

struct LiveNearView {
  View content;

  View body(BodyContext& cx) const;
  bool operator==(const LiveNearView&) const = default;
};

// Charts of a tile are live when the window's are and, in the scrolling window, the tile is near.
constexpr bool nearViewLive(bool windowLive, bool tilesScroll, bool isNear) {
  return windowLive && (!tilesScroll || isNear);
}

}  // namespace vorbel
