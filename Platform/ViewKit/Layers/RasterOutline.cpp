#include "Platform/ViewKit/Layers/RasterOutline.h"

#include "Platform/ViewKit/Layers/PathElements.h"
#include "Platform/ViewKit/Layers/QuickHash.h"

#include <QPainterPath>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <vector>

namespace vorbel {
namespace {

struct BezierPiece {
  QPointF p1, p2, p3, p4;
};

// The halves of `b` at its middle, with the very sums Qt's QBezier::split makes.
void halvePiece(const BezierPiece& b, BezierPiece& first, BezierPiece& second) {
  const auto half = [](double from, double c2, double c3, double to, double* f, double* s) {
    const double c = (c2 + c3) * .5;
    f[0] = from;
    f[1] = (from + c2) * .5;
    s[2] = (c3 + to) * .5;
    s[3] = to;
    f[2] = (f[1] + c) * .5;
    s[1] = (s[2] + c) * .5;
    f[3] = s[0] = (f[2] + s[1]) * .5;
  };
  double fx[4], fy[4], sx[4], sy[4];
  half(b.p1.x(), b.p2.x(), b.p3.x(), b.p4.x(), fx, sx);
  half(b.p1.y(), b.p2.y(), b.p3.y(), b.p4.y(), fy, sy);
  first = {{fx[0], fy[0]}, {fx[1], fy[1]}, {fx[2], fy[2]}, {fx[3], fy[3]}};
  second = {{sx[0], sy[0]}, {sx[1], sy[1]}, {sx[2], sy[2]}, {sx[3], sy[3]}};
}

// Whether `b` lies close enough to its chord to be drawn as it, by Qt's measure.
bool pieceFlatEnough(const BezierPiece& b, double threshold) {
  const double dx = b.p4.x() - b.p1.x(), dy = b.p4.y() - b.p1.y();
  double length = std::abs(dx) + std::abs(dy), off = 0;
  if (length > 1.) {
    off = std::abs(dx * (b.p1.y() - b.p2.y()) - dy * (b.p1.x() - b.p2.x())) +
          std::abs(dx * (b.p1.y() - b.p3.y()) - dy * (b.p1.x() - b.p3.x()));
  } else {
    off = std::abs(b.p1.x() - b.p2.x()) + std::abs(b.p1.y() - b.p2.y()) + std::abs(b.p1.x() - b.p3.x()) +
          std::abs(b.p1.y() - b.p3.y());
    length = 1.;
  }
  return off < threshold * length;
}

// Adds the end points of the chords Qt draws `curve` as, depth first, at most 9 halvings deep.
template <class Add>
void addChordsOf(const BezierPiece& curve, double threshold, const Add& add) {
  BezierPiece stack[10];
  int depth[10];
  stack[0] = curve;
  depth[0] = 9;
  for (int top = 0; top >= 0;) {
    BezierPiece& b = stack[top];
    if (depth[top] == 0 || pieceFlatEnough(b, threshold)) {
      add(b.p4);
      --top;
    } else {
      const BezierPiece whole = b;
      halvePiece(whole, stack[top + 1], stack[top]);  // the first half on top, drawn first
      depth[top + 1] = --depth[top];
      ++top;
    }
  }
}

// Curves flattened lately, with the ends of their chords: a level's mark on its way, or the top of
// a bar, keeps its curves where they are in its layer's own space while the layer moves, and was
// flattened anew at every frame only to be moved and rounded there. The chords are worked out
// from the curve's points and the measure alone, so a curve met again with the very same numbers
// has the very same chords.
class FlattenedCurves {
 public:
  // Adds the chord ends of `curve` flattened by `threshold`, kept or worked out now.
  template <class Add>
  void addChords(const BezierPiece& curve, double threshold, const Add& add) {
    if (kept_.empty()) kept_.resize(kSlots);
    const std::array<double, 9> key{curve.p1.x(), curve.p1.y(), curve.p2.x(), curve.p2.y(), curve.p3.x(),
                                    curve.p3.y(), curve.p4.x(), curve.p4.y(), threshold};
    Kept& slot = kept_[quickHash(key[0], key[1], key[2], key[3], key[4], key[5], key[6], key[7], key[8]) % kSlots];
    if (slot.count >= 0 && slot.key == key) {
      for (int i = 0; i < slot.count; ++i) add(slot.ends[std::size_t(i)]);
      return;
    }
    slot.key = key;
    slot.count = 0;
    addChordsOf(curve, threshold, [&](QPointF end) {
      if (slot.count >= 0 && slot.count < int(kMostChords)) slot.ends[std::size_t(slot.count++)] = end;
      else slot.count = -1;  // too many to keep
      add(end);
    });
  }

 private:
  static constexpr std::size_t kSlots = 256, kMostChords = 16;
  struct Kept {
    std::array<double, 9> key{};  // the curve's points, then the measure
    int count = -1;               // of the ends kept; none kept when negative
    std::array<QPointF, kMostChords> ends;
  };
  std::vector<Kept> kept_;  // made when first used: not every thread flattens curves
};

FlattenedCurves& flattenedCurves() {
  thread_local FlattenedCurves curves;
  return curves;
}

template <class Path>
bool outlineOf(const Path& path, const QTransform& t, QPoint origin, std::vector<QPoint>& points) {
  if (t.type() > QTransform::TxScale) return false;
  FlattenedCurves& curves = flattenedCurves();
  points.clear();
  // Qt's measure of how far a curve may stray, in the painter's coordinates.
  const double scale = t.type() == QTransform::TxScale ? std::max(std::abs(t.m11()), std::abs(t.m22())) : 1;
  const double threshold = scale == 0 ? 0.25 : 0.25 / scale;
  const double m11 = t.m11(), m22 = t.m22(), dx = t.dx(), dy = t.dy();
  const auto fixed = [](double v, int whole) { return qRound(v * 64) - 64 * whole; };  // as Qt's 26.6 points
  const auto add = [&](QPointF p) {
    points.emplace_back(fixed(m11 * p.x() + dx, origin.x()), fixed(m22 * p.y() + dy, origin.y()));
  };
  QPointF last;
  for (int i = 0, count = path.elementCount(); i < count; ++i) {
    const QPainterPath::Element& e = path.elementAt(i);
    if (e.isCurveTo() && i + 2 < count) {
      const QPainterPath::Element &c2 = path.elementAt(i + 1), &end = path.elementAt(i + 2);
      curves.addChords({last, e, c2, end}, threshold, add);
      last = end;
      i += 2;
      continue;
    }
    if (e.isMoveTo()) points.emplace_back(INT_MIN, INT_MIN);
    last = e;
    add(last);
  }
  return true;
}

}  // namespace

bool rasterOutline(const QPainterPath& path, const QTransform& t, QPoint origin, std::vector<QPoint>& points) {
  return outlineOf(path, t, origin, points);
}

bool rasterOutline(const PathElements& path, const QTransform& t, QPoint origin, std::vector<QPoint>& points) {
  return outlineOf(path, t, origin, points);
}

}  // namespace vorbel
