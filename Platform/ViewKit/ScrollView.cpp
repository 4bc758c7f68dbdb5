#include "Platform/ViewKit/ScrollView.h"

#include "Platform/ViewKit/Animation/Transaction.h"
#include "Platform/ViewKit/Internal/Drawing.h"
#include "Platform/ViewKit/Internal/Interactive.h"
#include "Platform/ViewKit/Internal/ViewMotion.h"
#include "Platform/ViewKit/Layers/LayerHost.h"

#include <algorithm>
#include <cmath>

namespace vorbel {

struct ScrollViewProxy::Target {
  std::weak_ptr<Node*> reader;
};

namespace {

constexpr double kDefaultSpacing = 8;
constexpr double kEstimatedRow = 20;

struct ScrollRequest {
  ViewId id;
  std::optional<UnitPoint> anchor;
  std::optional<Animation> animation;
};

struct ScrollState {
  double offset = 0;         // where the scroll ends up
  double placedOffset = -1;  // where the content was placed last (shown)
  double contentLength = 0;
  std::optional<ScrollRequest> pending;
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
           contentEquals(s);
  }
  Size sizeThatFits(Node& node, ProposedSize p) const override {
    if (node.children.empty()) return p.replacingUnspecified({0, 0});
    Size c = node.children[0]->measure(contentProposal(p));
    auto pick = [](std::optional<double> offered, double content) {
      return offered && std::isfinite(*offered) ? *offered : content;
    };
    return {pick(p.width, c.width), pick(p.height, c.height)};
  }
  void placeChildren(Node& node, ProposedSize) const override {
    if (node.children.empty()) return;
    ScrollState& s = state(node);
    Node& content = *node.children[0];
    ProposedSize cp = contentProposal(node.frame.size);
    for (int pass = 0; pass < 3; ++pass) {
      s.contentLength = content.measure(cp).along(options_.axis);
      s.offset = clamp(node, s.offset);
      double shown = shownOffset(s);
      if (shown != s.placedOffset) markViewportDependents(content);
      s.placedOffset = shown;
      content.place(origin(node, shown), cp);
      if (!s.pending) {
        // Rows seen for the first time may change the content's length.
        if (content.measure(cp).along(options_.axis) == s.contentLength) break;
        continue;
      }
      ScrollRequest request = std::move(*s.pending);
      s.pending.reset();
      if (auto target = targetRect(node, request.id))
        scrollTo(node, clamp(node, offsetShowing(node, *target, request.anchor, s.offset)), request.animation);
    }
    if (options_.onOffsetChange) options_.onOffsetChange(point(s.placedOffset));
  }
  bool advanceAnimation(Node& node) const override {
    node.markNeedsPlacement();
    ScrollState& s = state(node);
    return s.motion && s.motion->isMoving();
  }
  bool childrenHit(const Node& node, Point p) const override { return node.frame.contains(p); }
  bool scrollBy(Node& node, Point delta) const override {
    ScrollState& s = state(node);
    double from = shownOffset(s);  // a wheel takes over a running scroll where it is
    double next = clamp(node, from + (options_.axis == Axis::vertical ? delta.y : delta.x));
    if (next == from && next == s.offset) return false;
    if (s.motion) s.motion->stop();
    s.offset = next;
    node.graph->setNeedsDisplay(node, true);
    return true;
  }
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
    double visible = f.size.along(options_.axis);
    if (!options_.showsIndicators || !s || s->contentLength <= visible + 0.5) return;
    // The indicator: a thin capsule along the trailing (or bottom) edge.
    double length = std::max(20.0, visible * visible / s->contentLength);
    double at = (visible - length) * std::clamp(s->placedOffset / (s->contentLength - visible), 0.0, 1.0);
    Rect bar = options_.axis == Axis::vertical ? Rect{{f.maxX() - 7, f.minY() + at}, {5, length}}
                                               : Rect{{f.minX() + at, f.maxY() - 7}, {length, 5}};
    Path knob;
    knob.addRoundedRect(bar, 2.5, RoundedCornerStyle::circular);
    p.fillPath(toQPainterPath(knob), QBrush(toQColor(Color::label().withOpacity(0.4), node.env.colorScheme)));
  }

 private:
  ProposedSize contentProposal(ProposedSize p) const {
    return options_.axis == Axis::vertical ? ProposedSize{p.width, std::nullopt} : ProposedSize{std::nullopt, p.height};
  }
  Point point(double offset) const { return options_.axis == Axis::vertical ? Point{0, offset} : Point{offset, 0}; }
  Point origin(const Node& node, double offset) const {
    Point o = point(offset);
    return {node.frame.minX() - o.x, node.frame.minY() - o.y};
  }
  double clamp(const Node& node, double offset) const {
    const ScrollState* s = static_cast<const ScrollState*>(node.hooks.get());
    double room = std::max(0.0, (s ? s->contentLength : 0) - node.frame.size.along(options_.axis));
    return std::clamp(offset, 0.0, room);
  }
  // The target's frame in the content's coordinates.
  std::optional<Rect> targetRect(Node& node, const ViewId& id) const {
    Node& content = *node.children[0];
    if (Node* n = findById(content, id)) return n->frame.offsetBy(-content.frame.minX(), -content.frame.minY());
    if (auto r = locateInLazyStacks(content, id)) return r->offsetBy(-content.frame.minX(), -content.frame.minY());
    return std::nullopt;
  }
  double offsetShowing(const Node& node, const Rect& target, std::optional<UnitPoint> anchor, double current) const {
    bool v = options_.axis == Axis::vertical;
    double start = v ? target.minY() : target.minX(), length = v ? target.height() : target.width();
    double visible = node.frame.size.along(options_.axis);
    if (anchor) {
      double a = v ? anchor->y : anchor->x;
      return start + a * length - a * visible;
    }
    if (start < current) return start;
    if (start + length > current + visible) return start + length - visible;
    return current;
  }
  static ScrollState& state(Node& node) {
    if (!node.hooks) node.hooks = std::make_shared<ScrollState>();
    return *static_cast<ScrollState*>(node.hooks.get());
  }
  double along(Point p) const { return options_.axis == Axis::vertical ? p.y : p.x; }
  // The offset shown now: where the scroll ends up, plus the way still to go.
  double shownOffset(const ScrollState& s) const { return s.offset + (s.motion ? along(s.motion->offset()) : 0); }
  // Scrolls to `next`, animated from the offset shown when there is an animation and an engine.
  void scrollTo(Node& node, double next, const std::optional<Animation>& animation) const {
    ScrollState& s = state(node);
    double from = shownOffset(s);
    if (!s.motion) s.motion = std::make_unique<ViewMotion>(node.env.get<LayerEngineKey>());
    if (animation && !node.env.reduceMotion && s.motion->canAnimate() && next != from) {
      s.motion->animateOffset(point(from - next), {0, 0}, *animation);
      node.graph->addAnimatingView(node);
    } else {
      s.motion->stop();
    }
    s.offset = next;
  }
  ScrollViewOptions options_;
};

