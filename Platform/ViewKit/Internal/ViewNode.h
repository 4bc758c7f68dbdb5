#pragma once
// Inside the view kit: the description behind a View (ViewNode) and the live node it
// becomes in a view graph (Node), with identity, environment, state, layout and frame.
#include "Platform/ViewKit/View.h"

#include <array>
#include <string>
#include <cstdint>
#include <memory>
#include <optional>
#include <typeinfo>
#include <span>
#include <vector>

namespace vorbel {

struct Node;
class ViewGraph;
struct DrawContext;
struct KeyPress;
enum class KeyPressResult;

// Where a child sits among its siblings: its place in the written list and any explicit id.
struct ChildKey {
  std::uint64_t slot = 0;
  ViewId id;
  bool operator==(const ChildKey&) const = default;
};
struct KeyedView {
  ChildKey key;
  View view;
};

enum class NodeKind { normal, empty, group, spacer, divider };

struct Placement {
  Node* node = nullptr;
  ProposedSize proposal;
  Rect frame;  // relative to the parent's top-leading corner
};
struct LayoutPlan {
  Size size;
  std::vector<Placement> children;
};

class ViewNode {
 public:
  virtual ~ViewNode() = default;
  virtual NodeKind kind() const { return NodeKind::normal; }
  // Whether a live node made for `other` can be updated to this description (keeps state).
  virtual bool sameKind(const ViewNode& other) const { return typeid(*this) == typeid(other); }
  // Field equality; the caller has checked sameKind.
  virtual bool equals(const ViewNode& other) const = 0;

  // Resolution: the child descriptions (before flattening) and what they see. A description
  // that holds them as they are lends them (resolving reads them often); one that makes them
  // (a body, a geometry reader) lends none and makes them when asked.
  virtual std::span<const View> heldChildViews() const { return {}; }
  virtual ViewList childViews(Node&) const { return {}; }
  virtual void adjustEnvironment(EnvironmentValues&) const {}
  virtual bool adjustsEnvironment() const { return false; }  // whether adjustEnvironment changes anything
  // Whether it sets the same values as `previous` (of the same kind) whatever the views inside.
  virtual bool adjustsEnvironmentAlike(const ViewNode& /*previous*/) const { return true; }
  // The stack axis the children see (Spacer reads it). Unary modifiers pass theirs on.
  virtual std::optional<Axis> childStackAxis(const Node& node) const;
  // Group views stand for their children; others for themselves.
  virtual void flattenInto(ChildKey key, std::vector<KeyedView>& out, const View& self) const;
  // Whether flattening gives this view alone, under the key it is given, and no modifier goes
  // inside it (so not a group, a list, a view with a body or one with an id).
  virtual bool flattensAsItself() const { return true; }
  // Unary modifiers can wrap each view of a group they are applied to.
  virtual std::shared_ptr<const ViewNode> rewrapped(const View&) const { return nullptr; }
  // A view whose body may be several views takes a modifier inside, onto each view of its
  // body (absent: the modifier wraps this view).
  virtual std::shared_ptr<const ViewNode> withModifier(const class UnaryNode&) const { return nullptr; }
  // Whether the live node stands for its children when it has other than exactly one (a body
  // of several views): containers then lay those children out as their own.
  virtual bool passesListThrough() const { return false; }
  // Whether it is a UnaryNode (asked where layout walks chains of wrappers: cheaper than a cast).
  virtual bool isUnary() const { return false; }
  // Whether it makes its children while it places them (a geometry reader for its size, a lazy
  // stack the rows in view): a new description then leaves them to the next placement, which
  // takes them in with their identity, state and pictures, instead of dropping them first.
  virtual bool makesChildrenWhenPlaced() const { return false; }
  // Whether its sizes and baselines never depend on its children (it takes what it is offered):
  // a new description that lays out alike then leaves the sizes around it, even when its
  // children are made anew when it is placed.
  virtual bool sizesApartFromChildren() const { return false; }

