#include "Platform/ViewKit/DamageRegion.h"

#include <cstddef>
#include <limits>

namespace vorbel {

namespace {

double area(const Rect& r) { return r.width() * r.height(); }

// std::fmin and std::fmax (a NaN gives way to the other), inline: every area added is held
// against each one kept, and the library calls cost more than the sums around them.
double lesser(double a, double b) { return b < a || a != a ? b : a; }
double greater(double a, double b) { return b > a || a != a ? b : a; }

// What drawing the two as one costs beyond drawing each: the area their union adds.
double joiningCost(const Rect& a, const Rect& b) {
  const double width = greater(a.maxX(), b.maxX()) - lesser(a.minX(), b.minX());
  const double height = greater(a.maxY(), b.maxY()) - lesser(a.minY(), b.minY());
  return width * height - area(a) - area(b);
}

// Whether the two are drawn as one: they overlap, or their union adds at most `slack`.
inline bool worthJoining(const Rect& a, const Rect& b, double slack) {
  return a.intersects(b) || joiningCost(a, b) <= slack;
}

}  // namespace

void DamageRegion::add(const Rect& r) {
  if (!(r.width() > 0 && r.height() > 0)) return;
  if (rects_.capacity() == 0) rects_.reserve(kMaxRects + 1);  // room for a full set and one more, once
  Rect merged = r;
  // Take in every rectangle worth joining, looking again from the start after each growth.
  for (auto it = rects_.begin(); it != rects_.end();) {
    if (worthJoining(*it, merged, joinSlack_)) {
      merged = merged.unionWith(*it);
      rects_.erase(it);
      it = rects_.begin();
    } else {
      ++it;
    }
  }
  rects_.push_back(merged);
  if (rects_.size() > kMaxRects) joinCheapestPair();
}

void DamageRegion::joinCheapestPair() {
  std::size_t first = 0, second = 1;
  double least = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < rects_.size(); ++i) {
    for (std::size_t j = i + 1; j < rects_.size(); ++j) {
      if (const double cost = joiningCost(rects_[i], rects_[j]); cost < least) {
        least = cost;
        first = i;
        second = j;
      }
    }
  }
  const Rect joined = rects_[first].unionWith(rects_[second]);
  rects_.erase(rects_.begin() + std::ptrdiff_t(second));
  rects_.erase(rects_.begin() + std::ptrdiff_t(first));
  add(joined);  // the larger one may overlap others now
}

std::optional<Rect> DamageRegion::bounds() const {
  std::optional<Rect> out;
  for (const Rect& r : rects_) out = out ? out->unionWith(r) : r;
  return out;
}

}  // namespace vorbel
