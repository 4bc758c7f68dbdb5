/*
 * Measures the list at its ideal height and caps that at the height on offer: cards 900 tall get
 * 600 when 600 is offered, and cards 300 tall keep 300.
 */
#include "Vorbel/Dropdown/ScrollsWhenCapped.h"

#include <algorithm>

namespace vorbel {

Size ScrollsWhenCapped::sizeThatFits(ProposedSize proposal, const LayoutSubviews& subviews) const {
  if (subviews.empty()) return {0, 0};
  // No height is proposed, which asks for the uncapped one.
  const Size ideal = subviews.front().sizeThatFits(ProposedSize{proposal.width, std::nullopt});
  const double height = proposal.height ? std::min(*proposal.height, ideal.height) : ideal.height;
  return {ideal.width, height};
}

void ScrollsWhenCapped::placeSubviews(Rect bounds, ProposedSize, const LayoutSubviews& subviews) const {
  if (subviews.empty()) return;
  subviews.front().place(bounds.origin, UnitPoint::topLeading(), ProposedSize{bounds.width(), bounds.height()});
}

}  // namespace vorbel