  // Layout.
  virtual Size sizeThatFits(Node& node, ProposedSize proposal) const;
  virtual LayoutPlan plan(Node& node, ProposedSize proposal) const;
  virtual void placeChildren(Node& node, ProposedSize proposal) const;
  // The children as plan() lays them out for `proposal`, moved by `shift` (the default placement
  // with no shift).
  void placePlanned(Node& node, ProposedSize proposal, Point shift) const;
  // Baseline from the view's top for that proposal; absent when the view has no text.
  virtual std::optional<double> baseline(Node& node, ProposedSize proposal, bool last) const;
  virtual std::optional<double> layoutPriority(const Node& node) const;

  // Drawing and accessibility.
  virtual void draw(const Node& node, DrawContext& cx) const;
  virtual void accessibility(const Node& node, std::vector<AccessibilityNode>& out) const;
  // The accessibility identifier this node sets, if any (tests find frames by it).
  virtual const std::string* identifier() const { return nullptr; }
  // How far the view draws beyond its subtree's frames (shadows, rings), in points.
  virtual double overhang(const Node&) const { return 0; }

  // The roles the graph looks for after every change (see Interactive.h), found by a virtual
  // call: a cast on every node of a window cost more than the change.
  virtual const class FocusBinding* asFocusBinding() const { return nullptr; }
  virtual const class Presenter* asPresenter() const { return nullptr; }
  virtual const class PreferenceReader* asPreferenceReader() const { return nullptr; }

  // Hit testing: whether the view itself takes the pointer at `p` (absolute points), and
  // whether its children can (a child shown, hit-testing allowed, inside a clip).
  virtual bool hitsSelf(const Node&, Point) const { return false; }
  virtual bool childrenHit(const Node&, Point) const { return true; }
  virtual bool childShown(const Node&, std::size_t) const { return true; }
  // Whether its latest placement placed the child at `i` (a view that fits places its choice).
  virtual bool childPlaced(const Node&, std::size_t) const { return true; }
  // Whether nothing inside shows outside the view's frame (a scroll view, a clip).
  virtual bool clipsToFrame() const { return false; }
  // Whether the view paints under its children itself (a shadow, a bezel): their pictures kept
  // (KeptBackdrops.h) cannot skip it.
  virtual bool paintsUnderChildren() const { return false; }
  // Whether the view sets something its container reads besides sizes and baselines (a layout
  // priority, an alignment guide, a grid row's or cell's settings).
  virtual bool setsWhatContainersRead() const { return false; }
  // Children drawn later lie on top; a background lies under its content.
  virtual bool drawsChildrenInOrder() const { return true; }
  // Whether the view draws anything itself or changes how its children are drawn (a clip, an
  // opacity, a shadow, their order). A view that only lays out and draws its children answers
  // false: resolved anew, it leaves the redrawing to the children that changed or moved, so a
  // new reading deep inside a window redraws that reading, not the window.
  virtual bool drawsItself() const { return true; }
  // Whether this description (of the same kind as `previous`) draws what `previous` drew, its
  // children aside.
  virtual bool drawsAlike(const ViewNode& previous) const { return equals(previous); }
  // Whether this description (of the same kind as `previous`) sizes and places as `previous`
  // did, its children aside.
  virtual bool laysOutAlike(const ViewNode& previous) const { return equals(previous); }
  // Whether the view sizes and places exactly as its children do, whatever its description or
  // state (a view with a body).
  virtual bool laysOutAsItsChildren() const { return false; }

  // Lifecycle: a live node was made for this description, took it in place of `previous`
  // (not equal to it, or equal in an environment that draws differently), or is about to end.
  virtual void appeared(Node&) const {}
  virtual void updated(Node&, const ViewNode& /*previous*/) const {}
  // After an update that redraws the view where it stands: the part of it (absolute points)
  // that draws differently, when the view can tell that only a part does; none, all of it.
  // Asked once per placement, which forgets it.
  virtual std::optional<Rect> takeRedrawnPart(Node&) const { return std::nullopt; }
  virtual void disappearing(Node&) const {}

