#pragma once
// A layout that spreads its subviews evenly across its width: the first flush left, the last
// flush right, the others centred on their share of the width.
#include "Platform/ViewKit/Layout.h"

#include <vector>

namespace vorbel {

struct SpreadLayout {
  static constexpr double smallestGap = 8;  // between two labels

  // The narrowest width at which no two labels of these widths come closer than the smallest
  // gap; empty labels (width 0) take no room.
  static double minimumWidth(const std::vector<double>& widths);

  Size sizeThatFits(ProposedSize proposal, const LayoutSubviews& subviews) const;
  void placeSubviews(Rect bounds, ProposedSize proposal, const LayoutSubviews& subviews) const;
  bool operator==(const SpreadLayout&) const = default;
};

}  // namespace vorbel
