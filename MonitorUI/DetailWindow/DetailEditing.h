#pragma once
// The pieces the detail view adds while the layout is edited: the hint above the rows and the
// tray of hidden tiles below them, whose chips bring a tile back to its old place and width.
#include "MonitorUI/DetailWindow/DetailSelection.h"
#include "Platform/ViewKit/Layout.h"
#include "Platform/ViewKit/View.h"

#include <memory>

namespace vorbel {

struct DetailEditHint {
  View body(BodyContext& cx) const;
  bool operator==(const DetailEditHint&) const = default;
};

struct DetailHiddenTray {
  std::shared_ptr<DetailSelection> selection;

  View body(BodyContext& cx) const;
  bool operator==(const DetailHiddenTray&) const = default;
};

// Lays its subviews out in lines, left to right, starting a new line where the next one would
// not fit the width offered.
struct DetailFlowLayout {
  double spacing = 8;

  Size sizeThatFits(ProposedSize proposal, const LayoutSubviews& subviews) const;
  void placeSubviews(Rect bounds, ProposedSize proposal, const LayoutSubviews& subviews) const;
  bool operator==(const DetailFlowLayout&) const = default;
};

}  // namespace vorbel