  // Animation. The node (already moved) is being moved by `delta` with everything inside, as a
  // view whose layout did not change is; answers how far its children move (a view that
  // animates its moves keeps them where they are shown).
  virtual Point translatingChildren(Node&, Point delta) const { return delta; }
  // A view registered with ViewGraph::addAnimatingView, at the start of each layout: it marks
  // what it must place again and damages what it draws differently; false once it is still.
  virtual bool advanceAnimation(Node&) const { return false; }
  // The view is being removed: true when it starts a removal transition, so it is kept drawing
  // (not placed, hit or read by a screen reader) until advanceAnimation says it is done.
  virtual bool beginRemoval(Node&) const { return false; }
};

// A view with one content child: padding, frames, effects, environment settings.
class UnaryNode : public ViewNode {
 public:
  explicit UnaryNode(View content)
      : content_(std::move(content)), contentFlattensAsItself_(content_.node()->flattensAsItself()) {}
  bool isUnary() const final { return true; }
  const View& content() const { return content_; }
  // A modifier that makes its child from its content (a bordered button) overrides this to lend
  // none, or its childViews is never asked.
  std::span<const View> heldChildViews() const override { return {&content_, 1}; }
  std::optional<Axis> childStackAxis(const Node& node) const override;
  std::optional<double> layoutPriority(const Node& node) const override;
  void flattenInto(ChildKey key, std::vector<KeyedView>& out, const View& self) const override;
  bool flattensAsItself() const override { return contentFlattensAsItself_; }
  // This modifier applied to `v` (inside it, when `v` takes modifiers onto its body's views).
  View appliedTo(const View& v) const;

 protected:
  bool contentEquals(const UnaryNode& o) const { return content_ == o.content_; }
  // The content changes only here, which notes once how it flattens: a chain of modifiers
  // around a plain view then flattens without walking the chain to its end.
  void setContent(View content) {
    content_ = std::move(content);
    contentFlattensAsItself_ = content_.node()->flattensAsItself();
  }

 private:
  View content_;
  bool contentFlattensAsItself_ = false;
};

// Generates rewrapped() for a unary modifier by copying it with new content.
template <class Derived>
class Modifier : public UnaryNode {
 public:
  using UnaryNode::UnaryNode;
  std::shared_ptr<const ViewNode> rewrapped(const View& content) const override {
    auto copy = std::make_shared<Derived>(static_cast<const Derived&>(*this));
    copy->setContent(content);
    return copy;
  }
  // Alike when its own values are: `previous` around this content is equal to it.
  bool drawsAlike(const ViewNode& previous) const override { return sameOwnValues(previous); }
  bool laysOutAlike(const ViewNode& previous) const override { return sameOwnValues(previous); }

