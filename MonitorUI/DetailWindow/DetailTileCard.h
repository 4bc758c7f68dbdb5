#pragma once
// The detail window's grid: a row holds one full-width card or two half-width cards side by
// side; a card frames one tile and, while another tile is dragged over it, marks where that
// tile will land.
#include "MonitorUI/DetailWindow/DetailSelection.h"
#include "Platform/ViewKit/View.h"

#include <memory>

namespace vorbel {

// The edge of a card the drop bar stands on.
enum class DetailDropEdge { leading, trailing, top, bottom };
// Where a dragged tile lands on a target: after it when it moves forward in the list, else
// before it; none unless the drag's target is this tile and the dragged tile is another.
std::optional<DetailDropEdge> detailDropEdge(const std::optional<DetailLayoutDrag>& drag, const DetailLayout& layout,
                                             DetailTileID tile, bool isHalf);

// A tile's chart for what the selection shows now: the one part of a card that follows every
// new sample, so that the card around it (frame, edit controls, menu, drop target) keeps its
// views from one second to the next.
struct DetailTileShownContent {
  std::shared_ptr<DetailSelection> selection;
  DetailTileID id = DetailTileID::cpuLoad;

  View body() const;
  bool operator==(const DetailTileShownContent&) const = default;
};

struct DetailTileCard {
  std::shared_ptr<DetailSelection> selection;
  DetailLayoutEntry tile;
  bool isHalf = false;

  View body(BodyContext& cx) const;
  bool operator==(const DetailTileCard&) const = default;
};

struct DetailRowView {
  DetailRow row;
  std::shared_ptr<DetailSelection> selection;

  View body(BodyContext& cx) const;
  bool operator==(const DetailRowView&) const = default;
};

}  // namespace vorbel
