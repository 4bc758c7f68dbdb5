#include "Platform/ViewKit/AdaptiveGrid.h"

#include <algorithm>
#include <cmath>

namespace vorbel {

// The columns and rows the items take for one proposal.
struct AdaptiveColumns::Rows {
  int columns = 1;
  double columnWidth = 0;
  std::vector<double> heights;  // one per row
};

namespace {
// The width to share, when there is one: an unspecified or unbounded width leaves one column.
std::optional<double> widthToShare(ProposedSize proposal) {
  if (proposal.width && std::isfinite(*proposal.width)) return proposal.width;
  return std::nullopt;
}
}  // namespace

int AdaptiveColumns::countIn(double width) const {
  // Each column but the last takes its spacing with it. The small allowance keeps a width that
  // fits exactly from losing a column to rounding; a step of no width still gives one column.
  const double step = minimumWidth + columnSpacing;
  const double fitting = step > 0 ? std::floor((width + columnSpacing) / step + 1e-9) : 1;
  return fitting >= 1 ? static_cast<int>(std::min(fitting, 1e4)) : 1;
}

AdaptiveColumns::Rows AdaptiveColumns::rowsFor(ProposedSize proposal, const LayoutSubviews& items) const {
  Rows rows;
  if (const std::optional<double> width = widthToShare(proposal)) {
    rows.columns = countIn(*width);
    rows.columnWidth = std::max(0.0, (*width - (rows.columns - 1) * columnSpacing) / rows.columns);
  } else {
    // One column, as wide as the widest item would like.
    rows.columnWidth = minimumWidth;
    for (const LayoutSubview& item : items) rows.columnWidth = std::max(rows.columnWidth, item.sizeThatFits({}).width);
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    const double height = items[i].sizeThatFits({rows.columnWidth, std::nullopt}).height;
    if (i % rows.columns == 0)
      rows.heights.push_back(height);
    else
      rows.heights.back() = std::max(rows.heights.back(), height);
  }
  return rows;
}

Size AdaptiveColumns::sizeThatFits(ProposedSize proposal, const LayoutSubviews& items) const {
  const Rows rows = rowsFor(proposal, items);
  double height = 0;
  for (double row : rows.heights) height += row;
  if (!rows.heights.empty()) height += (rows.heights.size() - 1) * rowSpacing;
  return {widthToShare(proposal).value_or(rows.columnWidth), height};
}

void AdaptiveColumns::placeSubviews(Rect bounds, ProposedSize proposal, const LayoutSubviews& items) const {
  const Rows rows = rowsFor(proposal, items);
  const double share = alignment == HorizontalAlignment::leading ? 0 : alignment == HorizontalAlignment::center ? 0.5 : 1;
  const ProposedSize offer{rows.columnWidth, std::nullopt};
  double y = bounds.minY();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::size_t row = i / rows.columns;
    const int column = static_cast<int>(i % rows.columns);
    if (column == 0 && row > 0) y += rows.heights[row - 1] + rowSpacing;
    const Size size = items[i].sizeThatFits(offer);
    const double x = bounds.minX() + column * (rows.columnWidth + columnSpacing) + share * (rows.columnWidth - size.width);
    items[i].place({x, y + (rows.heights[row] - size.height) / 2}, UnitPoint::topLeading(), offer);
  }
}

View AdaptiveGrid(AdaptiveColumns columns, ViewList items) { return CustomLayout(columns, std::move(items)); }

}  // namespace vorbel
