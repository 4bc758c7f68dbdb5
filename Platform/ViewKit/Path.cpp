#include "Platform/ViewKit/Path.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vorbel {

bool Path::Element::operator==(const Element& o) const {
  return verb == o.verb && std::equal(points, points + 3, o.points);
}

void Path::moveTo(Point p) {
  elements_.push_back({Verb::move, {p, {}, {}}});
  current_ = subpathStart_ = p;
}
void Path::addLine(Point p) {
  if (elements_.empty()) moveTo(current_);
  elements_.push_back({Verb::line, {p, {}, {}}});
  current_ = p;
}
void Path::addQuadCurve(Point to, Point control) {
  if (elements_.empty()) moveTo(current_);
  elements_.push_back({Verb::quad, {control, to, {}}});
  current_ = to;
}
void Path::addCurve(Point to, Point c1, Point c2) {
  if (elements_.empty()) moveTo(current_);
  elements_.push_back({Verb::cubic, {c1, c2, to}});
  current_ = to;
}
void Path::closeSubpath() {
  if (elements_.empty() || elements_.back().verb == Verb::close) return;
  elements_.push_back({Verb::close, {}});
  current_ = subpathStart_;
}

void Path::addRect(const Rect& r) {
  moveTo(r.origin);
  addLine({r.maxX(), r.minY()});
  addLine({r.maxX(), r.maxY()});
  addLine({r.minX(), r.maxY()});
  closeSubpath();
}

void Path::addEllipse(const Rect& r) {
  const double k = 0.5522847498307936;  // cubic approximation of a quarter circle
  double cx = r.midX(), cy = r.midY(), rx = r.width() / 2, ry = r.height() / 2;
  moveTo({cx + rx, cy});
  addCurve({cx, cy + ry}, {cx + rx, cy + k * ry}, {cx + k * rx, cy + ry});
  addCurve({cx - rx, cy}, {cx - k * rx, cy + ry}, {cx - rx, cy + k * ry});
  addCurve({cx, cy - ry}, {cx - rx, cy - k * ry}, {cx - k * rx, cy - ry});
  addCurve({cx + rx, cy}, {cx + k * rx, cy - ry}, {cx + rx, cy - k * ry});
  closeSubpath();
}

namespace {

// One corner drawn from the end of the edge before it to the start of the edge after it.
// `corner` is the rectangle's corner point; `u` points back along the incoming edge and `v`
// along the outgoing one (unit vectors). Coordinates are in multiples of the radius.
struct CornerFrame {
  Point corner;
  Point u;
  Point v;
  Point at(double a, double b, double r) const {
    return {corner.x + (u.x * a + v.x * b) * r, corner.y + (u.y * a + v.y * b) * r};
  }
};

// A continuous corner: the curvature grows smoothly from the edge, as on the platform's
// "continuous" rounded rectangles. The edge is left 1.52866 radii before the corner.
constexpr double kContinuousReach = 1.52866483;

void continuousCorner(Path& p, const CornerFrame& f, double r) {
  p.addLine(f.at(kContinuousReach, 0, r));
  p.addCurve(f.at(0.66993427, 0.06549600, r), f.at(1.08849323, 0, r), f.at(0.86840689, 0, r));
  p.addLine(f.at(0.63149399, 0.07491100, r));
  p.addCurve(f.at(0.07491100, 0.63149399, r), f.at(0.37282401, 0.16905001, r), f.at(0.16905001, 0.37282401, r));
  p.addLine(f.at(0.06549600, 0.66993427, r));
  p.addCurve(f.at(0, kContinuousReach, r), f.at(0, 0.86840689, r), f.at(0, 1.08849323, r));
}

void circularCorner(Path& p, const CornerFrame& f, double r) {
  const double k = 0.5522847498307936;
  p.addLine(f.at(1, 0, r));
  p.addCurve(f.at(0, 1, r), f.at(1 - k, 0, r), f.at(0, 1 - k, r));
}

}  // namespace

double cornerReach(double radius, RoundedCornerStyle style) {
  return radius * (style == RoundedCornerStyle::continuous ? kContinuousReach : 1.0);
}

