#include "Platform/ViewKit/AnimatedViews.h"

#include "Platform/ViewKit/Internal/Drawing.h"
#include "Platform/ViewKit/Internal/ViewNode.h"
#include "Platform/ViewKit/Layers/LayerHost.h"

#include <QPainter>

namespace vorbel {
namespace {

// The animated offset (a layer's position) and opacity of a view, on the window's engine.
struct Motion {
  std::shared_ptr<Layer> layer = Layer::make();
  std::optional<Point> placedAt;
  std::optional<Animation> pending;  // the animation the next move uses
  bool inserting = false;            // a transition waits for the first placement
};

std::shared_ptr<Motion> motionOf(const Node& node) { return std::static_pointer_cast<Motion>(node.hooks); }

// The animation of the change being taken in: the transaction the update runs in.
std::optional<Animation> transactionAnimation(const Node& node) {
  return currentTransaction().effectiveAnimation(node.env.reduceMotion);
}

void startMotion(Node& node) {
  auto m = std::make_shared<Motion>();
  m->layer->makeRoot(node.env.get<LayerEngineKey>());
  node.hooks = m;
}

void animateOffset(Motion& m, Point from, const Animation& animation) {
  Layer& layer = *m.layer;
  if (!layer.engine()) return;
  layer.addAnimation(LayerAnimation::fromAnimation(animation, "position", from, Point{0, 0}, layer.currentTime()), "move");
}

// Draws the content moved by the animated offset and faded by the animated opacity.
void drawMoved(const Node& node, DrawContext& cx) {
  auto m = motionOf(node);
  if (!m) return node.view->ViewNode::draw(node, cx);
  LayerState shown = m->layer->presentation();
  QPainter& p = *cx.painter;
  p.save();
  p.translate(shown.position.x, shown.position.y);
  p.setOpacity(p.opacity() * shown.opacity);
  node.view->ViewNode::draw(node, cx);
  p.restore();
}

class AnimationModifierNode final : public Modifier<AnimationModifierNode> {
 public:
  AnimationModifierNode(View content, std::optional<Animation> animation, std::shared_ptr<const void> value,
                        bool (*same)(const void*, const void*))
      : Modifier(std::move(content)), animation_(std::move(animation)), value_(std::move(value)), same_(same) {}

  bool equals(const ViewNode& o) const override {
    const auto& a = static_cast<const AnimationModifierNode&>(o);
    return sameValue(a) && animation_ == a.animation_ && contentEquals(a);
  }
  void appeared(Node& node) const override { startMotion(node); }
  void updated(Node& node, const ViewNode& previous) const override {
    auto m = motionOf(node);
    if (!m) return;
    if (!sameValue(static_cast<const AnimationModifierNode&>(previous))) {
      m->pending = node.env.reduceMotion ? std::nullopt : animation_;
    }
    if (auto a = transactionAnimation(node)) m->pending = a;
  }
  void placeChildren(Node& node, ProposedSize proposal) const override {
    ViewNode::placeChildren(node, proposal);
    auto m = motionOf(node);
    if (!m) return;
    Point origin = node.frame.origin;
    auto animation = m->pending ? m->pending : transactionAnimation(node);
    if (m->placedAt && *m->placedAt != origin && animation) {
      Point offset = m->layer->presentation().position;
      animateOffset(*m, {m->placedAt->x + offset.x - origin.x, m->placedAt->y + offset.y - origin.y}, *animation);
      m->pending.reset();
    }
    m->placedAt = origin;
  }
  void draw(const Node& node, DrawContext& cx) const override { drawMoved(node, cx); }

 private:
  bool sameValue(const AnimationModifierNode& o) const {
    return same_ && o.same_ == same_ && same_(value_.get(), o.value_.get());
  }
  std::optional<Animation> animation_;
  std::shared_ptr<const void> value_;
  bool (*same_)(const void*, const void*);
};

class TransitionNode final : public Modifier<TransitionNode> {
 public:
  TransitionNode(View content, ViewTransition t) : Modifier(std::move(content)), transition_(t) {}

  bool equals(const ViewNode& o) const override {
    const auto& t = static_cast<const TransitionNode&>(o);
    return transition_ == t.transition_ && contentEquals(t);
  }
  void appeared(Node& node) const override {
    startMotion(node);
    auto m = motionOf(node);
    m->pending = transactionAnimation(node);
    m->inserting = m->pending.has_value();
  }
  void placeChildren(Node& node, ProposedSize proposal) const override {
    ViewNode::placeChildren(node, proposal);
    auto m = motionOf(node);
    if (!m || !m->inserting) return;
    m->inserting = false;
    Layer& layer = *m->layer;
    if (!layer.engine()) return;
    double now = layer.currentTime();
    if (transition_.kind == ViewTransition::Kind::opacity) {
      layer.addAnimation(LayerAnimation::fromAnimation(*m->pending, "opacity", 0.0, 1.0, now).filling(FillMode::backwards),
                         "insert");
    } else {
      Size s = node.frame.size;
      Point from{contains(transition_.edge, Edge::leading) ? -s.width : contains(transition_.edge, Edge::trailing) ? s.width : 0,
                 contains(transition_.edge, Edge::top) ? -s.height : contains(transition_.edge, Edge::bottom) ? s.height : 0};
      layer.addAnimation(LayerAnimation::fromAnimation(*m->pending, "position", from, Point{0, 0}, now).filling(FillMode::backwards),
                         "insert");
    }
    m->pending.reset();
  }
  void draw(const Node& node, DrawContext& cx) const override { drawMoved(node, cx); }

 private:
  ViewTransition transition_;
};

}  // namespace

View detail::makeAnimationModifier(const View& content, std::optional<Animation> animation, std::shared_ptr<const void> value,
                                   bool (*same)(const void*, const void*)) {
  return View(std::make_shared<AnimationModifierNode>(content, std::move(animation), std::move(value), same));
}

View animatesMoves(const View& content) { return animation(content, std::nullopt, 0); }

View transition(const View& content, ViewTransition t) { return View(std::make_shared<TransitionNode>(content, t)); }

}  // namespace vorbel
