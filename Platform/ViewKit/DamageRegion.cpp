#include "Platform/ViewKit/DamageRegion.h"

#include <limits>

namespace vorbel {

namespace {
double area(const Rect& r) { return r.width() * r.height(); }
}  // namespace

void DamageRegion::add(const Rect& r) {
  if (!(r.width() > 0 && r.height() > 0)) return;
  Rect merged = r;
  // Take in every rectangle it overlaps, again after each growth.
  for (bool grew = true; grew;) {
    grew = false;
    for (auto it = rects_.begin(); it != rects_.end(); ++it)
      if (it->intersects(merged)) {
        merged = merged.unionWith(*it);
        rects_.erase(it);
        grew = true;
        break;
      }
  }
  if (rects_.size() == kMaxRects) {
    auto cheapest = rects_.begin();
    double least = std::numeric_limits<double>::infinity();
    for (auto it = rects_.begin(); it != rects_.end(); ++it)
      if (double growth = area(it->unionWith(merged)) - area(*it); growth < least) {
        least = growth;
        cheapest = it;
      }
    merged = merged.unionWith(*cheapest);
    rects_.erase(cheapest);
    add(merged);  // the larger one may overlap others now
    return;
  }
  rects_.push_back(merged);
}

std::optional<Rect> DamageRegion::bounds() const {
  std::optional<Rect> out;
  for (const Rect& r : rects_) out = out ? out->unionWith(r) : r;
  return out;
}

}  // namespace vorbel
