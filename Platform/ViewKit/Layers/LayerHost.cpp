#include "Platform/ViewKit/Layers/LayerHost.h"

#include "Platform/ViewKit/Internal/Drawing.h"
#include "Platform/ViewKit/Internal/KeptBackdrops.h"
#include "Platform/ViewKit/Internal/ViewNode.h"
#include "Platform/ViewKit/Layers/LayerRenderer.h"
#include "Platform/ViewKit/Layers/LayerVisibility.h"
#include "Platform/ViewKit/ViewGraph.h"

#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <unordered_map>

namespace vorbel {

class LayerHostAccess {
 public:
  static Layer& layer(LayerHostView& v) { return *v.layer_; }
  static void setExactSize(LayerHostView& v, Size size) { v.exactSize_ = size; }
};

namespace {

// Main thread only, like the graphs themselves.
std::unordered_map<const ViewGraph*, std::vector<LayerHostView*>>& registry() {
  static std::unordered_map<const ViewGraph*, std::vector<LayerHostView*>> hosts;
  return hosts;
}

// The live part of a host: its view, and the node it belongs to while that lives.
struct HostState {
  std::unique_ptr<LayerHostView> view;
  Node* node = nullptr;
  // Out of the graph's frames while its tree has no change to take and nothing animates: the
  // tree's next change adds it again (see wakeHost).
  bool resting = false;
  std::vector<LayerState> shown;  // what the layers showed at the last frame drawn
  // Animations come and go only with a change to the layer tree, so a tree that did not change
  // is not walked again at every frame to find none.
  bool hasAnimations = false;
  // Scrolled or clipped out of sight at a frame: nothing was worked out or drawn then, so the
  // whole view is drawn again once it shows.
  bool missedFrames = false;
  // The tree's layers in drawing order with their depths, as last drawn: while it stays, a
  // change to their properties is drawn only where it shows.
  std::vector<std::pair<const Layer*, int>> shape;
  // What the layers show at the last frame, in drawing order, and the ones that animate (their
  // places in that order). While the tree does not change, only those show anything new.
  std::vector<LayerState> present;
  struct Animated {
    const Layer* layer;
    std::size_t index;
    LayerValueSet moves;  // the values of its state its animations move
  };
  std::vector<Animated> animated;
  // The trees and layers that show what was last drawn of them and hold no animation (see
  // changedLayerAreas); valid while `knowsStill`.
  StillLayers still;
  bool knowsStill = false;
  std::vector<bool> within;  // the layers the last frame drew again
  PaintedRowsShown painted;  // the rows their pictures painted (see changedLayerAreas)
  // Where the view shows, as worked out at that count of the graph's placements.
  std::optional<Rect> visible;
  std::uint64_t visibleAt = ~std::uint64_t{0};
  // Its layers moved at a frame: what lies beneath the view is kept for the frames to come.
  bool moves = false;
  // The first layer, in drawing order, that animates (or else that the last frame drew again):
  // what lies beneath it, the still layers drawn before it too, is what a frame keeps.
  const Layer* firstMoved = nullptr;
  std::size_t firstMovedIndex = 0;  // in drawing order
  // Where inside the tree the picture beneath was kept, and the layers drawn before it as they
  // were; whether they still show that at the last frame; where a pass keeps now.
  const Layer* keptAt = nullptr;
  std::size_t keptAtIndex = 0;
  LayersBefore keptBefore;
  bool keptStill = false;
  // stillBeneathKept's answer, while the layers drawn before `keptAt` and what was kept of them
  // stay as they were when it was worked out.
  std::optional<bool> beneathKnown;
  const Layer* keepAt = nullptr;
};

// Adds a resting host to its graph's frames again: its tree has a change to take.
void wakeHost(HostState& state) {
  if (!state.resting || !state.node) return;
  state.resting = false;
  state.node->graph->addAnimatingView(*state.node, true);
}

// Whether the layers drawn before `keptAt` show at the last frame what they showed when kept.
bool stillBeneathKept(const HostState& state) {
  const std::size_t n = state.keptAtIndex;
  return state.keptAt && n <= state.shape.size() && n <= state.present.size() &&
         std::equal(state.shape.begin(), state.shape.begin() + std::ptrdiff_t(n), state.keptBefore.shape.begin(),
                    state.keptBefore.shape.end()) &&
         std::equal(state.present.begin(), state.present.begin() + std::ptrdiff_t(n), state.keptBefore.states.begin(),
                    state.keptBefore.states.end()) &&
         drawsInTreeOrder(state.view->layer());
}

// The same, worked out again only after the frames changed something it looks at.
bool knownStillBeneathKept(HostState& state) {
  if (!state.beneathKnown) state.beneathKnown = stillBeneathKept(state);
  return *state.beneathKnown;
}

// Whether any of the layers draws anything itself: keeping what lies beneath layers that draw
// nothing skips nothing the picture at the host's start does not.
bool drawSomething(const std::vector<LayerState>& states) {
  return std::any_of(states.begin(), states.end(), [](const LayerState& s) {
    return !unseen(s) && (s.backgroundColor || s.contents || s.fadeFrom || s.path || s.borderWidth > 0);
  });
}

std::uint64_t& frameLayerStates() {
  static std::uint64_t count = 0;
  return count;
}

void addShape(const Layer& layer, int depth, std::vector<std::pair<const Layer*, int>>& out) {
  out.emplace_back(&layer, depth);
  for (const auto& sub : layer.sublayers()) addShape(*sub, depth + 1, out);
}

// Whether the tree has the layers it had when last drawn, in the same places; notes them.
bool keepsShape(const Layer& layer, HostState& state) {
  std::vector<std::pair<const Layer*, int>> shape;
  shape.reserve(state.shape.size());
  addShape(layer, 0, shape);
  const bool kept = shape == state.shape;
  state.shape = std::move(shape);
  return kept;
}

// What every layer of the tree shows at `time`, in drawing order, noting the ones that animate.
void presentWhole(const Layer& layer, double time, HostState& state) {
  if (layer.hasAnimations()) state.animated.push_back({&layer, state.present.size(), layer.movedValues()});
  state.present.push_back(layer.presentationRefAt(time));
  ++frameLayerStates();
  for (const auto& sub : layer.sublayers()) presentWhole(*sub, time, state);
}

// The values a layer may show differently from what was last drawn of it while its tree stays
// as it is: those its animations move, when it shows what was drawn in the others.
LayerValueSet valuesMayDiffer(const Layer& layer, const LayerState& shown, const LayerState& present) {
  const LayerValueSet moved = layer.movedValues();
  return shown.equalIn(present, LayerValues::all & ~moved) ? moved : LayerValues::all;
}

// Notes, from `index` on, the trees and layers that show what was last drawn of them and hold no
// animation, and what the others may show anew; the size of the tree at `index` when it is one of
// them.
std::size_t noteStill(const Layer& layer, const HostState& state, std::size_t& index, StillLayers& still) {
  const std::size_t first = index++;
  if (first >= still.trees.size()) return 0;
  const LayerState &shown = state.shown[first], &present = state.present[first];
  const bool unmoved = !layer.hasAnimations() && shown == present;
  still.layers[first] = unmoved;
  still.mayDiffer[first] = layer.hasAnimations() ? valuesMayDiffer(layer, shown, present) : LayerValues::all;
  bool settled = unmoved;
  for (const auto& sub : layer.sublayers()) settled = noteStill(*sub, state, index, still) > 0 && settled;
  still.trees[first] = settled ? index - first : 0;
  return still.trees[first];
}

bool animatesAt(const HostState& state, double time) {
  for (const auto& animated : state.animated)
    for (const auto& running : animated.layer->runningAnimations())
      if (!running.hasEnded(time)) return true;
  return false;
}

// Notes the first layer, in drawing order, that animates, or else the first the frame drew
// again: the layers before it are those that stay still in the frames to come. (A layer changed
// once is drawn whole by the pass that keeps what lies beneath the moving ones.)
void noteFirstMoved(HostState& state, double time) {
  std::size_t index = std::size_t(std::find(state.within.begin(), state.within.end(), true) - state.within.begin());
  for (const auto& animated : state.animated) {
    const auto& running = animated.layer->runningAnimations();
    if (std::any_of(running.begin(), running.end(), [time](const auto& a) { return !a.hasEnded(time); })) {
      index = animated.index;
      break;
    }
  }
  const bool known = index < state.shape.size() && index < state.within.size();
  state.firstMoved = known ? state.shape[index].first : nullptr;
  state.firstMovedIndex = index;
}

// Notes, at a frame, where passes keep what lies beneath the moving layers: where it was kept
// while what lies before still shows, unless the layers that move now begin further on. What
// was kept elsewhere is let go.
void noteKeepingPoint(const Node& node, HostState& state, double time) {
  noteFirstMoved(state, time);
  const Layer& root = state.view->layer();
  state.keptStill = knownStillBeneathKept(state);
  const Layer* further = state.firstMoved ? keepingPointFor(root, state.shape, state.firstMovedIndex, time) : nullptr;
  if (further == &root) further = nullptr;  // the picture at the host's start is the same
  const bool stay =
      state.keptStill && (!further || further == state.keptAt || state.firstMovedIndex <= state.keptAtIndex);
  state.keepAt = stay ? state.keptAt : further;
  if (state.keptAt && state.keepAt != state.keptAt) {
    node.graph->keptBackdrops().forgetInside(node);
    state.keptAt = nullptr;
    state.keptStill = false;
    state.beneathKnown.reset();
  }
}

// Where the node shows, walked up its ancestors only after something was placed or changed.
const std::optional<Rect>& keptVisibleBounds(const Node& node, HostState& state) {
  const std::uint64_t placements = node.graph->placements();
  if (state.visibleAt != placements) {
    state.visible = visibleBounds(node);
    state.visibleAt = placements;
  }
  return state.visible;
}

class LayerHostNode final : public ViewNode {
 public:
  LayerHostNode(detail::MakeHostView make, detail::UpdateHostView update, detail::HostDescription description)
      : make_(std::move(make)), update_(std::move(update)), description_(std::move(description)) {}

