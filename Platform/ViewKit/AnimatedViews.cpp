#include "Platform/ViewKit/AnimatedViews.h"

#include "Platform/ViewKit/Internal/Drawing.h"
#include "Platform/ViewKit/Internal/ViewMotion.h"
#include "Platform/ViewKit/Internal/ViewNode.h"
#include "Platform/ViewKit/Layers/LayerHost.h"
#include "Platform/ViewKit/ViewGraph.h"

#include <QPainter>

namespace vorbel {
namespace {

// The animation a change of `node` takes now: the one asked for, else the transaction's.
std::optional<Animation> changeAnimation(const Node& node, const ViewMotion& motion,
                                         const std::optional<Animation>& asked = std::nullopt) {
  auto a = asked ? asked : currentTransaction().effectiveAnimation(node.env->reduceMotion);
  return a && motion.canAnimate() ? a : std::nullopt;
}

Point difference(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }

// A view that moves to where its layout puts it, from where it is shown.
struct MoveState {
  explicit MoveState(LayerEngine* engine) : motion(engine) {}
  ViewMotion motion;
  std::optional<Rect> model;         // where the layout put it last (moved along with its container)
  std::optional<Animation> pending;  // a changed value's animation, for the next move
};

MoveState& moveState(const Node& node) { return *static_cast<MoveState*>(node.hooks.get()); }

// Where what is inside is drawn now: the one child's frame, else the model frame.
Rect shownFrame(const Node& node, const MoveState& st) {
  if (node.children.size() == 1 && node.children[0]->placed && !isList(*node.children[0])) return node.children[0]->frame;
  return st.model.value_or(node.frame);
}

class AnimationModifierNode final : public Modifier<AnimationModifierNode> {
 public:
  bool drawsItself() const override { return false; }
  AnimationModifierNode(View content, std::optional<Animation> animation, std::shared_ptr<const void> value,
                        bool (*same)(const void*, const void*))
      : Modifier(std::move(content)), animation_(std::move(animation)), value_(std::move(value)), same_(same) {}

  bool equals(const ViewNode& o) const override {
    const auto& a = static_cast<const AnimationModifierNode&>(o);
    return sameValue(a) && animation_ == a.animation_ && contentEquals(a);
  }
  void appeared(Node& node) const override { node.hooks = std::make_shared<MoveState>(node.env->get<LayerEngineKey>()); }
  void updated(Node& node, const ViewNode& previous) const override {
    if (!sameValue(static_cast<const AnimationModifierNode&>(previous)) && !node.env->reduceMotion)
      moveState(node).pending = animation_;
  }
  void placeChildren(Node& node, ProposedSize proposal) const override {
    MoveState& st = moveState(node);
    const Rect& now = node.frame;
    if (st.model && *st.model != now) {
      if (auto a = changeAnimation(node, st.motion, st.pending)) {
        Rect shown = shownFrame(node, st);
        st.motion.animateOffset(difference(shown.origin, now.origin), {0, 0}, *a);
        if (shown.size != now.size) st.motion.animateSize(shown.size, now.size, *a);
        node.graph->addAnimatingView(node);
      } else {
        st.motion.stop();
      }
    }
    st.model = now;
    st.pending.reset();
    // What is inside is laid out at the size shown, where it is shown.
    placePlanned(node, st.motion.resizes() ? ProposedSize(st.motion.size(now.size)) : proposal, st.motion.offset());
  }
  Point translatingChildren(Node& node, Point delta) const override {
    MoveState& st = moveState(node);
    if (st.model) st.model = st.model->offsetBy(delta.x, delta.y);
    auto a = changeAnimation(node, st.motion, st.pending);
    if (!a || !st.model) return delta;
    // Moved with its container by an animated change: it stays where it is shown and goes from there.
    st.motion.animateOffset(difference(shownFrame(node, st).origin, st.model->origin), {0, 0}, *a);
    st.pending.reset();
    node.graph->addAnimatingView(node);
    return {0, 0};
  }
  bool advanceAnimation(Node& node) const override {
    node.markNeedsPlacement();
    return moveState(node).motion.isMoving();
  }

