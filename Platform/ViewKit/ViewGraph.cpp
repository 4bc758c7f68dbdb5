#include "Platform/ViewKit/ViewGraph.h"

#include "Platform/ViewKit/Internal/Drawing.h"
#include "Platform/ViewKit/Internal/KeptBackdrops.h"
#include "Platform/Base/MainExecutor.h"
#include "Platform/ViewKit/Internal/Responder.h"
#include "Platform/ViewKit/Internal/ViewNode.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <utility>

namespace vorbel {
namespace {

struct Update {
  std::unique_ptr<Node> node;
  bool changed;
};

bool refreshNode(Node& node);
bool passEnvironmentOn(Node& node);
SharedEnvironment childEnvironment(Node& node);

// Sets a flag that says what some view in the node's subtree does: from the node's own answer
// and its children's. A subtree that gains it tells its ancestors at once, as it may have been
// resolved outside a walk from the root (a lazy list's rows, a geometry reader's content). One
// that loses it may leave it set above, which costs a walk, never a view missed.
void noteBelow(Node& node, bool Node::*below, bool own) {
  node.*below = own || std::any_of(node.children.begin(), node.children.end(), [&](const auto& c) { return (*c).*below; });
  if (node.*below)
    for (Node* p = node.parent; p && !(p->*below); p = p->parent) p->*below = true;
}

// Whether a body in the subtree reads keys only bodies read.
void noteReadsBelow(Node& node) { noteBelow(node, &Node::readsBelow, !node.bodyReads.empty()); }

// Whether a view in the subtree takes part in what follows every change.
void noteTakesPartBelow(Node& node) {
  const ViewNode& v = *node.view;
  noteBelow(node, &Node::takesPartBelow, v.asFocusBinding() || v.asPresenter() || v.asPreferenceReader());
}

// A node a new value passed by takes its parent's environment, which must be up to date; its
// children then lag behind it, as it did behind its parent. Walks from the root bring each node
// on their way up to date as they go down.
void freshenEnvironment(Node& node) {
  if (!node.envStale) return;
  node.envStale = false;
  if (node.parent) node.env = childEnvironment(*node.parent);
  node.envChange.reset();
  for (auto& child : node.children) child->envStale = true;
}

// Before a body inside runs where no walk from the root led: every node on the way down.
void freshenPathTo(Node& node) {
  if (node.parent) freshenPathTo(*node.parent);
  freshenEnvironment(node);
}

bool resolveChildrenHere(Node& node, std::vector<KeyedView> flat);

// What the node's container reads of it before it or something inside changes, when it has
// sizes that stand for all it answered (see relaidOutOtherwise).
std::optional<ContainerReading> readingBeforeChange(const Node& node) {
  if (node.cacheCount == 0 || !node.answersComplete) return std::nullopt;
  return containerReading(node);
}

// The node lays out anew after a change in it or inside it; answers whether its ancestors must
// too. They need not when their container reads of it as `before` and, measured again, it gives
// every size and baseline it gave them as before (a reading whose new text keeps its width, a
// text that grew inside a fixed frame): the change stops here, placed and drawn again.
bool relaidOutOtherwise(Node& node, const std::optional<ContainerReading>& before) {
  const bool comparable = before && !before->list && !before->settings && containerReading(node) == *before;
  if (!comparable) {
    node.clearLayoutCache();
    return true;
  }
  return !node.remeasuredAlike();
}

// `redraw`: what the view itself draws may have changed (its description, environment or state).
// `layoutKept`: the view itself lays out as before; its sizes then stay unless its children's
// changed, so a figure whose body runs at every sample costs no layout above it when nothing
// in it moved. `before`: what its container read of it (readingBeforeChange), when known.
// Answers whether the node's sizes changed.
bool resolveNode(Node& node, bool redraw, bool layoutKept = false, const std::optional<ContainerReading>& before = {}) {
  if (redraw && node.view->drawsItself()) node.contentChanged = true;
  if (node.graph) node.graph->interaction().resolved = true;
  node.dirty = false;
  node.dirtyDescendant = false;
  const std::span<const View> held = node.view->heldChildViews();
  const ViewList made = held.empty() ? node.view->childViews(node) : ViewList{};
  const bool madeWhenPlaced = node.view->makesChildrenWhenPlaced();
  if (madeWhenPlaced && layoutKept && node.view->sizesApartFromChildren()) {
    node.markNeedsPlacement();  // placed again to make its children anew
    return false;
  }
  const bool childrenChanged = madeWhenPlaced || resolveChildrenHere(node, flatten(held.empty() ? std::span<const View>(made) : held));
  if (!layoutKept || childrenChanged) return relaidOutOtherwise(node, before);
  if (node.contentChanged) node.markNeedsPlacement();  // placed again to be drawn again
  return false;
}

// The node takes `env`, which differs from its values as `change` says. Equal values are
// shared from then on, and what its view hands on stays as it was.
void takeEnvironment(Node& node, const SharedEnvironment& env, EnvironmentValues::Difference change) {
  if (change == EnvironmentValues::Difference::none && node.handed && node.handed->from.isSameValueAs(node.env))
    node.handed->from = env;
  if (!node.env.isSameValueAs(env)) node.envChange = Node::EnvironmentChange{node.env, change};
  node.env = env;
  node.envStale = false;
}

// How a node's values differ from `env`, which its parent hands it now: known without comparing
// when the parent hands its own values on and the node has those it had before.
EnvironmentValues::Difference differenceFrom(const Node& node, const SharedEnvironment& env, const Node* parent) {
  if (parent && parent->envChange && parent->env.isSameValueAs(env) && parent->envChange->from.isSameValueAs(node.env))
    return parent->envChange->difference;
  return node.env.difference(env);
}

// A node whose description stays, given an environment: nothing to do when it is the same;
// when only values bodies read are new, and not ones its body read, it stays as it is and
// hands them on to the views inside (a new sample beat reaches the figures, not every label
// of a card). Empty when the node must be resolved again; otherwise whether its sizes changed.
std::optional<bool> keepNode(Node& node, const SharedEnvironment& env, std::optional<Axis> axis,
                             EnvironmentValues::Difference change) {
  if (node.dirty || node.stackAxis != axis) return std::nullopt;
  if (change == EnvironmentValues::Difference::none) {
    // It has the newest values, and what is inside lags behind them as before.
    takeEnvironment(node, env, change);
    return node.dirtyDescendant && refreshNode(node);
  }
  if (change == EnvironmentValues::Difference::drawn || node.env->differsIn(*env, node.bodyReads)) return std::nullopt;
  if (!node.readsBelow && !node.dirtyDescendant && node.parent) {
    node.envStale = true;  // nothing inside reads what changed: the subtree is not walked
    return false;
  }
  takeEnvironment(node, env, change);
  return passEnvironmentOn(node);
}

Update updateNode(std::unique_ptr<Node> old, KeyedView kv, const SharedEnvironment& env, std::optional<Axis> axis,
                  Node* parent, ViewGraph* graph) {
  if (old && !old->view->sameKind(*kv.view.node())) old.reset();  // another kind of view: new identity
  if (old) {
    bool sameView = old->view == kv.view.node() || old->view->equals(*kv.view.node());
    const EnvironmentValues::Difference envChange = differenceFrom(*old, env, parent);
    if (sameView) {
      if (std::optional<bool> changed = keepNode(*old, env, axis, envChange)) {
        old->key = std::move(kv.key);
        old->view = kv.view.node();  // equal, but with the newest closures
        return {std::move(old), *changed};
      }
    }
    const std::optional<ContainerReading> before = readingBeforeChange(*old);
    std::shared_ptr<const ViewNode> previous = std::move(old->view);
    old->view = kv.view.node();
    const bool drawnEnvChanged = envChange == EnvironmentValues::Difference::drawn;
    if (!sameView && !old->view->adjustsEnvironmentAlike(*previous)) old->handed.reset();
    if (!sameView || drawnEnvChanged) old->view->updated(*old, *previous);
    bool redraw = old->dirty || drawnEnvChanged || !(sameView || old->view->drawsAlike(*previous));
    // State lives in views with a body, which lay out as their body does.
    bool layoutKept = !drawnEnvChanged && old->stackAxis == axis &&
                      (old->dirty ? old->view->laysOutAsItsChildren() : sameView || old->view->laysOutAlike(*previous));
    takeEnvironment(*old, env, envChange);
    old->stackAxis = axis;
    old->key = std::move(kv.key);
    bool changed = resolveNode(*old, redraw, layoutKept, before);
    return {std::move(old), changed};
  }
  auto node = std::make_unique<Node>();
  node->view = kv.view.node();
  node->env = env;
  node->key = std::move(kv.key);
  node->stackAxis = axis;
  node->parent = parent;
  node->graph = graph;
  node->view->appeared(*node);
  resolveNode(*node, true);
  return {std::move(node), true};
}

// The environment a node hands its children: its own, or its own with the values its view
// sets, made anew only when either changed.
SharedEnvironment childEnvironment(Node& node) {
  if (!node.view->adjustsEnvironment()) return node.env;
  if (!node.handed || !node.handed->from.isSameValueAs(node.env)) {
    EnvironmentValues adjusted = *node.env;
    node.view->adjustEnvironment(adjusted);
    node.handed = Node::HandedEnvironment{node.env, SharedEnvironment(std::move(adjusted))};
  }
  return node.handed->values;
}

// The node's environment changed in values only bodies read: its children take it, each
// resolved again only where something it depends on changed. Every child is visited, so any
// state change waiting inside is taken in too.
bool passEnvironmentOn(Node& node) {
  const SharedEnvironment env = childEnvironment(node);
  std::optional<Axis> axis = node.view->childStackAxis(node);
  const std::optional<ContainerReading> before = readingBeforeChange(node);
  node.dirtyDescendant = false;
  bool changed = false;
  for (auto& child : node.children) {
    if (std::optional<bool> kept = keepNode(*child, env, axis, differenceFrom(*child, env, &node))) {
      changed = *kept || changed;
      continue;
    }
    KeyedView same{child->key, View(child->view)};
    Update u = updateNode(std::move(child), std::move(same), env, axis, &node, node.graph);
    child = std::move(u.node);
    changed = u.changed || changed;
  }
  noteReadsBelow(node);
  return changed && relaidOutOtherwise(node, before);
}

bool refreshNode(Node& node) {
  const std::optional<ContainerReading> before = readingBeforeChange(node);
  if (node.dirty) return resolveNode(node, true, node.view->laysOutAsItsChildren(), before);
  node.dirtyDescendant = false;
  bool changed = false;
  for (auto& child : node.children)
    if (child->dirty || child->dirtyDescendant) {
      freshenEnvironment(*child);
      changed = refreshNode(*child) || changed;
    }
  return changed && relaidOutOtherwise(node, before);
}

void pruneEmpty(std::vector<AccessibilityNode>& nodes) {
  std::vector<AccessibilityNode> kept;
  for (auto& n : nodes) {
    pruneEmpty(n.children);
    bool empty = n.label.empty() && n.value.empty() && n.identifier.empty() && n.children.empty() && n.actions.empty() &&
                 !n.activate && !n.increment;
    if (!empty) kept.push_back(std::move(n));
  }
  nodes = std::move(kept);
}

const Node* findIdentified(const Node& node, const std::string& id) {
  if (const std::string* own = node.view->identifier(); own && *own == id) return &node;
  for (const auto& c : node.children)
    if (const Node* n = findIdentified(*c, id)) return n;
  return nullptr;
}

// A removed view starts a removal transition when it, or the one view inside it (and so on),
// has one.
bool beginsRemoval(Node& node) {
  for (Node* n = &node; n; n = n->children.size() == 1 ? n->children[0].get() : nullptr)
    if (n->view->beginRemoval(*n)) return true;
  return false;
}

// State writes into a departing view change nothing.
void forgetState(Node& node) {
  if (node.state) node.state->node = nullptr;
  for (auto& c : node.children) forgetState(*c);
}

bool animated(const Transaction& t) { return t.animation && !t.disablesAnimations; }

std::size_t countNodes(const Node& node) {
  std::size_t n = 1;
  for (const auto& c : node.children) n += countNodes(*c);
  return n;
}

}  // namespace

bool resolveChildren(Node& node, const ViewList& views) { return resolveKeyedChildren(node, flatten(views)); }

bool resolveKeyedChildren(Node& node, std::vector<KeyedView> flat) {
  freshenPathTo(node);
  return resolveChildrenHere(node, std::move(flat));
}

std::vector<KeyedView> flatten(std::span<const View> views) {
  std::vector<KeyedView> flat;
  flat.reserve(views.size());
  for (std::size_t i = 0; i < views.size(); ++i) views[i].node()->flattenInto({i, {}}, flat, views[i]);
  return flat;
}

namespace {

// Whether the child takes that view: same identity and kind of view.
bool takes(const Node& child, const KeyedView& kv) { return child.key == kv.key && child.view->sameKind(*kv.view.node()); }

// Whether each view takes the child in its own place, as when a body runs again with new values:
// the children are then brought up to date where they stand, their list kept.
bool takenInPlace(const std::vector<std::unique_ptr<Node>>& children, const std::vector<KeyedView>& flat) {
  if (children.size() != flat.size()) return false;
  for (std::size_t j = 0; j < flat.size(); ++j)
    if (!takes(*children[j], flat[j])) return false;
  return true;
}

// Each view brings the child in its place up to date (takenInPlace): the list stays as it is.
bool updateInPlace(Node& node, std::vector<KeyedView>& flat, const SharedEnvironment& env, std::optional<Axis> axis) {
  bool changed = false;
  for (std::size_t j = 0; j < flat.size(); ++j) {
    Update u = updateNode(std::move(node.children[j]), std::move(flat[j]), env, axis, &node, node.graph);
    changed = u.changed || changed;
    node.children[j] = std::move(u.node);
  }
  return changed;
}

// A new list: children found by identity and kind wherever they were, new ones made, the
// others removed (kept while a removal transition runs).
bool relist(Node& node, std::vector<KeyedView>& flat, const SharedEnvironment& env, std::optional<Axis> axis) {
  std::vector<std::unique_ptr<Node>> old = std::move(node.children);
  node.children.clear();
  node.children.reserve(flat.size());
  bool changed = old.size() != flat.size();
  for (std::size_t j = 0; j < flat.size(); ++j) {
    auto matches = [&](const std::unique_ptr<Node>& n) { return n && takes(*n, flat[j]); };
    std::unique_ptr<Node> previous;
    if (j < old.size() && matches(old[j])) {
      previous = std::move(old[j]);
    } else {
      for (auto& candidate : old)
        if (matches(candidate)) {
          previous = std::move(candidate);
          changed = true;  // moved: drawn in another order, even where it stays
          if (previous->placed) node.graph->addDamage(previous->bounds);
          break;
        }
    }
    Update u = updateNode(std::move(previous), std::move(flat[j]), env, axis, &node, node.graph);
    changed = changed || u.changed;
    node.children.push_back(std::move(u.node));
  }
  for (auto& leftover : old)
    if (leftover) {
      changed = true;
      if (!leftover->placed) continue;
      if (beginsRemoval(*leftover)) {
        leftover->isDeparting = true;
        forgetState(*leftover);
        node.departing.push_back(std::move(leftover));
        continue;
      }
      node.graph->addDamage(leftover->bounds);
    }
  return changed;
}

bool resolveChildrenHere(Node& node, std::vector<KeyedView> flat) {
  const SharedEnvironment env = childEnvironment(node);
  std::optional<Axis> axis = node.view->childStackAxis(node);
  const bool changed = takenInPlace(node.children, flat) ? updateInPlace(node, flat, env, axis) : relist(node, flat, env, axis);
  noteReadsBelow(node);
  noteTakesPartBelow(node);
  return changed;
}

}  // namespace

namespace detail {
void markStateChanged(StateBox& box) {
  Node* node = box.node;
  if (!node) return;
  node->dirty = true;
  for (Node* p = node->parent; p; p = p->parent) p->dirtyDescendant = true;
  if (node->graph) node->graph->stateChanged();
}

void markStateChangedFromAnyThread(const std::shared_ptr<StateBox>& box) {
  Node* node = box->node;
  if (!node || !node->graph) return;
  MainExecutor* executor = node->graph->mainExecutor();
  if (executor && std::this_thread::get_id() != node->graph->thread()) {
    // The write keeps the transaction it was made in (an animated change animates).
    executor->post([weak = std::weak_ptr<StateBox>(box), transaction = currentTransaction()] {
      if (auto b = weak.lock()) withTransaction(transaction, [&] { markStateChanged(*b); });
    });
    return;
  }
  markStateChanged(*box);
}
}  // namespace detail

ViewGraph::ViewGraph(EnvironmentValues environment)
    : backdrops_(std::make_unique<KeptBackdrops>()),
      environment_(std::move(environment)),
      interaction_(std::make_unique<Interaction>()) {}
// Closing the graph ends its views: they disappear and their tasks are cancelled.
ViewGraph::~ViewGraph() {
  for (auto& [key, node] : interaction_->presented)
    if (interaction_->host) interaction_->host->dismiss(key);
  root_.reset();
  runLifecycle();
}

DeadlineQueue& ViewGraph::deadlineQueue(const Clock& clock) {
  for (auto& [kept, queue] : deadlineQueues_)
    if (kept == &clock) return *queue;
  return *deadlineQueues_.emplace_back(&clock, std::make_unique<DeadlineQueue>(clock)).second;
}

void ViewGraph::schedule(LifecyclePhase phase, std::function<void()> work) {
  pending_[int(phase)].push_back(std::move(work));
}

// Lifecycle work may write state or change what is shown; work it schedules runs in this pass.
void ViewGraph::runLifecycle() {
  if (running_) return;
  running_ = true;
  for (bool more = true; more;) {
    more = false;
    for (auto& phase : pending_) {
      if (phase.empty()) continue;
      auto batch = std::move(phase);
      phase.clear();
      for (auto& work : batch) work();
      more = true;
      break;  // an earlier phase may have gained work
    }
  }
  running_ = false;
}

void ViewGraph::setEnvironment(EnvironmentValues environment) {
  environment_ = SharedEnvironment(std::move(environment));
  backdrops_->clear();  // another scale or look
}

void ViewGraph::setKeepsPictures(bool keeps) {
  keepsPictures_ = keeps;
  if (!keeps) backdrops_->clear();
}

std::size_t ViewGraph::keptBackdropPixels() const { return backdrops_->keptPixels(); }

void ViewGraph::dropKeptBackdrops() { backdrops_->clear(); }

// Runs `body` in the transaction of the changes being taken in, when they were animated.
template <class Body>
void ViewGraph::inTransaction(Body&& body) {
  if (transaction_)
    withTransaction(*transaction_, std::forward<Body>(body));
  else
    body();
}

bool ViewGraph::update(const View& root) {
  invalidated_ = false;
  notePlacement();
  if (animated(currentTransaction())) transaction_ = currentTransaction();
  bool changed = false;
  const bool placementPending = root_ && root_->awaitsPlacement();
  inTransaction([&] {
    Update u = updateNode(std::move(root_), KeyedView{{0, {}}, root}, environment_, std::nullopt, nullptr, this);
    root_ = std::move(u.node);
    changed = u.changed || (root_->awaitsPlacement() && !placementPending);  // sizes kept, something to draw anew
    runLifecycle();
  });
  return changed;
}

void ViewGraph::release() {
  if (!root_) return;
  for (auto& [key, node] : interaction_->presented)
    if (interaction_->host) interaction_->host->dismiss(key);
  interaction_->presented.clear();
  root_.reset();
  runLifecycle();
  backdrops_->clear();
  auto kept = std::make_unique<Interaction>();
  kept->host = interaction_->host;
  kept->focusedId = interaction_->focusedId;
  kept->receivesKeys = interaction_->receivesKeys;
  interaction_ = std::move(kept);
  animating_.clear();
  transaction_.reset();
  invalidated_ = false;
  size_ = {};
  deadlineQueues_.clear();
}

bool ViewGraph::refresh() {
  invalidated_ = false;
  if (!root_) return false;
  if (needsRefresh()) notePlacement();
  bool changed = false;
  const bool placementPending = root_->awaitsPlacement();
  inTransaction([&] {
    changed = (root_->dirty || root_->dirtyDescendant) && (refreshNode(*root_) || (root_->awaitsPlacement() && !placementPending));
    runLifecycle();
  });
  return changed;
}

bool ViewGraph::needsRefresh() const { return root_ && (root_->dirty || root_->dirtyDescendant); }

void ViewGraph::stateChanged() {
  if (animated(currentTransaction())) transaction_ = currentTransaction();
  if (invalidated_) return;
  invalidated_ = true;
  if (onInvalidate_) onInvalidate_();
}

Size ViewGraph::sizeThatFits(ProposedSize proposal) { return root_ ? root_->measure(proposal) : Size{}; }

void ViewGraph::layout(Size size) {
  if (!root_) return;
  inTransaction([&] {
    advanceAnimations();
    if (size != size_) addDamage({{0, 0}, size.width > size_.width || size.height > size_.height ? size : size_});
    root_->place({0, 0}, size);
    size_ = size;
    interaction_->layoutNeeded = false;
    runLifecycle();  // views a geometry reader made for its size
    // Focus bindings and presentations follow views: an animation frame resolves none.
    if (std::exchange(interaction_->resolved, false)) afterChange();
  });
  if (!needsRefresh()) transaction_.reset();  // taken in and laid out
}

void ViewGraph::addAnimatingView(Node& node, bool wakesItself) {
  for (const auto& a : animating_)
    if (Node::from(a.node) == &node) return;
  animating_.push_back({node.handle(), wakesItself});
}

bool ViewGraph::isAnimating() const {
  for (const auto& a : animating_)
    if (!a.wakesItself && Node::from(a.node)) return true;
  return false;
}

// Each view that animates marks what it places and damages what it draws anew; a departing
// view whose transition is over goes for good.
void ViewGraph::advanceAnimations() {
  if (animating_.empty()) return;
  // Most stay: hosted layers move for seconds after each sample.
  std::vector<Animating>& views = advancing_;
  views.swap(animating_);
  animating_.reserve(views.size());
  std::vector<Node*> gone;
  for (auto& a : views) {
    Node* n = Node::from(a.node);
    if (!n) continue;
    if (n->view->advanceAnimation(*n)) {
      animating_.push_back(std::move(a));
      continue;
    }
    if (a.wakesItself) continue;  // still now: it comes back by itself when it moves
    while (n && !n->isDeparting) n = n->parent;
    if (n && std::find(gone.begin(), gone.end(), n) == gone.end()) gone.push_back(n);
  }
  views.clear();
  // Outer departing views first: an inner one goes with its outer one.
  std::sort(gone.begin(), gone.end(), [](Node* a, Node* b) {
    auto depth = [](Node* n) { int d = 0; for (; n; n = n->parent) ++d; return d; };
    return depth(a) < depth(b);
  });
  std::vector<std::weak_ptr<Node*>> handles;
  for (Node* n : gone) handles.push_back(n->handle());
  for (const auto& h : handles) {
    Node* n = Node::from(h);
    if (!n) continue;
    addDamage(n->bounds);
    auto& list = n->parent->departing;
    std::erase_if(list, [n](const std::unique_ptr<Node>& d) { return d.get() == n; });
  }
}

bool ViewGraph::needsLayout() const { return interaction_->layoutNeeded || (root_ && root_->awaitsPlacement()); }

std::optional<Rect> ViewGraph::takeDamage() { return std::exchange(interaction_->damage, {}).bounds(); }

std::vector<Rect> ViewGraph::takeDamagedAreas() { return std::exchange(interaction_->damage, {}).rects(); }

void ViewGraph::addDamage(const Rect& r, const Node* source) {
  interaction_->addDamage(r);
  backdrops_->damaged(r, source);
}

void ViewGraph::setNeedsDisplay(Node& node, bool placement) {
  addDamage(node.bounds.insetBy(-4, -4));
  if (placement) {
    node.markNeedsPlacement();
    interaction_->layoutNeeded = true;
  }
  if (onInvalidate_ && !invalidated_) {
    invalidated_ = true;
    onInvalidate_();
  }
}

void ViewGraph::draw(QPainter& painter, std::optional<Rect> dirty) const {
  if (!root_) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  DrawContext cx{&painter, std::sqrt(std::abs(painter.transform().determinant())), dirty,
                 Node::from(interaction_->focused), interaction_->receivesKeys, keepsPictures_};
  std::optional<BackdropPass> pass = keepsPictures_ && dirty ? backdrops_->begin(painter, *dirty, size_) : std::nullopt;
  cx.backdrop = pass ? &*pass : nullptr;
  if (dirty) painter.setClipRect(QRectF(dirty->minX(), dirty->minY(), dirty->width(), dirty->height()), Qt::IntersectClip);
  drawNode(*root_, cx);
  if (pass && pass->resumeAt) {
    // The host the picture lies beneath was not drawn: everything is, from the start.
    backdrops_->drop(*pass);
    pass->resumeAt = nullptr;
    drawNode(*root_, cx);
  }
  painter.restore();
}

AccessibilityNode ViewGraph::accessibilityTree() const {
  AccessibilityNode tree;
  if (!root_) return tree;
  tree.frame = root_->frame;
  root_->view->accessibility(*root_, tree.children);
  pruneEmpty(tree.children);
  return tree;
}

std::optional<Rect> ViewGraph::frameOf(const std::string& identifier) const {
  if (!root_) return std::nullopt;
  if (const Node* n = findIdentified(*root_, identifier)) return n->frame;
  return std::nullopt;
}

std::size_t ViewGraph::nodeCount() const { return root_ ? countNodes(*root_) : 0; }

}  // namespace vorbel