  // Closures cannot be compared: only hosts with equal descriptions are equal.
  bool equals(const ViewNode& o) const override { return description_ == static_cast<const LayerHostNode&>(o).description_; }
  bool laysOutAlike(const ViewNode&) const override { return true; }  // it takes what it is offered
  // Resolved again on every evaluation, it redraws only where its layers show something new
  // (see advanceAnimation): a figure whose card reads each sample is not drawn again unchanged.
  bool drawsItself() const override { return false; }
  Size sizeThatFits(Node&, ProposedSize p) const override { return p.replacingUnspecified(); }

  void appeared(Node& node) const override {
    auto state = std::make_shared<HostState>();
    state->view = make_();
    state->node = &node;
    node.hooks = state;
    registry()[node.graph].push_back(state->view.get());
    LayerHostAccess::layer(*state->view).setTreeChangeHandler([weak = std::weak_ptr<HostState>(state)] {
      if (auto alive = weak.lock()) wakeHost(*alive);
    });
    node.graph->addAnimatingView(node, true);
    scheduleUpdate(node);
  }
  // Each frame draws the view again where its layers show something new: an animation that
  // holds a value or waits to begin draws nothing, and one that creeps by less than the eye
  // tells apart waits until it has moved enough, or ended. Only the layers that show something
  // new are drawn again, where they were and where they are, when that can be told.
  bool advanceAnimation(Node& node) const override {
    auto* state = static_cast<HostState*>(node.hooks.get());
    if (!state) return false;
    Layer& layer = LayerHostAccess::layer(*state->view);
    const bool changed = layer.takeTreeChanges();
    if (changed) state->hasAnimations = layer.treeHasAnimations();
    if (!changed && !state->hasAnimations) {
      state->resting = true;  // its layers' next change wakes it
      return false;
    }
    // Layers nobody can see are neither followed nor drawn: a long grid of cells scrolled away
    // costs nothing while it moves.
    const std::optional<Rect> visible = node.placed ? keptVisibleBounds(node, *state) : std::nullopt;
    // The engine paces the tree's frames by it: none while it is out of sight.
    layer.setSight({.shown = !node.placed || visible, .pixelsPerPoint = node.env->displayScale});
    if (node.placed && !visible) {
      state->missedFrames = true;
      state->keptStill = false;  // drawn when it shows again before a frame has looked
      return true;
    }
    const double time = layer.currentTime();
    const bool missed = std::exchange(state->missedFrames, false);
    // While the tree stays as it was, only its animating layers can show something new.
    const bool whole = changed || missed || !state->knowsStill;
    if (whole) {
      state->knowsStill = false;
      state->beneathKnown.reset();
      state->present.clear();
      state->animated.clear();
      presentWhole(layer, time, *state);
    } else {
      // Each shows what it showed at the last frame but for the values its animations move.
      for (const auto& [animating, index, moves] : state->animated) {
        state->present[index].assignIn(animating->presentationRefAt(time), moves);
        if (index < state->keptAtIndex) state->beneathKnown.reset();  // it may show something new there
      }
      frameLayerStates() += state->animated.size();
    }
    // A tree whose layers came, went or moved between parents is drawn again whole.
    if ((changed && !keepsShape(layer, *state)) || missed) {
      redrawAll(node, *state, visible);
      return true;
    }
    const bool moving = animatesAt(*state, time);
    const double pixelsPerPoint = node.env->displayScale;
    // An animation's end is drawn exactly. A layer unseen before and now shows nothing new,
    // whatever changed in it: a picture made while it waits to be shown draws nothing yet.
    auto alike = [&](const LayerState& now, const LayerState& before, LayerValueSet mayDiffer) {
      if (unseen(now) && unseen(before)) return true;
      return moving ? now.looksAlikeInMotion(before, pixelsPerPoint, mayDiffer) : now.equalIn(before, mayDiffer);
    };
    std::vector<bool>& within = state->within;
    const std::optional<DamageRegion> areas =
        changedLayerAreas(layer, state->shown, state->present, alike, within, whole ? nullptr : &state->still,
                          &state->painted);
    if (!areas) {
      redrawAll(node, *state, visible);
      return true;
    }
    if (!areas->empty()) {
      if (visible) {
        for (const Rect& area : areas->rects()) {
          const Rect inWindow = area.offsetBy(node.frame.minX(), node.frame.minY());
          if (inWindow.intersects(*visible)) node.graph->addDamage(inWindow.intersectionWith(*visible), &node);
        }
        state->moves = true;
      }
      // Layers drawn again are remembered as drawn; the others keep what was last drawn of
      // them, so a creeping layer is compared with what is on screen, not with what it skipped.
      for (std::size_t i = 0; i < within.size(); ++i) {
        if (within[i]) state->shown[i] = state->present[i];
      }
    }
    noteKeepingPoint(node, *state, time);
    if (whole) noteStillTrees(layer, *state);
    return true;
  }
  static void redrawAll(Node& node, HostState& state, const std::optional<Rect>& visible) {
    if (visible) node.graph->addDamage(*visible, &node);
    state.shown = state.present;  // what was last drawn, which later frames compare with
    state.within.assign(state.present.size(), true);
    noteKeepingPoint(node, state, LayerHostAccess::layer(*state.view).currentTime());
    noteStillTrees(LayerHostAccess::layer(*state.view), state);
  }
  static void noteStillTrees(const Layer& layer, HostState& state) {
    state.still.trees.assign(state.present.size(), 0);
    state.still.layers.assign(state.present.size(), false);
    state.still.mayDiffer.assign(state.present.size(), LayerValues::all);
    std::size_t index = 0;
    noteStill(layer, state, index, state.still);
    state.knowsStill = index == state.present.size();
  }
  void updated(Node& node, const ViewNode&) const override { scheduleUpdate(node); }
  void disappearing(Node& node) const override {
    auto state = std::static_pointer_cast<HostState>(node.hooks);
    if (!state) return;
    state->node = nullptr;
    node.graph->keptBackdrops().forget(node);
    auto& list = registry()[node.graph];
    std::erase(list, state->view.get());
    if (list.empty()) registry().erase(node.graph);
  }