struct LazyState {
  std::vector<double> heights;  // NaN until the row was seen
  std::vector<KeyedView> rows;
  double width = 0;
};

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
    s.rows = flatten(children_);
    if (s.heights.size() != s.rows.size()) s.heights.assign(s.rows.size(), std::nan(""));
    return {};  // rows are made when they come into view
  }
  Size sizeThatFits(Node& node, ProposedSize p) const override {
    LazyState& s = state(node);
    double width = p.width && std::isfinite(*p.width) ? *p.width : s.width;
    return {width, offsetOf(s, s.rows.size()) - (s.rows.empty() ? 0 : spacing_)};
  }
  void placeChildren(Node& node, ProposedSize) const override {
    LazyState& s = state(node);
    Rect visible = node.frame;
    for (Node* n = node.parent; n; n = n->parent)
      if (dynamic_cast<const Scroller*>(n->view.get())) {
        visible = n->frame;
        break;
      }
    std::vector<size_t> shown;
    for (size_t i = 0; i < s.rows.size(); ++i) {
      double top = node.frame.minY() + offsetOf(s, i);
      if (top > visible.maxY()) break;
      if (top + heightOf(s, i) >= visible.minY()) shown.push_back(i);
    }
    std::vector<KeyedView> views;
    for (size_t i : shown) views.push_back(s.rows[i]);
    resolveKeyedChildren(node, std::move(views));
    bool learned = false;
    ProposedSize rowProposal{node.frame.width(), std::nullopt};
    for (size_t k = 0; k < shown.size(); ++k) {
      Node& row = *node.children[k];
      Size size = row.measure(rowProposal);
      double& h = s.heights[shown[k]];
      learned = learned || h != size.height;
      h = size.height;
      s.width = std::max(s.width, size.width);
      double x = horizontalGuide(alignment_, node.frame.size) - horizontalGuide(row, alignment_, rowProposal, size);
      row.place({node.frame.minX() + x, node.frame.minY() + offsetOf(s, shown[k])}, rowProposal);
    }
    if (learned)  // the stack's length changed: measure it (and what holds it) again
      for (Node* n = &node; n && !dynamic_cast<const Scroller*>(n->view.get()); n = n->parent) n->cacheCount = 0;
  }
  std::optional<Rect> locate(Node& node, const ViewId& id) const {
    LazyState& s = state(node);
    for (size_t i = 0; i < s.rows.size(); ++i)
      if (s.rows[i].key.id == id)
        return Rect{{node.frame.minX(), node.frame.minY() + offsetOf(s, i)}, {node.frame.width(), heightOf(s, i)}};
    return std::nullopt;
  }

 private:
  static double estimate(const LazyState& s) {
    double sum = 0;
    int known = 0;
    for (double h : s.heights)
      if (!std::isnan(h)) {
        sum += h;
        ++known;
      }
    return known ? sum / known : kEstimatedRow;
  }
  static double heightOf(const LazyState& s, size_t i) { return std::isnan(s.heights[i]) ? estimate(s) : s.heights[i]; }
  double offsetOf(const LazyState& s, size_t i) const {
    double y = 0, guess = estimate(s);
    for (size_t k = 0; k < i; ++k) y += (std::isnan(s.heights[k]) ? guess : s.heights[k]) + spacing_;
    return y;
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
      for (Node* m = &n; m && m != content.parent; m = m->parent) m->needsPlacement = true;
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
  explicit ReaderNode(std::function<View(ScrollViewProxy)> content) : content_(std::move(content)) {}
  bool equals(const ViewNode&) const override { return false; }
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
  Node* reader = target_ ? Node::from(target_->reader) : nullptr;
  if (!reader) return;
  // The scroll view that holds the target: around it, else the first inside the reader.
  Node* scroll = nullptr;
  if (Node* t = findById(*reader, id))
    for (Node* n = t->parent; n && !scroll; n = n->parent)
      if (dynamic_cast<const ScrollNode*>(n->view.get())) scroll = n;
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
  std::optional<Animation> animation = animated ? Animation::standard() : currentTransaction().animation;
  if (currentTransaction().disablesAnimations) animation.reset();
  if (scroll) static_cast<const ScrollNode&>(*scroll->view).request(*scroll, {std::move(id), anchor, animation});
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
