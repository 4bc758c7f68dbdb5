#include "Platform/ViewKit/ScrollView.h"

#include "Platform/ViewKit/Animation/Transaction.h"
#include "Platform/ViewKit/Internal/Drawing.h"
#include "Platform/ViewKit/Internal/Interactive.h"
#include "Platform/ViewKit/Internal/ViewMotion.h"
#include "Platform/ViewKit/Layers/LayerHost.h"

#include "Platform/ViewKit/Internal/RowHeights.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>

namespace vorbel {

struct ScrollViewProxy::Target {
  std::weak_ptr<Node*> reader;
};

struct ScrollPosition::RowHeightsByKey {
  struct Hash {
    std::size_t operator()(const ChildKey& k) const { return k.id.hash() * 31 + std::hash<std::uint64_t>{}(k.slot); }
  };
  std::unordered_map<ChildKey, double, Hash> rows;
};

namespace {

constexpr double kDefaultSpacing = 8;
constexpr double kEstimatedRow = 20;

struct ScrollRequest {
  ViewId id;
  std::optional<UnitPoint> anchor;
  std::optional<Animation> animation;
  bool holds = false;  // aimed at again at every placement, until the scroll is taken over
};

struct ScrollState {
  double offset = 0;         // where the scroll ends up
  double placedOffset = -1;  // where the content was placed last (shown)
  Size placedSize;            // the view's size then
  double contentLength = 0;
  std::optional<Rect> indicator;  // where the indicator was last placed
  std::optional<ScrollRequest> pending;
  std::optional<ScrollRequest> aiming;  // an animated or held scroll's target, aimed at again as rows are measured
  std::unique_ptr<ViewMotion> motion;  // an animated scroll: the way from where it was shown
};

class LazyStackNode;
Node* findById(Node& n, const ViewId& id);
std::optional<Rect> locateInLazyStacks(Node& n, const ViewId& id);

// Marks the lazy stacks inside `content` (and the views between) for placement: they depend
// on the visible part, which moved.
void markViewportDependents(Node& content);

class ScrollNode final : public Modifier<ScrollNode>, public Scroller {
 public:
  ScrollNode(View content, ScrollViewOptions o) : Modifier(std::move(content)), options_(std::move(o)) {}
  bool equals(const ViewNode& o) const override {
    const auto& s = static_cast<const ScrollNode&>(o);
    return options_.axis == s.options_.axis && options_.showsIndicators == s.options_.showsIndicators &&
           options_.position == s.options_.position && contentEquals(s);
  }
  Size sizeThatFits(Node& node, ProposedSize p) const override {
    if (node.children.empty()) return p.replacingUnspecified({0, 0});
    Size c = node.children[0]->measure(contentProposal(p));
    auto pick = [](std::optional<double> offered, double content) {
      return offered && std::isfinite(*offered) ? *offered : content;
    };
    return {pick(p.width, c.width), pick(p.height, c.height)};
  }
  // Places the content at the offset. Rows measured while placing can change the content's
  // length and move what is in view (a lazy stack then scrolls along), and a requested target
  // is aimed at again once it is measured; so it places again until nothing moves.
  void placeChildren(Node& node, ProposedSize) const override {
    if (node.children.empty()) return;
    ScrollState& s = state(node);
    Node& content = *node.children[0];
    ProposedSize cp = contentProposal(node.exactFrame.size);
    takePositionRequest(s);
    bool requested = s.pending.has_value();
    std::optional<ScrollRequest> aim = requested ? std::exchange(s.pending, std::nullopt) : s.aiming;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
      s.contentLength = content.measure(cp).along(options_.axis);
      if (aim) {
        auto target = targetRect(node, aim->id);
        // Without an anchor, the edge nearest to it lines up, measured or not. A target shown
        // whole where it was placed last is looked at again once placed: it may have moved.
        if (target && !aim->anchor) aim->anchor = edgeShowing(node, *target, s.offset);
        if (target && aim->anchor) {
          double next = clamp(node, offsetShowing(node, *target, *aim->anchor));
          if (std::exchange(requested, false))
            scrollTo(node, next, aim->animation);
          else
            s.offset = next;  // the same scroll, its end corrected by what was measured
        } else if (!target && !aim->holds) {
          aim.reset();  // a held target not made yet is looked for again next time
        }
      }
      s.offset = clamp(node, s.offset);
      double shown = shownOffset(s);
      if (shown != s.placedOffset || node.exactFrame.size != s.placedSize) markViewportDependents(content);
      s.placedOffset = shown;
      s.placedSize = node.exactFrame.size;
      double placedAt = s.offset;
      content.place(origin(node, shown), cp);
      bool settled = content.measure(cp).along(options_.axis) == s.contentLength && s.offset == placedAt;
      if (aim && settled) {
        auto target = targetRect(node, aim->id);
        auto anchor = target && !aim->anchor ? edgeShowing(node, *target, s.offset) : aim->anchor;
        settled = !target || !anchor || clamp(node, offsetShowing(node, *target, *anchor)) == s.offset;
      }
      if (settled) break;
    }
    // The indicator follows the offset and the content's length, which its content's own
    // redrawing does not cover.
    if (auto bar = indicator(node, s); bar != s.indicator) {
      if (s.indicator) node.damage(*s.indicator);
      if (bar) node.damage(*bar);
      s.indicator = bar;
    }
    s.aiming = (s.motion && s.motion->isMoving()) || (aim && aim->holds) ? aim : std::nullopt;
    if (options_.position) options_.position->placed(node.handle(), s.offset, clamp(node, infinity()));
    if (options_.onOffsetChange) options_.onOffsetChange(point(s.placedOffset));
  }
  // What is shown moved by `delta` along the content (rows above it were measured): the
  // offset follows, so the view keeps showing the same content.
  void scrollAlong(Node& node, double delta) const {
    if (options_.axis != Axis::vertical) return;
    state(node).offset += delta;
  }
  bool advanceAnimation(Node& node) const override {
    node.markNeedsPlacement();
    ScrollState& s = state(node);
    return s.motion && s.motion->isMoving();
  }
  bool clipsToFrame() const override { return true; }
  bool childrenHit(const Node& node, Point p) const override { return node.frame.contains(p); }
  bool scrollBy(Node& node, Point delta) const override {
    ScrollState& s = state(node);
    double from = shownOffset(s);  // a wheel takes over a running scroll where it is
    double next = clamp(node, from + (options_.axis == Axis::vertical ? delta.y : delta.x));
    if (next == from && next == s.offset) return false;
    if (s.motion) s.motion->stop();
    s.aiming.reset();
    s.offset = next;
    node.graph->setNeedsDisplay(node, true);
    return true;
  }
  Axis scrollAxis() const override { return options_.axis; }
  void letGo(Node& node) const override {
    ScrollState& s = state(node);
    if (s.pending) s.pending->holds = false;
    if (s.aiming && s.aiming->holds) s.aiming.reset();  // a running scroll still ends where it was going
  }
  // Shared with an owner outside the graph, if any.
  ScrollPosition* position() const { return options_.position.get(); }
  void request(Node& node, ScrollRequest r) const {
    state(node).pending = std::move(r);
    node.graph->setNeedsDisplay(node, true);
  }
  void draw(const Node& node, DrawContext& cx) const override {
    QPainter& p = *cx.painter;
    const Rect& f = node.frame;
    p.save();
    p.setClipRect(QRectF(f.minX(), f.minY(), f.width(), f.height()), Qt::IntersectClip);
    DrawContext inner = cx;
    inner.dirty = cx.dirty ? std::optional<Rect>(*cx.dirty) : std::optional<Rect>(f);  // rows out of view are skipped
    ViewNode::draw(node, inner);
    p.restore();
    const ScrollState* s = static_cast<const ScrollState*>(node.hooks.get());
    auto bar = s ? indicator(node, *s) : std::nullopt;
    // A window repaints a changed chart band by band: Qt fills the whole rounded knob however
    // little of it the band shows, so it is filled only for the bands it meets.
    if (!bar || (cx.dirty && !cx.dirty->intersects(bar->insetBy(-1, -1)))) return;
    Path knob;
    knob.addRoundedRect(*bar, 2.5, RoundedCornerStyle::circular);
    p.fillPath(toQPainterPath(knob), QBrush(toQColor(Color::label().withOpacity(0.4), node.env->colorScheme)));
  }