  void placeChildren(Node& node, ProposedSize) const override {
    auto state = std::static_pointer_cast<HostState>(node.hooks);
    if (!state) return;
    Layer& layer = LayerHostAccess::layer(*state->view);
    LayerHostAccess::setExactSize(*state->view, node.exactFrame.size);
    Rect bounds{{0, 0}, node.frame.size};
    if (layer.bounds() == bounds) return;
    {
      LayerTransaction tx;
      tx.setDisableActions();
      layer.setAnchorPoint({0, 0});
      layer.setFrame(bounds);
    }
    state->view->layout();
    // Drawn with the view's new frame; the list of its layers follows what the layout changed.
    if (layer.takeTreeChanges()) keepsShape(layer, *state);
    state->hasAnimations = layer.treeHasAnimations();
    state->knowsStill = false;  // the next frame looks at every layer again
    state->keptStill = false;
  }

  void draw(const Node& node, DrawContext& cx) const override {
    auto state = std::static_pointer_cast<HostState>(node.hooks);
    if (!state) return;
    // A scroll that brings it into sight draws it before any frame has looked.
    LayerHostAccess::layer(*state->view)
        .setSight({.shown = keptVisibleBounds(node, *state).has_value(), .pixelsPerPoint = node.env->displayScale});
    state->view->willDraw();
    QPainter& p = *cx.painter;
    const Layer& layer = state->view->layer();
    LayerTreeMark mark;
    mark.layers = &state->shape;
    if (cx.backdrop) markKeptInside(node, state, *cx.backdrop, p, mark);
    // The tree leaves the painter as it found it: only the place is set back.
    const QTransform placed = p.transform();
    p.translate(node.frame.minX(), node.frame.minY());
    drawLayerTree(p, layer, layer.currentTime(), mark);
    p.setTransform(placed);
  }

