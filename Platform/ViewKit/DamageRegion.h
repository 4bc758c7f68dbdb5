#pragma once
// The areas of a window drawn differently: a few rectangles rather than their union, so two
// small changes far apart (a figure at the top, another at the bottom) repaint two small
// areas, not everything between them. Overlapping rectangles join, and so do those whose union
// covers little more than the two (`joinSlack`, in square points): each area drawn on its own
// costs a pass over the views there, which a few more pixels cost less than. Past a handful,
// the two whose union adds least are joined.
#include "Platform/ViewKit/Geometry.h"

#include <optional>
#include <vector>

namespace vorbel {

class DamageRegion {
 public:
  static constexpr std::size_t kMaxRects = 16;

  DamageRegion() = default;
  explicit DamageRegion(double joinSlack) : joinSlack_(joinSlack) {}

  void add(const Rect& r);
  bool empty() const { return rects_.empty(); }
  const std::vector<Rect>& rects() const { return rects_; }
  // The smallest rectangle around every area; absent when nothing is damaged.
  std::optional<Rect> bounds() const;

 private:
  void joinCheapestPair();

  std::vector<Rect> rects_;
  double joinSlack_ = 0;
};

}  // namespace vorbel
