#pragma once
// The layout around the dropdown's scrolling card list: exactly as tall as the cards while
// they fit, and exactly as tall as the height on offer when they do not (the list then
// scrolls). Only its first child is measured and placed.
#include "Platform/ViewKit/Layout.h"

namespace vorbel {

struct ScrollsWhenCapped {
  bool operator==(const ScrollsWhenCapped&) const = default;

  Size sizeThatFits(ProposedSize proposal, const LayoutSubviews& subviews) const;
  void placeSubviews(Rect bounds, ProposedSize proposal, const LayoutSubviews& subviews) const;

  View operator()(ViewList children) const { return CustomLayout(*this, std::move(children)); }
};

}  // namespace vorbel