void Path::addRoundedRect(const Rect& r, CornerRadii radii, RoundedCornerStyle style) {
  double limit = std::max(0.0, std::min(r.width(), r.height()) / 2);
  double reach = cornerReach(1, style);
  auto clampRadius = [&](double rad) { return std::clamp(rad, 0.0, limit / reach); };
  double tl = clampRadius(radii.topLeading), tr = clampRadius(radii.topTrailing);
  double br = clampRadius(radii.bottomTrailing), bl = clampRadius(radii.bottomLeading);
  auto corner = style == RoundedCornerStyle::continuous ? continuousCorner : circularCorner;
  moveTo({r.minX() + tl * reach, r.minY()});
  corner(*this, {{r.maxX(), r.minY()}, {-1, 0}, {0, 1}}, tr);
  corner(*this, {{r.maxX(), r.maxY()}, {0, -1}, {-1, 0}}, br);
  corner(*this, {{r.minX(), r.maxY()}, {1, 0}, {0, -1}}, bl);
  corner(*this, {{r.minX(), r.minY()}, {0, 1}, {1, 0}}, tl);
  closeSubpath();
}

void Path::addArc(Point center, double radius, Angle start, Angle end, bool clockwise) {
  double a0 = start.radians, a1 = end.radians;
  if (clockwise) {
    while (a1 < a0) a1 += 2 * M_PI;
  } else {
    while (a1 > a0) a1 -= 2 * M_PI;
  }
  double sweep = a1 - a0;
  int segments = std::max(1, int(std::ceil(std::fabs(sweep) / (M_PI / 2) - 1e-9)));
  double step = sweep / segments;
  Point first{center.x + radius * std::cos(a0), center.y + radius * std::sin(a0)};
  if (elements_.empty())
    moveTo(first);
  else
    addLine(first);
  double k = 4.0 / 3.0 * std::tan(step / 4);
  for (int i = 0; i < segments; ++i) {
    double s = a0 + step * i, e = s + step;
    Point p0{center.x + radius * std::cos(s), center.y + radius * std::sin(s)};
    Point p3{center.x + radius * std::cos(e), center.y + radius * std::sin(e)};
    Point c1{p0.x - k * radius * std::sin(s), p0.y + k * radius * std::cos(s)};
    Point c2{p3.x + k * radius * std::sin(e), p3.y - k * radius * std::cos(e)};
    addCurve(p3, c1, c2);
  }
}

void Path::addLines(const std::vector<Point>& points) {
  for (size_t i = 0; i < points.size(); ++i) {
    if (i == 0)
      moveTo(points[i]);
    else
      addLine(points[i]);
  }
}

void Path::addPath(const Path& other) {
  elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
  current_ = other.current_;
  subpathStart_ = other.subpathStart_;
}

Path Path::offsetBy(double dx, double dy) const {
  Path p = *this;
  for (auto& e : p.elements_)
    for (auto& pt : e.points) pt = {pt.x + dx, pt.y + dy};
  p.current_ = {current_.x + dx, current_.y + dy};
  p.subpathStart_ = {subpathStart_.x + dx, subpathStart_.y + dy};
  return p;
}

namespace {

// One segment of a subpath, the point it starts from, and whether it comes inside the area.
struct Segment {
  Point from;
  Path::Element element;
  bool kept;
};

Point endOf(const Path::Element& e) {
  return e.points[e.verb == Path::Verb::quad ? 1 : e.verb == Path::Verb::cubic ? 2 : 0];
}

void addSegment(Path& path, const Path::Element& e) {
  switch (e.verb) {
    case Path::Verb::line: path.addLine(e.points[0]); break;
    case Path::Verb::quad: path.addQuadCurve(e.points[1], e.points[0]); break;
    case Path::Verb::cubic: path.addCurve(e.points[2], e.points[0], e.points[1]); break;
    case Path::Verb::move:
    case Path::Verb::close: break;
  }
}

// The runs of kept segments, each its own subpath. A subpath that comes back to its start
// (closed, or ending there, which Qt strokes as closed) and is cut somewhere is walked from
// just after a cut, so that the run through its starting point keeps the join there.
void addKeptRuns(Path& out, std::vector<Segment>& segments, bool closed) {
  if (segments.empty()) return;
  const bool whole = std::all_of(segments.begin(), segments.end(), [](const Segment& s) { return s.kept; });
  if (whole) {
    out.moveTo(segments.front().from);
    for (std::size_t i = 0; i + (closed ? 1 : 0) < segments.size(); ++i) addSegment(out, segments[i].element);
    if (closed) out.closeSubpath();
    return;
  }
  if (closed || endOf(segments.back().element) == segments.front().from) {
    auto cut = std::find_if(segments.rbegin(), segments.rend(), [](const Segment& s) { return !s.kept; });
    std::rotate(segments.begin(), cut.base(), segments.end());
  }
  bool running = false;
  for (const Segment& s : segments) {
    if (s.kept && !running) out.moveTo(s.from);
    if (s.kept) addSegment(out, s.element);
    running = s.kept;
  }
}

// Whether the straight segment from `a` to `b` meets `area` (edges included): a stripe of a
// hatch crosses a band's box from corner to corner while passing well beside the band.
bool lineMeets(Point a, Point b, const Rect& area) {
  double enter = 0, leave = 1;
  // Each side of the area as how far along the segment it is crossed, and from which side.
  const auto side = [&](double towards, double room) {
    if (towards == 0) return room >= 0;
    const double t = room / towards;
    if (towards < 0) enter = std::max(enter, t);
    else leave = std::min(leave, t);
    return enter <= leave;
  };
  const double dx = b.x - a.x, dy = b.y - a.y;
  return side(-dx, a.x - area.minX()) && side(dx, area.maxX() - a.x) && side(-dy, a.y - area.minY()) &&
         side(dy, area.maxY() - a.y);
}

}  // namespace

