#pragma once
// The areas of a window drawn differently: a few rectangles rather than their union, so two
// small changes far apart (a figure at the top, another at the bottom) repaint two small
// areas, not everything between them. Overlapping rectangles merge; past a handful the one
// that grows least takes the next.
#include "Platform/ViewKit/Geometry.h"

#include <optional>
#include <vector>

namespace vorbel {

class DamageRegion {
 public:
  static constexpr std::size_t kMaxRects = 16;

  void add(const Rect& r);
  bool empty() const { return rects_.empty(); }
  const std::vector<Rect>& rects() const { return rects_; }
  // The smallest rectangle around every area; absent when nothing is damaged.
  std::optional<Rect> bounds() const;

 private:
  std::vector<Rect> rects_;
};

}  // namespace vorbel
