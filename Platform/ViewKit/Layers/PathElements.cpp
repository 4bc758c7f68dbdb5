/*
 * Builds a list of path elements step by step, dropping or merging steps that would add nothing.
 * Closing a subpath only sets a flag, and the move that begins the next one is added when a line
 * or curve needs it. The index of the current subpath's move is kept so that closing can return to
 * it.
 */
#include "Platform/ViewKit/Layers/PathElements.h"

#include <QtGlobal>

namespace vorbel {

void PathElements::clear() {
  // A path that never had a step stays without elements; one that had any is left with a single
  // move.
  if (elements_.empty()) return;
  elements_.clear();
  elements_.push_back({0, 0, QPainterPath::MoveToElement});
  start_ = 0;
  closed_ = false;
}

void PathElements::startIfNew() {
  if (elements_.empty()) elements_.push_back({0, 0, QPainterPath::MoveToElement});
}

void PathElements::moveTo(const QPointF& p) {
  startIfNew();
  closed_ = false;
  if (elements_.back().isMoveTo()) {
    elements_.back().x = p.x();
    elements_.back().y = p.y();
  } else {
    elements_.push_back({p.x(), p.y(), QPainterPath::MoveToElement});
  }
  start_ = elements_.size() - 1;
}

void PathElements::moveIfClosed() {
  if (!closed_) return;
  QPainterPath::Element from = elements_.back();
  from.type = QPainterPath::MoveToElement;
  elements_.push_back(from);
  closed_ = false;
}

void PathElements::lineTo(const QPointF& p) {
  // Both calls come before the comparison, so even a line dropped as too short leaves the move
  // that reopens a closed subpath.
  startIfNew();
  moveIfClosed();
  if (p == QPointF(elements_.back())) return;  // Qt's fuzzy comparison, as its lineTo makes
  elements_.push_back({p.x(), p.y(), QPainterPath::LineToElement});
}

void PathElements::cubicTo(const QPointF& c1, const QPointF& c2, const QPointF& end) {
  startIfNew();
  // Tested before reopening: a curve of one point leaves a closed subpath closed.
  if (QPointF(elements_.back()) == c1 && c1 == c2 && c2 == end) return;
  moveIfClosed();
  elements_.push_back({c1.x(), c1.y(), QPainterPath::CurveToElement});
  elements_.push_back({c2.x(), c2.y(), QPainterPath::CurveToDataElement});
  elements_.push_back({end.x(), end.y(), QPainterPath::CurveToDataElement});
}

void PathElements::closeSubpath() {
  if (elements_.size() <= 1) return;  // empty, as QPainterPath counts: a lone move at most
  closed_ = true;
  // Copied, not referenced, as the push_back below may reallocate the elements.
  const QPainterPath::Element first = elements_[start_];
  QPainterPath::Element& last = elements_.back();
  if (first.x == last.x && first.y == last.y) return;
  if (qFuzzyCompare(first.x, last.x) && qFuzzyCompare(first.y, last.y)) {
    last.x = first.x;
    last.y = first.y;
  } else {
    elements_.push_back({first.x, first.y, QPainterPath::LineToElement});
  }
}

void PathElements::setElementPositionAt(int i, double x, double y) {
  elements_[std::size_t(i)].x = x;
  elements_[std::size_t(i)].y = y;
}

}  // namespace vorbel
