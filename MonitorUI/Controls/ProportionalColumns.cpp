/*
 * Shares a width among columns in proportion to their weights, once the gaps are taken out. Sizing
 * and placing both go through columnWidths, so heights are measured at the widths the children get
 * when the bounds have the computed size. The caption helper at the end stands apart from the
 * layout.
 */
#include "MonitorUI/Controls/ProportionalColumns.h"

#include <algorithm>

namespace vorbel {

double ProportionalColumns::weight(std::size_t index) const {
  // A column without a weight counts as 1, a negative weight as 0.
  return index < weights.size() ? std::max(weights[index], 0.0) : 1.0;
}

double ProportionalColumns::weightSum(std::size_t count) const {
  double sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += weight(i);
  return sum;
}

std::vector<double> ProportionalColumns::columnWidths(std::size_t count, double width) const {
  if (count == 0) return {};
  // A width smaller than the gaps leaves 0 to share, never a negative amount.
  double shared = std::max(width - spacing * double(count - 1), 0.0);
  double sum = weightSum(count);
  std::vector<double> widths(count);
  // Weights 1 and 3 in a width of 108 with spacing 8 give 25 and 75. If all weights are 0, the
  // columns are equal.
  for (std::size_t i = 0; i < count; ++i) widths[i] = sum > 0 ? shared * weight(i) / sum : shared / double(count);
  return widths;
}

vorbel::Size ProportionalColumns::sizeThatFits(ProposedSize proposal, const LayoutSubviews& subviews) const {
  std::size_t n = subviews.size();
  // Stays 0 when no width is proposed and there are no children or all weights are 0.
  double width = 0;
  if (proposal.width) {
    width = *proposal.width;
  } else if (n > 0 && weightSum(n) > 0) {
    // Just wide enough that every child gets its ideal width at the shared proportions.
    double largest = 0;
    for (std::size_t i = 0; i < n; ++i) {
      double w = weight(i);
      double ideal = subviews[i].sizeThatFits(ProposedSize::unspecified()).width;
      // Ideal widths 30 and 60 at weights 1 and 3 need 30 and 20 per unit; the larger gives 4 * 30
      // = 120 plus the gap, so columns of 30 and 90. A zero weight is left out, as no total width
      // would give it room.
      largest = std::max(largest, w > 0 ? ideal / w : 0.0);
    }
    width = weightSum(n) * largest + spacing * double(n - 1);
  }
  std::vector<double> widths = columnWidths(n, width);
  double height = 0;
  for (std::size_t i = 0; i < n; ++i)
    height = std::max(height, subviews[i].sizeThatFits(ProposedSize{widths[i], std::nullopt}).height);
  return {width, height};
}

void ProportionalColumns::placeSubviews(Rect bounds, ProposedSize, const LayoutSubviews& subviews) const {
  std::vector<double> widths = columnWidths(subviews.size(), bounds.width());
  double x = bounds.minX();
  for (std::size_t i = 0; i < subviews.size(); ++i) {
    subviews[i].place({x, bounds.minY()}, UnitPoint::topLeading(), ProposedSize{widths[i], bounds.height()});
    x += widths[i] + spacing;
  }
}

View fittingCaption(View caption) {
  // The caption keeps its ideal size instead of being squeezed; when that is too wide, the empty
  // view takes its place.
  return ViewThatFits(FitAxes::horizontal, {caption.fixedSize(), View(Color::clear()).frame(FixedFrame{.width = 0, .height = 0})});
}

}  // namespace vorbel