  // Sets `mark` for a pass that starts from the picture kept inside the host, or keeps one there:
  // a moving host keeps what lies beneath it, and beneath the first of its layers that moves with
  // the still layers drawn before it.
  static void markKeptInside(const Node& node, const std::shared_ptr<HostState>& state, BackdropPass& pass,
                             QPainter& p, LayerTreeMark& mark) {
    KeptBackdrops& kept = node.graph->keptBackdrops();
    if (pass.resumeAt == &node) {
      if (const void* inside = kept.resumesInside(pass)) {
        mark.at = static_cast<const Layer*>(inside);
        mark.restore = [&kept, &pass] { kept.restore(pass); };
      }
      return;
    }
    kept.reached(node, pass, p, state->moves);
    const bool canKeep = state->moves && !pass.resumeAt && (!pass.fromPicture || kept.startedAt(pass, node));
    const Layer* at = canKeep ? state->keepAt : nullptr;
    if (!at) return;
    mark.at = at;
    mark.painter = &p;
    mark.keep = [&node, &kept, &pass, &p, at, held = state.get(), weak = std::weak_ptr<HostState>(state)] {
      const Layer& root = held->view->layer();
      std::optional<LayersBefore> before = layersBefore(root, at, root.currentTime());
      if (!before || !drawSomething(before->states)) return;
      const bool fresh = held->keptAt != at || held->keptBefore != *before;
      if (fresh) {
        held->keptAt = at;
        held->keptAtIndex = before->shape.size();
        held->keptBefore = std::move(*before);
        held->keptStill = true;
        held->beneathKnown.reset();
      }
      kept.keepInside(node, pass, p, at, fresh, [weak] {
        auto alive = weak.lock();
        // A tree changed since the frame (an update, a layout) is looked at by the next one.
        return alive && alive->keptStill && !alive->view->layer().hasTreeChanges();
      });
    };
  }

