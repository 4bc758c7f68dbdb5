#pragma once
// A vertical grid whose columns adapt to the width offered: as many columns as fit at the
// minimum width (at least one), sharing the width equally. Items fill the rows from the
// leading edge, each offered its column's width; a row is as tall as its tallest item, which
// the others are centred against, and the grid is as tall as its rows. An item narrower than
// its column sits in it by `alignment`.
//
//   View list = AdaptiveGrid(AdaptiveColumns{.minimumWidth = 200, .alignment = HorizontalAlignment::leading}, items);
//
// Every row is laid out, in view or not: the lists shown this way are short.
#include "Platform/ViewKit/Layout.h"

namespace vorbel {

struct AdaptiveColumns {
  double minimumWidth = 0;
  double columnSpacing = 8;
  double rowSpacing = 8;
  HorizontalAlignment alignment = HorizontalAlignment::center;
  bool operator==(const AdaptiveColumns&) const = default;

  // How many columns fit in `width`; one at the least.
  int countIn(double width) const;

  Size sizeThatFits(ProposedSize proposal, const LayoutSubviews& items) const;
  void placeSubviews(Rect bounds, ProposedSize proposal, const LayoutSubviews& items) const;

 private:
  struct Rows;
  Rows rowsFor(ProposedSize proposal, const LayoutSubviews& items) const;
};

View AdaptiveGrid(AdaptiveColumns columns, ViewList items);

}  // namespace vorbel