 protected:
  // Compares with a copy of `previous` around this content made on the stack: a copy on the
  // heap for every modifier of each new description cost more than the comparison.
  bool sameOwnValues(const ViewNode& previous) const {
    if (typeid(previous) != typeid(Derived)) {
      auto same = previous.rewrapped(content());
      return same && this->equals(*same);
    }
    Derived same = static_cast<const Derived&>(previous);
    same.setContent(content());
    return this->equals(same);
  }
};

namespace detail {
struct StateBox {
  std::vector<std::shared_ptr<void>> values;
  Node* node = nullptr;  // cleared when the node ends, so late writes do nothing
};
}  // namespace detail

struct LayoutCacheEntry {
  ProposedSize proposal;
  Size size;
};
struct BaselineAnswer {
  ProposedSize proposal;
  bool last = false;
  std::optional<double> value;
};

struct Node {
  ~Node();
  std::shared_ptr<const ViewNode> view;
  SharedEnvironment env;
  // What a view that sets values hands the nodes inside, and the values it was made from: kept
  // while the node's values and its view's settings stay, so the nodes inside keep sharing it.
  struct HandedEnvironment {
    SharedEnvironment from;
    SharedEnvironment values;
  };
  std::optional<HandedEnvironment> handed;
  // The values the node had before its latest ones and how they differ: nodes inside that still
  // have them learn how their new values differ without comparing them again.
  struct EnvironmentChange {
    SharedEnvironment from;
    EnvironmentValues::Difference difference;
  };
  std::optional<EnvironmentChange> envChange;
  ChildKey key;
  std::optional<Axis> stackAxis;
  Node* parent = nullptr;
  ViewGraph* graph = nullptr;
  std::vector<std::unique_ptr<Node>> children;
  std::vector<std::unique_ptr<Node>> departing;  // removed children still drawn by a transition
  bool isDeparting = false;
  std::shared_ptr<detail::StateBox> state;  // made on first use by a body
  bool dirty = false;            // own state changed: the body runs again
  bool dirtyDescendant = false;  // some node inside changed state
  int chosen = -1;               // which candidate a ViewThatFits shows
  Rect frame;                    // absolute, in the root's points, snapped to the pixel grid
  // Where the layout put it before snapping. Children are placed from it, and every edge is
  // snapped from its own exact position, so neighbours share an edge and rounding never adds
  // up with depth.
  Rect exactFrame;
  ProposedSize placedProposal;   // the proposal the node was placed with
  std::shared_ptr<void> scratch; // a view's own layout cache, dropped with the layout cache
  std::shared_ptr<void> hooks;   // a view's own lasting state (a running task, a scroll offset)
  Rect bounds;                   // where the subtree draws: its frames and any overhang
  bool contentChanged = true;    // resolved anew since it was last placed: its area is redrawn
  std::vector<const void*> bodyReads;  // the keys only bodies read that its body last read
  // Some body in the subtree reads keys only bodies read (may be set where none does any more).
  bool readsBelow = false;
  // The environment may lag behind the parent's in keys only bodies read: none inside reads
  // them, so a new sample beat passed it by. Brought up to date before a body inside runs.
  bool envStale = false;
  // Some view in the subtree is a focus binding, a presenter or a preference reader, which the
  // graph visits after every change (may be set where none is any more).
  bool takesPartBelow = false;

  // A handle that expires with the node, for event targets kept between events.
  std::weak_ptr<Node*> handle() {
    if (!self) self = std::make_shared<Node*>(this);
    return self;
  }
  static Node* from(const std::weak_ptr<Node*>& h) {
    auto p = h.lock();
    return p ? *p : nullptr;
  }
  std::shared_ptr<Node*> self;

  // The size chosen for a proposal (cached until the node or anything inside changes).
  Size measure(ProposedSize proposal);
  // Places the view with its top-leading corner at `origin` (absolute), for `proposal`.
  void place(Point origin, ProposedSize proposal);
  // The baseline for that proposal (noted as an answer given, see remeasuredAlike).
  std::optional<double> baseline(ProposedSize proposal, bool last);
  double priority() const { return view->layoutPriority(*this).value_or(0); }
  // Drops the layout cache, as the node's ancestors drop theirs (or measure it anew).
  void clearLayoutCache();
  // Drops the cached sizes only (the view's own layout cache stays), leaving its ancestors'.
  void forgetSizes() {
    dropAnswers();
    answersComplete = false;
  }
  // Drops the layout cache and measures the node again for every proposal its sizes and
  // baselines were asked for: true when each answer is as before, so what its ancestors worked
  // out from them holds (a reading whose new text keeps its width).
  bool remeasuredAlike();
  // The node must be laid out and placed again at the next layout; its ancestors only lead
  // there (placementInside).
  void markNeedsPlacement();
  // Whether the next layout must visit the node: for itself or for a node inside.
  bool awaitsPlacement() const { return needsPlacement || placementInside; }
  // Takes the place its container worked out from its children (a list, a grid row), exact
  // and snapped to pixels: the container placed what is inside.
  void cover(const Rect& exact, const Rect& snapped);
  // Moves the node and what is inside; true when its bounds simply moved along.
  bool translate(double dx, double dy);
  void updateBounds();
  void damage(const Rect& r);
  bool needsPlacement = true;
  // Some node inside must be placed again, while this one's own layout holds (what it was
  // proposed, its size, what its children answered): only the marked children are placed again,
  // each where it was and for what it was proposed, so a new reading deep inside a window costs
  // the path down to it, not the layout of every container on the way.
  bool placementInside = false;
  bool placed = false;
  bool covered = false;  // placed by its container through its children (see cover)

