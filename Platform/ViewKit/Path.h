#pragma once
// A two-dimensional path in points, built with moves, lines and curves; and how it is stroked.
#include "Platform/ViewKit/Geometry.h"

#include <vector>

namespace vorbel {

enum class RoundedCornerStyle { circular, continuous };

// How far along each edge a corner of `radius` reaches; a rounded rectangle less than twice
// that across gets smaller corners.
double cornerReach(double radius, RoundedCornerStyle style = RoundedCornerStyle::continuous);

struct CornerRadii {
  double topLeading = 0;
  double bottomLeading = 0;
  double bottomTrailing = 0;
  double topTrailing = 0;
  bool operator==(const CornerRadii&) const = default;
};

class Path {
 public:
  enum class Verb { move, line, quad, cubic, close };
  struct Element {
    Verb verb;
    Point points[3];
    bool operator==(const Element& o) const;
  };

  Path() = default;
  explicit Path(const Rect& rect) { addRect(rect); }

  void moveTo(Point p);
  void addLine(Point p);
  void addQuadCurve(Point to, Point control);
  void addCurve(Point to, Point control1, Point control2);
  void closeSubpath();
  void addRect(const Rect& r);
  void addEllipse(const Rect& r);
  // Corners of the given radii; continuous corners ease into the edges like a squircle.
  void addRoundedRect(const Rect& r, CornerRadii radii, RoundedCornerStyle style = RoundedCornerStyle::continuous);
  void addRoundedRect(const Rect& r, double radius, RoundedCornerStyle style = RoundedCornerStyle::continuous) {
    addRoundedRect(r, CornerRadii{radius, radius, radius, radius}, style);
  }
  // An arc around `center` from `start` to `end` (angles clockwise from the x axis, y down).
  void addArc(Point center, double radius, Angle start, Angle end, bool clockwise = true);
  void addLines(const std::vector<Point>& points);
  void addPath(const Path& other);

  Path offsetBy(double dx, double dy) const;
  // The same outline traced the other way round, subpath by subpath: under the non-zero rule it
  // takes away from a shape traced as the path is what it adds to it.
  Path reversed() const;
  bool isEmpty() const { return elements_.empty(); }
  const std::vector<Element>& elements() const { return elements_; }
  Point currentPoint() const { return current_; }
  // The smallest rectangle holding every point, control points included.
  Rect boundingRect() const;
  // The segments that come inside `area` (a curve when the box of its points, control points
  // included, meets it; a straight one when it runs through it), in runs that each start a
  // subpath; a subpath kept whole stays as it was, closed if it was. Stroked, they draw inside
  // `area` shrunk by the line's reach what the whole path draws there.
  Path segmentsWithin(const Rect& area) const;

  bool operator==(const Path&) const = default;

 private:
  std::vector<Element> elements_;
  Point current_;
  Point subpathStart_;
};

enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };
enum class FillRule { nonZero, evenOdd };

struct StrokeStyle {
  double lineWidth = 1;
  LineCap lineCap = LineCap::butt;
  LineJoin lineJoin = LineJoin::miter;
  double miterLimit = 10;
  std::vector<double> dash;
  double dashPhase = 0;
  bool operator==(const StrokeStyle&) const = default;
};

}  // namespace vorbel