 private:
  // The indicator: a thin capsule along the trailing (or bottom) edge, when the content is
  // longer than the view.
  std::optional<Rect> indicator(const Node& node, const ScrollState& s) const {
    const Rect& f = node.frame;
    double visible = f.size.along(options_.axis);
    if (!options_.showsIndicators || s.contentLength <= visible + 0.5) return std::nullopt;
    double length = std::max(20.0, visible * visible / s.contentLength);
    double at = (visible - length) * std::clamp(s.placedOffset / (s.contentLength - visible), 0.0, 1.0);
    return options_.axis == Axis::vertical ? Rect{{f.maxX() - 7, f.minY() + at}, {5, length}}
                                           : Rect{{f.minX() + at, f.maxY() - 7}, {length, 5}};
  }
  ProposedSize contentProposal(ProposedSize p) const {
    return options_.axis == Axis::vertical ? ProposedSize{p.width, std::nullopt} : ProposedSize{std::nullopt, p.height};
  }
  Point point(double offset) const { return options_.axis == Axis::vertical ? Point{0, offset} : Point{offset, 0}; }
  Point origin(const Node& node, double offset) const {
    Point o = point(offset);
    return {node.exactFrame.minX() - o.x, node.exactFrame.minY() - o.y};
  }
  double clamp(const Node& node, double offset) const {
    const ScrollState* s = static_cast<const ScrollState*>(node.hooks.get());
    double room = std::max(0.0, (s ? s->contentLength : 0) - node.exactFrame.size.along(options_.axis));
    return std::clamp(offset, 0.0, room);
  }
  // The target's frame in the content's coordinates.
  std::optional<Rect> targetRect(Node& node, const ViewId& id) const {
    Node& content = *node.children[0];
    if (Node* n = findById(content, id)) return n->exactFrame.offsetBy(-content.exactFrame.minX(), -content.exactFrame.minY());
    if (auto r = locateInLazyStacks(content, id)) return r->offsetBy(-content.exactFrame.minX(), -content.exactFrame.minY());
    return std::nullopt;
  }
  // The offset that lines the target's `anchor` point up with the same point of the view.
  double offsetShowing(const Node& node, const Rect& target, UnitPoint anchor) const {
    bool v = options_.axis == Axis::vertical;
    double start = v ? target.minY() : target.minX(), length = v ? target.height() : target.width();
    double a = v ? anchor.y : anchor.x;
    return start + a * length - a * node.exactFrame.size.along(options_.axis);
  }
  // The edge to line up to show the target whole by the least scroll from `current`; absent
  // when it is shown whole already.
  std::optional<UnitPoint> edgeShowing(const Node& node, const Rect& target, double current) const {
    bool v = options_.axis == Axis::vertical;
    double start = v ? target.minY() : target.minX(), length = v ? target.height() : target.width();
    if (start < current) return UnitPoint::topLeading();
    if (start + length > current + node.exactFrame.size.along(options_.axis)) return UnitPoint{1, 1};
    return std::nullopt;
  }
  ScrollState& state(Node& node) const {
    if (!node.hooks) {
      auto s = std::make_shared<ScrollState>();
      if (options_.position) s->offset = options_.position->lastPlaced();  // made again: start where it was
      node.hooks = std::move(s);
    }
    return *static_cast<ScrollState*>(node.hooks.get());
  }
  // An owner's scroll replaces a running one and any scroll to a view.
  void takePositionRequest(ScrollState& s) const {
    if (!options_.position) return;
    std::optional<double> to = options_.position->takeRequest();
    if (!to) return;
    if (s.motion) s.motion->stop();
    s.pending.reset();
    s.aiming.reset();
    s.offset = *to;
  }
  static double infinity() { return std::numeric_limits<double>::infinity(); }
  double along(Point p) const { return options_.axis == Axis::vertical ? p.y : p.x; }
  // The offset shown now: where the scroll ends up, plus the way still to go.
  double shownOffset(const ScrollState& s) const { return s.offset + (s.motion ? along(s.motion->offset()) : 0); }
  // Scrolls to `next`, animated from the offset shown when there is an animation and an engine.
  void scrollTo(Node& node, double next, const std::optional<Animation>& animation) const {
    ScrollState& s = state(node);
    double from = shownOffset(s);
    if (!s.motion) s.motion = std::make_unique<ViewMotion>(node.env->get<LayerEngineKey>());
    if (animation && !node.env->reduceMotion && s.motion->canAnimate() && next != from) {
      s.motion->animateOffset(point(from - next), {0, 0}, *animation);
      node.graph->addAnimatingView(node);
    } else {
      s.motion->stop();
    }
    s.offset = next;
  }
  static constexpr int kMaxPasses = 6;
  ScrollViewOptions options_;
};

void scrollAlong(Node& scroller, double delta) {
  if (auto* scroll = dynamic_cast<const ScrollNode*>(scroller.view.get())) scroll->scrollAlong(scroller, delta);
}

using MeasuredRows = decltype(ScrollPosition::RowHeightsByKey::rows);

struct LazyState {
  RowHeights heights{kEstimatedRow};
  std::vector<KeyedView> rows;
  double width = 0;
  std::shared_ptr<ScrollPosition::RowHeightsByKey> kept;  // the enclosing scroll view's position's, if any
  bool seeded = false;           // took the kept heights on its first rows
};

// The scroll view a lazy stack is shown in, if any.
Node* enclosingScroller(Node& node) {
  for (Node* n = node.parent; n; n = n->parent)
    if (dynamic_cast<const Scroller*>(n->view.get())) return n;
  return nullptr;
}

// The heights kept by the position of the scroll view around `node`, if it has one.
std::shared_ptr<ScrollPosition::RowHeightsByKey> keptHeights(Node& node) {
  Node* scroller = enclosingScroller(node);
  auto* scroll = scroller ? dynamic_cast<const ScrollNode*>(scroller->view.get()) : nullptr;
  ScrollPosition* position = scroll ? scroll->position() : nullptr;
  return position ? position->rowHeights() : nullptr;
}

class LazyStackNode final : public ViewNode {
 public:
  LazyStackNode(HorizontalAlignment a, std::optional<double> spacing, ViewList children)
      : alignment_(a), spacing_(spacing.value_or(kDefaultSpacing)), children_(std::move(children)) {}
  bool equals(const ViewNode& o) const override {
    const auto& l = static_cast<const LazyStackNode&>(o);
    return alignment_ == l.alignment_ && spacing_ == l.spacing_ && children_ == l.children_;
  }
  ViewList childViews(Node& node) const override {
    LazyState& s = state(node);
    std::vector<KeyedView> rows = flatten(children_);
    if (!std::exchange(s.seeded, true) && (s.kept = keptHeights(node))) {
      s.heights.reset(rows.size());
      takeHeights(s, s.kept->rows, rows);
    } else if (!sameKeys(rows, s.rows)) {
      keepHeights(s, rows);
    }
    s.rows = std::move(rows);
    return {};  // rows are made when they come into view
  }
  bool makesChildrenWhenPlaced() const override { return true; }
  Size sizeThatFits(Node& node, ProposedSize p) const override {
    LazyState& s = state(node);
    double width = p.width && std::isfinite(*p.width) ? *p.width : s.width;
    return {width, s.rows.empty() ? 0 : s.heights.top(s.rows.size(), spacing_) - spacing_};
  }
  // Lays out the rows in view, measuring those seen for the first time. Measured heights replace
  // estimates, which moves the rows below and changes the estimate for the rows above; a row in
  // view is kept where it was shown, by scrolling along with it, and rows are taken again until
  // the measured ones fill the view.
  void placeChildren(Node& node, ProposedSize) const override {
    LazyState& s = state(node);
    Node* scroller = enclosingScroller(node);
    Rect visible = scroller ? scroller->exactFrame : node.exactFrame;
    double top = visible.minY() - node.exactFrame.minY(), bottom = visible.maxY() - node.exactFrame.minY();
    size_t anchor = keptRow(s, top, bottom);
    double anchorTop = s.heights.top(anchor, spacing_), shift = 0;
    ProposedSize rowProposal{node.exactFrame.width(), std::nullopt};
    std::vector<size_t> shown;
    bool learned = false;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
      shown = rowsBetween(s, top + shift, bottom + shift);
      resolveShown(node, s, shown);
      bool changed = false;
      for (size_t k = 0; k < shown.size(); ++k) {
        Size size = node.children[k]->measure(rowProposal);
        changed = s.heights.set(shown[k], size.height) || changed;
        s.width = std::max(s.width, size.width);
      }
      learned = learned || changed;
      if (scroller) shift = s.heights.top(anchor, spacing_) - anchorTop;
      if (!changed) break;
    }
    for (size_t k = 0; k < shown.size(); ++k) {
      Node& row = *node.children[k];
      Size size = row.measure(rowProposal);
      double x = horizontalGuide(alignment_, node.exactFrame.size) - horizontalGuide(row, alignment_, rowProposal, size);
      row.place({node.exactFrame.minX() + x, node.exactFrame.minY() + s.heights.top(shown[k], spacing_)}, rowProposal);
    }
    if (learned) {  // the stack's length changed: what holds it measures and places it again
      for (Node* n = &node; n && n != scroller; n = n->parent) n->forgetSizes();
      if (scroller)
        scroller->needsPlacement = true;  // which places its content until it settles
      else
        for (Node* n = node.parent; n; n = n->parent) n->needsPlacement = true;
      if (s.kept) s.kept->rows = measured(s);
    }
    if (shift != 0) scrollAlong(*scroller, shift);
  }
  std::optional<Rect> locate(Node& node, const ViewId& id) const {
    LazyState& s = state(node);
    for (size_t i = 0; i < s.rows.size(); ++i)
      if (s.rows[i].key.id == id)
        return Rect{{node.exactFrame.minX(), node.exactFrame.minY() + s.heights.top(i, spacing_)},
                    {node.exactFrame.width(), s.heights.height(i)}};
    return std::nullopt;
  }