 private:
  bool sameValue(const AnimationModifierNode& o) const {
    return same_ && o.same_ == same_ && same_(value_.get(), o.value_.get());
  }
  std::optional<Animation> animation_;
  std::shared_ptr<const void> value_;
  bool (*same_)(const void*, const void*);
};

// A view that comes in and goes out with a transition, drawn moved and faded as it runs.
struct TransitionState {
  explicit TransitionState(LayerEngine* engine) : motion(engine) {}
  ViewMotion motion;
  std::optional<Animation> insertion;  // waits for the first placement
  Rect damaged;                        // drawn there at the last frame
};

TransitionState& transitionState(const Node& node) { return *static_cast<TransitionState*>(node.hooks.get()); }

class TransitionNode final : public Modifier<TransitionNode> {
 public:
  TransitionNode(View content, ViewTransition t) : Modifier(std::move(content)), transition_(t) {}

  bool equals(const ViewNode& o) const override {
    const auto& t = static_cast<const TransitionNode&>(o);
    return transition_ == t.transition_ && contentEquals(t);
  }
  void appeared(Node& node) const override {
    auto st = std::make_shared<TransitionState>(node.env->get<LayerEngineKey>());
    st->insertion = changeAnimation(node, st->motion);
    node.hooks = st;
  }
  void placeChildren(Node& node, ProposedSize proposal) const override {
    ViewNode::placeChildren(node, proposal);
    TransitionState& st = transitionState(node);
    if (auto a = std::exchange(st.insertion, std::nullopt)) start(node, *a, true);
  }
  bool beginRemoval(Node& node) const override {
    TransitionState& st = transitionState(node);
    auto a = changeAnimation(node, st.motion);
    if (!a) return false;
    start(node, *a, false);
    return true;
  }
  bool advanceAnimation(Node& node) const override {
    TransitionState& st = transitionState(node);
    node.graph->addDamage(st.damaged);
    st.damaged = drawnArea(node, st);
    node.graph->addDamage(st.damaged);
    return st.motion.isMoving();
  }
  void draw(const Node& node, DrawContext& cx) const override {
    const ViewMotion& motion = transitionState(node).motion;
    Point offset = motion.offset();
    QPainter& p = *cx.painter;
    p.save();
    p.translate(offset.x, offset.y);
    p.setOpacity(p.opacity() * motion.opacity());
    ViewNode::draw(node, cx);
    p.restore();
  }

 private:
  // Where the view stands when out: off by its own size towards the edge.
  Point outside(const Node& node) const {
    Size s = node.frame.size;
    Edge e = transition_.edge;
    return {contains(e, Edge::leading) ? -s.width : contains(e, Edge::trailing) ? s.width : 0,
            contains(e, Edge::top) ? -s.height : contains(e, Edge::bottom) ? s.height : 0};
  }
  static Rect drawnArea(const Node& node, const TransitionState& st) {
    Point o = st.motion.offset();
    return node.bounds.unionWith(node.bounds.offsetBy(o.x, o.y));
  }
  void start(Node& node, const Animation& a, bool in) const {
    TransitionState& st = transitionState(node);
    if (transition_.kind == ViewTransition::Kind::opacity)
      st.motion.animateOpacity(in ? 0.0 : st.motion.opacity(), in ? 1.0 : 0.0, a);
    else
      st.motion.animateOffset(in ? outside(node) : st.motion.offset(), in ? Point{0, 0} : outside(node), a);
    st.damaged = drawnArea(node, st);
    node.graph->addAnimatingView(node);
  }
  ViewTransition transition_;
};

}  // namespace

View detail::makeAnimationModifier(const View& content, std::optional<Animation> animation, std::shared_ptr<const void> value,
                                   bool (*same)(const void*, const void*)) {
  return View(std::make_shared<AnimationModifierNode>(content, std::move(animation), std::move(value), same));
}

View View::animatesMoves() const { return animation(std::nullopt, 0); }

View View::transition(ViewTransition t) const { return View(std::make_shared<TransitionNode>(*this, t)); }

}  // namespace vorbel
