#pragma once
// A path's elements built as QPainterPath builds them, without its shared, detached and
// reallocated data: the end of a bar, built at every frame to look up the mask of its outline,
// cost a third of its drawing through QPainterPath, which is needed only where the outline is
// painted. The members QPainterPath has keep its rules: a line to the point the path
// stands at and a curve of one point add nothing, a move after a move replaces it, and closing a
// subpath whose end lies a hair from its start puts the end on the start.
#include <QPainterPath>
#include <QPointF>

#include <vector>

namespace vorbel {

class PathElements {
 public:
  // As QPainterPath::clear leaves a path: a move to the origin, which the next move takes; a new
  // path holds none till its first step.
  void clear();
  void moveTo(const QPointF& p);
  void lineTo(const QPointF& p);
  void cubicTo(const QPointF& c1, const QPointF& c2, const QPointF& end);
  void closeSubpath();
  void setElementPositionAt(int i, double x, double y);

  // Odd-even, as a new QPainterPath's.
  Qt::FillRule fillRule() const { return fillRule_; }
  void setFillRule(Qt::FillRule rule) { fillRule_ = rule; }
  int elementCount() const { return int(elements_.size()); }
  const QPainterPath::Element& elementAt(int i) const { return elements_[std::size_t(i)]; }

 private:
  // A step on a new path starts it at the origin.
  void startIfNew();
  // A line or curve after a closed subpath starts a new one where the last ended.
  void moveIfClosed();

  std::vector<QPainterPath::Element> elements_;
  std::size_t start_ = 0;  // the current subpath's move
  bool closed_ = false;
  Qt::FillRule fillRule_ = Qt::OddEvenFill;
};

}  // namespace vorbel