 private:
  static constexpr int kMaxPasses = 32;  // each pass measures rows not seen before

  // The row that stays where it is shown: the first in view that was measured before (where it
  // is shown is where it is), else the first in view.
  size_t keptRow(const LazyState& s, double top, double bottom) const {
    size_t first = s.heights.rowAt(top, spacing_);
    for (size_t i = first; i < s.rows.size() && s.heights.top(i, spacing_) <= bottom; ++i)
      if (s.heights.known(i)) return i;
    return first;
  }
  // The rows that meet [top, bottom] in the stack's coordinates.
  std::vector<size_t> rowsBetween(const LazyState& s, double top, double bottom) const {
    std::vector<size_t> out;
    for (size_t i = s.heights.rowAt(top, spacing_); i < s.rows.size(); ++i) {
      double y = s.heights.top(i, spacing_);
      if (y > bottom) break;
      if (y + s.heights.height(i) >= top) out.push_back(i);
    }
    return out;
  }
  static void resolveShown(Node& node, const LazyState& s, const std::vector<size_t>& shown) {
    std::vector<KeyedView> views;
    views.reserve(shown.size());
    for (size_t i : shown) views.push_back(s.rows[i]);
    resolveKeyedChildren(node, std::move(views));
  }
  static bool sameKeys(const std::vector<KeyedView>& a, const std::vector<KeyedView>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const KeyedView& x, const KeyedView& y) { return x.key == y.key; });
  }
  static MeasuredRows measured(const LazyState& s) {
    MeasuredRows out;
    for (size_t i = 0; i < s.rows.size(); ++i)
      if (s.heights.known(i)) out.emplace(s.rows[i].key, s.heights.height(i));
    return out;
  }
  static void takeHeights(LazyState& s, const MeasuredRows& heights, const std::vector<KeyedView>& rows) {
    for (size_t i = 0; i < rows.size(); ++i)
      if (auto it = heights.find(rows[i].key); it != heights.end()) s.heights.set(i, it->second);
  }
  // Rows that stay (by identity) keep their measured heights when the list changes.
  static void keepHeights(LazyState& s, const std::vector<KeyedView>& rows) {
    const MeasuredRows before = measured(s);
    s.heights.reset(rows.size());
    takeHeights(s, before, rows);
  }
  static LazyState& state(Node& node) {
    if (!node.hooks) node.hooks = std::make_shared<LazyState>();
    return *static_cast<LazyState*>(node.hooks.get());
  }
  HorizontalAlignment alignment_;
  double spacing_;
  ViewList children_;
};