  std::array<LayoutCacheEntry, 4> cache;
  int cacheCount = 0;
  int cacheNext = 0;
  std::vector<BaselineAnswer> baselines;  // given since the sizes were last dropped
  // Whether the sizes and baselines kept are all the node gave since its ancestors last worked
  // theirs out anew: none pushed out by newer ones, none forgotten while theirs stayed.
  bool answersComplete = true;

 private:
  // Places again the marked nodes inside, each where it was; marks the node itself when one
  // of them cannot be placed that way (its container works out its place).
  void placeMarkedInside();
  void dropAnswers() {
    cacheCount = 0;
    cacheNext = 0;
    baselines.clear();
  }
};

// Draws a node (skipping it when it lies outside the area being redrawn), and the focus ring
// of the focused view.
void drawNode(const Node& node, DrawContext& cx);
void drawFocusRing(const Node& node, DrawContext& cx);
// The part of a placed node's bounds that the views around it let show (absolute points);
// none when a scroll view or a clip hides all of it.
std::optional<Rect> visibleBounds(const Node& node);

// The accessibility identifier set on the view itself or on a modifier around it alone (not one
// set on a container it sits in); null when there is none.
const std::string* ownIdentifier(const Node& node);

// Whether a live node stands for several (or no) subviews rather than one.
bool isList(const Node& node);
// What a container reads of a subview besides its sizes and baselines.
struct ContainerReading {
  double priority = 0;
  bool list = false;
  bool settings = false;  // set on it or on a view it wraps (setsWhatContainersRead)
  bool operator==(const ContainerReading&) const = default;
};
ContainerReading containerReading(const Node& node);
// The subviews a container lays out: its children, with lists spread into their views.
std::vector<Node*> subviews(Node& node);
void collectSubviews(Node& node, std::vector<Node*>& out);
// Calls `f` with each of those subviews in turn, gathering none (layout asks for them often).
template <class F>
void forEachSubview(Node& node, F&& f) {
  for (auto& child : node.children) {
    if (isList(*child))
      forEachSubview(*child, f);
    else
      f(child.get());
  }
}

// The value of a vertical or horizontal alignment guide of a child measured at `size`,
// its own (alignmentGuide) when it sets one.
double verticalGuide(Node& child, VerticalAlignment a, ProposedSize proposal, Size size);
double horizontalGuide(Node& child, HorizontalAlignment a, ProposedSize proposal, Size size);
// The default value of a horizontal guide for a box of that size.
double horizontalGuide(HorizontalAlignment a, Size size);
// Position of a child of `size` inside `bounds` for a two-dimensional alignment.
Point alignedOrigin(Node& child, Alignment a, ProposedSize proposal, Size size, Size bounds);

}  // namespace vorbel

namespace vorbel {
// Brings `node`'s children up to date with `views` (flattened), keeping the nodes (and state)
// of children whose identity and kind match. True when anything inside changed.
bool resolveChildren(Node& node, const ViewList& views);
// The same for views already flattened with their keys (a lazy stack's visible rows).
bool resolveKeyedChildren(Node& node, std::vector<KeyedView> flat);
std::vector<KeyedView> flatten(std::span<const View> views);
}  // namespace vorbel