Path Path::segmentsWithin(const Rect& area) const {
  auto inside = [&](Point from, const Element& e) {
    if (e.verb == Verb::line) return lineMeets(from, e.points[0], area);
    const int count = e.verb == Verb::quad ? 2 : e.verb == Verb::cubic ? 3 : 1;
    double x0 = from.x, y0 = from.y, x1 = from.x, y1 = from.y;
    for (int i = 0; i < count; ++i) {
      x0 = std::min(x0, e.points[i].x), y0 = std::min(y0, e.points[i].y);
      x1 = std::max(x1, e.points[i].x), y1 = std::max(y1, e.points[i].y);
    }
    return x1 >= area.minX() && x0 <= area.maxX() && y1 >= area.minY() && y0 <= area.maxY();
  };
  Path out;
  std::vector<Segment> subpath;
  Point from, start;
  for (const Element& e : elements_) {
    if (e.verb == Verb::move) {
      addKeptRuns(out, subpath, false);
      subpath.clear();
      from = start = e.points[0];
    } else if (e.verb == Verb::close) {
      const Element closing{Verb::line, {start, {}, {}}};
      subpath.push_back({from, closing, inside(from, closing)});
      addKeptRuns(out, subpath, true);
      subpath.clear();
      from = start;
    } else {
      subpath.push_back({from, e, inside(from, e)});
      from = endOf(e);
    }
  }
  addKeptRuns(out, subpath, false);
  return out;
}

Path Path::reversed() const {
  Path out;
  // Each subpath from its last point back to its first, then closed if it was; a subpath that
  // follows a close without a move starts where the closed one did.
  std::vector<Element> run;  // its segments, the point each starts from in `from`
  std::vector<Point> from;
  Point start, current;
  const auto flush = [&](bool closed) {
    if (!run.empty() || closed) {
      out.moveTo(current);
      for (std::size_t k = run.size(); k-- > 0;) {
        const Element& e = run[k];
        if (e.verb == Verb::line) out.addLine(from[k]);
        if (e.verb == Verb::quad) out.addQuadCurve(from[k], e.points[0]);
        if (e.verb == Verb::cubic) out.addCurve(from[k], e.points[1], e.points[0]);
      }
      if (closed) out.closeSubpath();
    }
    run.clear();
    from.clear();
  };
  for (const Element& e : elements_) {
    switch (e.verb) {
      case Verb::move:
        flush(false);
        start = current = e.points[0];
        break;
      case Verb::close:
        flush(true);
        current = start;
        break;
      default:
        run.push_back(e);
        from.push_back(current);
        current = e.points[e.verb == Verb::line ? 0 : e.verb == Verb::quad ? 1 : 2];
    }
  }
  flush(false);
  return out;
}

Rect Path::boundingRect() const {
  bool any = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  auto add = [&](Point p) {
    if (!any) {
      x0 = x1 = p.x;
      y0 = y1 = p.y;
      any = true;
    }
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  };
  for (const auto& e : elements_) {
    int n = e.verb == Verb::close ? 0 : e.verb == Verb::quad ? 2 : e.verb == Verb::cubic ? 3 : 1;
    for (int i = 0; i < n; ++i) add(e.points[i]);
  }
  return {{x0, y0}, {x1 - x0, y1 - y0}};
}

}  // namespace vorbel