void markViewportDependents(Node& content) {
  auto visit = [&](auto& self, Node& n) -> void {
    if (dynamic_cast<const LazyStackNode*>(n.view.get())) {
      n.markNeedsPlacement();
      return;
    }
    for (auto& c : n.children) self(self, *c);
  };
  visit(visit, content);
}

Node* findById(Node& n, const ViewId& id) {
  if (!id.isNone() && n.key.id == id) return &n;
  for (auto& c : n.children)
    if (Node* f = findById(*c, id)) return f;
  return nullptr;
}

std::optional<Rect> locateInLazyStacks(Node& n, const ViewId& id) {
  if (auto* lazy = dynamic_cast<const LazyStackNode*>(n.view.get())) return lazy->locate(n, id);
  for (auto& c : n.children)
    if (auto r = locateInLazyStacks(*c, id)) return r;
  return std::nullopt;
}

class ReaderNode final : public ViewNode {
 public:
  bool drawsItself() const override { return false; }
  explicit ReaderNode(std::function<View(ScrollViewProxy)> content) : content_(std::move(content)) {}
  bool equals(const ViewNode&) const override { return false; }
  bool laysOutAlike(const ViewNode&) const override { return true; }  // it lays out as its content
  ViewList childViews(Node& node) const override {
    auto target = std::make_shared<ScrollViewProxy::Target>();
    target->reader = node.handle();
    return {content_(ScrollViewProxy(target))};
  }
  bool passesListThrough() const override { return true; }

