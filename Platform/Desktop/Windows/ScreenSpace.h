#pragma once
// Screen coordinates as the app's window maths uses them: origin at the bottom-left corner of
// the primary screen, y growing upwards. Qt's are y-down from the virtual desktop's top-left.
// The flip is its own inverse: the same call converts either way.
#include "Platform/ViewKit/Geometry.h"

namespace vorbel {

class ScreenSpace {
 public:
  // `primaryBottom`: the y-down coordinate of the primary screen's bottom edge (its top plus its
  // height), which is y = 0 in the y-up space.
  explicit ScreenSpace(double primaryBottom) : base_(primaryBottom) {}

  Rect flip(const Rect& rect) const {
    return {{rect.origin.x, base_ - (rect.origin.y + rect.size.height)}, rect.size};
  }
  Point flip(const Point& point) const { return {point.x, base_ - point.y}; }

 private:
  double base_;
};

}  // namespace vorbel
