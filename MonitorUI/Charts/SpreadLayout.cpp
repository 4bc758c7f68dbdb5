/*
 * Spreads labels so that number i of n sits at i / (n - 1) of the width. Sizing asks for ideal
 * sizes and, without a finite proposed width, works out the narrowest width that keeps the gaps;
 * placing then anchors the labels at those same fractions. The two must agree on the anchors, or
 * labels sized to fit could overlap.
 */
#include "MonitorUI/Charts/SpreadLayout.h"

#include <algorithm>
#include <cmath>

namespace vorbel {

double SpreadLayout::minimumWidth(const std::vector<double>& widths) {
  const std::size_t n = widths.size();
  if (n == 0) return 0;
  if (n == 1) return widths[0];
  std::vector<std::size_t> shown;
  for (std::size_t i = 0; i < n; ++i) {
    // An empty label is skipped but keeps its index, so its neighbours count the full distance
    // between them.
    if (widths[i] > 0) shown.push_back(i);
  }
  double needed = 0;
  for (std::size_t k = 0; k + 1 < shown.size(); ++k) {
    const std::size_t i = shown[k], j = shown[k + 1];
    // An end label lies wholly on the inner side of its point, any other only by half.
    const double a = i == 0 ? widths[i] : widths[i] / 2;
    const double b = j == n - 1 ? widths[j] : widths[j] / 2;
    // Three labels 40 wide: 40 + 20 + 8 = 68 must fit in half the width, so 136 is needed.
    needed = std::max(needed, (a + b + smallestGap) / (static_cast<double>(j - i) / static_cast<double>(n - 1)));
  }
  return needed;
}

Size SpreadLayout::sizeThatFits(ProposedSize proposal, const LayoutSubviews& subviews) const {
  std::vector<double> widths;
  double height = 0;
  for (const auto& subview : subviews) {
    const Size ideal = subview.sizeThatFits(ProposedSize::unspecified());
    widths.push_back(ideal.width);
    height = std::max(height, ideal.height);
  }
  const bool proposed = proposal.width && std::isfinite(*proposal.width);
  return {proposed ? *proposal.width : minimumWidth(widths), height};
}

void SpreadLayout::placeSubviews(Rect bounds, ProposedSize, const LayoutSubviews& subviews) const {
  const std::size_t n = subviews.size();
  // A lone label goes to the right edge; the formula below would divide by zero for it.
  if (n == 1) {
    subviews[0].place({bounds.maxX(), bounds.minY()}, UnitPoint::topTrailing());
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const double x = bounds.minX() + static_cast<double>(i) / static_cast<double>(n - 1) * bounds.width();
    const UnitPoint anchor = i == 0 ? UnitPoint::topLeading() : (i == n - 1 ? UnitPoint::topTrailing() : UnitPoint::top());
    subviews[i].place({x, bounds.minY()}, anchor);
  }
}

}  // namespace vorbel