 private:
  std::function<View(ScrollViewProxy)> content_;
};

}  // namespace

void ScrollViewProxy::scrollTo(ViewId id, std::optional<UnitPoint> anchor, bool animated) const {
  request(std::move(id), anchor, animated, false);
}

void ScrollViewProxy::scrollToAndHold(ViewId id, UnitPoint anchor, bool animated) const {
  request(std::move(id), anchor, animated, true);
}

void ScrollViewProxy::request(ViewId id, std::optional<UnitPoint> anchor, bool animated, bool holds) const {
  Node* reader = target_ ? Node::from(target_->reader) : nullptr;
  if (!reader) return;
  // The scroll view that holds the target: around it, else the first inside the reader, else
  // the one around the reader (a row that scrolls the list it stands in).
  const auto around = [](Node* n) {
    for (; n; n = n->parent)
      if (dynamic_cast<const ScrollNode*>(n->view.get())) return n;
    return static_cast<Node*>(nullptr);
  };
  Node* t = findById(*reader, id);
  Node* scroll = t ? around(t->parent) : nullptr;
  if (!scroll) {
    auto visit = [&](auto& self, Node& n) -> void {
      if (scroll) return;
      if (dynamic_cast<const ScrollNode*>(n.view.get())) {
        scroll = &n;
        return;
      }
      for (auto& c : n.children) self(self, *c);
    };
    visit(visit, *reader);
  }
  if (!scroll) scroll = around(reader->parent);
  std::optional<Animation> animation = animated ? Animation::standard() : currentTransaction().animation;
  if (currentTransaction().disablesAnimations) animation.reset();
  if (scroll) static_cast<const ScrollNode&>(*scroll->view).request(*scroll, {std::move(id), anchor, animation, holds});
}

