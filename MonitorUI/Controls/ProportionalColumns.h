#pragma once
// Children side by side in one row, sharing its width by weights with a fixed gap between
// neighbours; each is offered the row's full height. And the fitting caption: a one-line
// caption shown only when it fits whole.
#include "Platform/ViewKit/Layout.h"

#include <vector>

namespace vorbel {

struct ProportionalColumns {
  std::vector<double> weights;  // missing entries weigh 1, entries of 0 or below weigh 0
  double spacing = 0;
  bool operator==(const ProportionalColumns&) const = default;

  // The widths of n columns in a total width; equal shares when the weights add up to 0.
  std::vector<double> columnWidths(std::size_t count, double width) const;

  vorbel::Size sizeThatFits(ProposedSize proposal, const LayoutSubviews& subviews) const;
  void placeSubviews(Rect bounds, ProposedSize proposal, const LayoutSubviews& subviews) const;

  View operator()(ViewList children) const { return CustomLayout(*this, std::move(children)); }

 private:
  double weight(std::size_t index) const;
  double weightSum(std::size_t count) const;
};

// The caption at its ideal size when that fits the width on offer, else nothing at all.
View fittingCaption(View caption);

}  // namespace vorbel