 private:
  // The update runs once the graph has taken in the whole change, so it sees the new environment.
  void scheduleUpdate(Node& node) const {
    std::weak_ptr<HostState> weak = std::static_pointer_cast<HostState>(node.hooks);
    node.graph->schedule(LifecyclePhase::change, [weak, update = update_] {
      auto state = weak.lock();
      if (!state || !state->node) return;
      Layer& layer = LayerHostAccess::layer(*state->view);
      LayerEngine* engine = state->node->env->get<LayerEngineKey>();
      if (!layer.isRoot() || layer.engine() != engine) layer.makeRoot(engine);
      update(*state->view, *state->node->env);
    });
  }

  detail::MakeHostView make_;
  detail::UpdateHostView update_;
  detail::HostDescription description_;
};

}  // namespace

View detail::makeLayerHost(MakeHostView make, UpdateHostView update, HostDescription description) {
  return View(std::make_shared<LayerHostNode>(std::move(make), std::move(update), std::move(description)));
}

std::vector<LayerHostView*> liveLayerHosts(const ViewGraph& graph) {
  auto it = registry().find(&graph);
  return it == registry().end() ? std::vector<LayerHostView*>{} : it->second;
}

std::uint64_t layerStatesWorkedOutByFrames() { return frameLayerStates(); }

std::size_t liveLayerHostCount() {
  std::size_t n = 0;
  for (const auto& [graph, hosts] : registry()) n += hosts.size();
  return n;
}

}  // namespace vorbel