double ScrollPosition::offset() const { return requested_ ? std::clamp(*requested_, 0.0, room_) : offset_; }

bool ScrollPosition::isShown() const { return Node::from(scroller_) != nullptr; }

void ScrollPosition::scrollTo(double offset) {
  requested_ = offset;
  if (Node* n = Node::from(scroller_)) n->graph->setNeedsDisplay(*n, true);
}

std::shared_ptr<ScrollPosition::RowHeightsByKey> ScrollPosition::rowHeights() {
  if (!rowHeights_) rowHeights_ = std::make_shared<RowHeightsByKey>();
  return rowHeights_;
}

void ScrollPosition::placed(std::weak_ptr<Node*> scroller, double offset, double room) {
  scroller_ = std::move(scroller);
  offset_ = offset;
  room_ = room;
}

View ScrollView(View content, ScrollViewOptions options) {
  return View(std::make_shared<ScrollNode>(std::move(content), std::move(options)));
}
View LazyVStack(HorizontalAlignment alignment, std::optional<double> spacing, ViewList children) {
  return View(std::make_shared<LazyStackNode>(alignment, spacing, std::move(children)));
}
View ScrollViewReader(std::function<View(ScrollViewProxy)> content) {
  return View(std::make_shared<ReaderNode>(std::move(content)));
}

}  // namespace vorbel
