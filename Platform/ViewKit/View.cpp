/*
 * Lays out, draws and modifies a tree of views. A ViewNode describes a view and is shared, while a
 * Node holds what became of it: cached answers, frames, bounds and children. Node::place measures,
 * then has the view place its children, by default from the plan() that also gives sizes and
 * baselines, so the three agree. A change marks the node and its ancestors; the next placement
 * goes into marked nodes and reports changed areas to the graph as damage, and drawing skips what
 * lies outside the dirty area. The public modifiers wrap a view in a further node.
 */
#include "Platform/ViewKit/View.h"

#include "Platform/Base/Observable.h"
#include "Platform/ViewKit/Internal/Drawing.h"
#include "Platform/ViewKit/Internal/KeptBackdrops.h"
#include "Platform/ViewKit/Internal/ViewNode.h"
#include "Platform/ViewKit/Layers/GaussianBlur.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/ViewGraph.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vorbel {

// The platform's spacing between neighbours when a stack names none.
constexpr double kDefaultSpacing = 8;

// ---------------------------------------------------------------------------------------------
// Node and the ViewNode defaults

Node::~Node() {
  // The state box is shared and can outlive the node, so its pointer back is cleared: a state
  // change that comes late finds null instead of a destroyed node.
  if (state) state->node = nullptr;
  // Told from the destructor's body, while the node's members, its children among them, still
  // exist.
  if (view && graph) view->disappearing(*this);
}

void Node::clearLayoutCache() {
  dropAnswers();
  answersComplete = true;  // the ancestors work theirs out anew from what it answers next
  // Views keep derived data here, a text its layouts for instance, which were worked out from the
  // former view and environment.
  scratch.reset();
  markNeedsPlacement();
}

// Tells whether the node still gives the answers it gave before a change, in which case what was
// worked out from them still holds. The old answers are set aside, the cache is cleared and the
// same questions are asked again, which also fills the cache anew. With nothing measured yet, or
// an answer lost from the record, there is no proof and the result is false.
bool Node::remeasuredAlike() {
  const bool known = answersComplete && cacheCount > 0;
  // Copied out before clearLayoutCache runs, since the measuring below writes new answers into the
  // same members.
  const std::array<LayoutCacheEntry, 4> sizes = cache;
  const int count = cacheCount;
  std::vector<BaselineAnswer> given = std::move(baselines);
  clearLayoutCache();
  if (!known) return false;
  for (int i = 0; i < count; ++i)
    if (measure(sizes[i].proposal) != sizes[i].size) return false;
  return std::all_of(given.begin(), given.end(),
                     [&](const BaselineAnswer& b) { return baseline(b.proposal, b.last) == b.value; });
}

void Node::markNeedsPlacement() {
  needsPlacement = true;
  // The climb ends at the first ancestor that already awaits placement, on the rule that the ones
  // above it were marked along with it. Setting needsPlacement on an inner node without this climb
  // would break the rule, and the next placement would pass the node by.
  for (Node* p = parent; p && !p->awaitsPlacement(); p = p->parent) p->placementInside = true;
}

// Gives a list the area of views that its container placed. No proposal is recorded, as the list
// was offered none; that is why placeMarkedInside leads through a covered node and does not place
// it again from placedProposal.
void Node::cover(const Rect& exact, const Rect& snapped) {
  exactFrame = exact;
  frame = snapped;
  placed = true;
  covered = true;
  needsPlacement = false;  // a change inside marks the container again
  placementInside = false;
  updateBounds();
}

// The node's own layout holds, so each child keeps its place: only the marked ones are placed,
// where they were. A covered child leads on to the nodes its container placed. A child never
// placed, or a covered one whose layout changed, has its place worked out by this node's own
// layout, which is then done anew.
void Node::placeMarkedInside() {
  // The loop stops as soon as needsPlacement is set: the node's full layout will place the
  // children, so going on would be work done twice.
  for (std::size_t i = 0; i < children.size() && !needsPlacement; ++i) {
    Node& c = *children[i];
    // Besides children without marks, this skips those the view does not place at all, such as the
    // candidates ViewThatFits did not choose.
    if (!c.awaitsPlacement() || !view->childPlaced(*this, i)) continue;
    if (!c.placed || (c.covered && c.needsPlacement)) {
      needsPlacement = true;
    } else if (c.covered) {
      c.placeMarkedInside();
      // A list cannot lay out its own views, so a need found inside it is handed up until it
      // reaches the container that placed them.
      needsPlacement = c.needsPlacement;
    } else {
      c.place(c.exactFrame.origin, c.placedProposal);
    }
  }
  placementInside = false;
  updateBounds();
}

// Moves a placed subtree without laying it out again. The exact frame takes the exact shift and is
// then snapped, so frames at different fractions of a pixel can move by different whole amounts.
// The result says whether everything moved rigidly by (dx, dy): then the bounds are simply
// shifted, otherwise they are gathered again from the children.
bool Node::translate(double dx, double dy) {
  if (graph) graph->notePlacement();
  Rect before = frame;
  exactFrame = exactFrame.offsetBy(dx, dy);
  frame = exactFrame.snappedToPixels(env->displayScale);
  // The view decides how far its children move, which may differ from its own shift; in that case
  // the move does not count as rigid.
  Point inner = view->translatingChildren(*this, {dx, dy});
  // Snapped anew, the frame moves by whole pixels: its bounds follow only a move it made whole.
  bool along = inner == Point{dx, dy} && frame == before.offsetBy(dx, dy);
  // The call stands to the left of && on purpose: the other way round, the first child that did
  // not move along would leave the children after it where they were.
  for (auto& c : children) along = c->translate(inner.x, inner.y) && along;
  for (auto& gone : departing) gone->translate(dx, dy);
  if (along)
    bounds = bounds.offsetBy(dx, dy);
  else
    updateBounds();
  return along;
}

// Answers a repeated proposal from a ring of the latest distinct ones, which lets the plans above
// measure again for sizing, placement and baselines at little cost. With four slots filled,
// cacheNext is back at 0, so a fifth proposal overwrites the oldest answer and clears
// answersComplete: remeasuredAlike can no longer check everything that was told.
Size Node::measure(ProposedSize proposal) {
  for (int i = 0; i < cacheCount; ++i)
    if (cache[i].proposal == proposal) return cache[i].size;
  Size size = view->sizeThatFits(*this, proposal);
  if (cacheCount == int(cache.size())) answersComplete = false;  // an answer pushed out
  cache[cacheNext] = {proposal, size};
  cacheNext = (cacheNext + 1) % int(cache.size());
  cacheCount = std::min(cacheCount + 1, int(cache.size()));
  return size;
}

// The view works the baseline out at each call; the list here is not a cache. It notes which
// questions were answered, and how, so that remeasuredAlike can ask them again. A fifth distinct
// question is not noted, and the record then counts as incomplete.
std::optional<double> Node::baseline(ProposedSize proposal, bool last) {
  constexpr std::size_t kBaselinesNoted = 4;
  std::optional<double> value = view->baseline(*this, proposal, last);
  const bool noted = std::any_of(baselines.begin(), baselines.end(),
                                 [&](const BaselineAnswer& b) { return b.proposal == proposal && b.last == last; });
  if (noted) return value;
  if (baselines.size() < kBaselinesNoted)
    baselines.push_back({proposal, last, value});
  else
    answersComplete = false;
  return value;
}

namespace {
// Whether two placements of a view's origin are one: a stack that adds its children's widths in
// another order (a neighbour's text grew) lands a few ulps away, which draws nothing differently
// and must not repaint the view.
bool sameOrigin(Point a, Point b) {
  constexpr double kNoise = 1e-9;
  return std::abs(a.x - b.x) < kNoise && std::abs(a.y - b.y) < kNoise;
}
}  // namespace

// A subtree whose views, proposal and size are unchanged since it was last placed keeps its
// layout: it is only moved when its origin moved. So one changed view costs its own subtree.
// What was drawn differently (a view resolved anew, moved or resized) is reported as damage.
void Node::place(Point origin, ProposedSize proposal) {
  Rect exact{origin, measure(proposal)};
  // The exact size is compared, not the snapped one, because the children were laid out from the
  // proposal and the exact frame. Any difference here means a full layout.
  if (!needsPlacement && placed && proposal == placedProposal && exact.size == exactFrame.size) {
    if (!sameOrigin(exact.origin, exactFrame.origin)) {
      // Both the area left and the area reached have to be repainted; translate changes the bounds
      // between the two calls.
      damage(bounds);
      translate(exact.minX() - exactFrame.minX(), exact.minY() - exactFrame.minY());
      damage(bounds);
    }
    if (placementInside) placeMarkedInside();
    // placeMarkedInside sets needsPlacement again when a marked child could not be settled where
    // it was; the full layout below then takes over.
    if (!needsPlacement) return;
    exact.size = measure(proposal);  // what is inside changed its size while it was placed
  }
  if (graph) graph->notePlacement();
  Rect next = exact.snappedToPixels(env->displayScale);
  // A view that stays where it was and draws anew only in part (a chart's newest point) damages
  // that part alone.
  const bool resized = !placed || next != frame;
  // A partial redraw is asked for when the frame stayed and the content changed. With a new frame
  // the whole view is repainted anyway.
  const std::optional<Rect> part = !resized && contentChanged ? view->takeRedrawnPart(*this) : std::nullopt;
  const bool moved = resized || (contentChanged && !part);
  // This is the area the view leaves, reported while bounds still hold the former placement. The
  // area it takes is reported after updateBounds.
  if (moved && placed) damage(bounds);
  // Frames are set before placeChildren runs, since the views read exactFrame from the node to
  // place their children.
  exactFrame = exact;
  frame = next;
  placedProposal = proposal;
  placed = true;
  // Placed by a proposal of its own, the node can be put back from placedProposal, unlike a
  // covered list.
  covered = false;
  view->placeChildren(*this, proposal);
  needsPlacement = false;  // after the children: views made while placing them mark it again
  placementInside = false;
  updateBounds();
  if (moved || (contentChanged && !part))
    damage(bounds);  // a view may find while placing that it draws anew
  else if (part)
    damage(*part);
  contentChanged = false;
}

// Joins the frame with the bounds of placed and departing children, then widens the result by what
// the view draws beyond it. The children's bounds must be settled first. For example, a shadow of
// radius 4 moved down by 2 has an overhang of 4 * 2 + 2 = 10, so a 100 by 20 frame at the origin
// gets bounds from (-10, -10) to (110, 30).
void Node::updateBounds() {
  Rect r = frame;
  for (auto& c : children)
    if (c->placed) r = r.unionWith(c->bounds);
  for (auto& gone : departing) r = r.unionWith(gone->bounds);
  double extra = view->overhang(*this);
  bounds = extra > 0 ? r.insetBy(-extra, -extra) : r;
}

void Node::damage(const Rect& r) {
  if (graph) graph->addDamage(r);
}

double horizontalGuide(HorizontalAlignment a, Size size) {
  switch (a) {
    case HorizontalAlignment::leading: return 0;
    case HorizontalAlignment::center: return size.width / 2;
    case HorizontalAlignment::trailing: return size.width;
  }
  return 0;
}

double ViewDimensions::operator[](HorizontalAlignment a) const { return horizontalGuide(a, {width, height}); }
double ViewDimensions::operator[](VerticalAlignment a) const {
  switch (a) {
    case VerticalAlignment::top: return 0;
    case VerticalAlignment::center: return height / 2;
    case VerticalAlignment::bottom: return height;
    // A view that has no baseline takes part in baseline alignment with its bottom edge.
    case VerticalAlignment::firstTextBaseline: return firstBaseline.value_or(height);
    case VerticalAlignment::lastTextBaseline: return lastBaseline.value_or(height);
  }
  return 0;
}

namespace {

// Which guide: the axis and the alignment's value.
struct GuideKey {
  Axis axis;
  int alignment;
  bool operator==(const GuideKey&) const = default;
};

class AlignmentGuideNode final : public Modifier<AlignmentGuideNode> {
 public:
  bool drawsItself() const override { return false; }
  AlignmentGuideNode(View content, GuideKey key, std::function<double(const ViewDimensions&)> value)
      : Modifier(std::move(content)), key_(key), value_(std::move(value)) {}
  bool equals(const ViewNode&) const override { return false; }  // the value function cannot be compared
  // A new guide moves the view in its container although its size stays the same, so
  // containerReading has to learn that one is there.
  bool setsWhatContainersRead() const override { return true; }
  const GuideKey& key() const { return key_; }
  // The function is given the size and baselines that the view has at this proposal, the one its
  // container offered it. Without a function the guide lies at 0.
  double value(Node& node, ProposedSize p) const {
    Size s = node.measure(p);
    ViewDimensions d{s.width, s.height, node.baseline(p, false), node.baseline(p, true)};
    return value_ ? value_(d) : 0;
  }

 private:
  GuideKey key_;
  std::function<double(const ViewDimensions&)> value_;
};

// A node that wraps one view and changes its guides only by where it places it.
bool wrapsOne(const Node& n) {
  return n.children.size() == 1 && (n.view->isUnary() || n.view->passesListThrough());
}

// The guide node this is, found by its exact type (layout asks at every aligned child).
const AlignmentGuideNode* asGuide(const Node& n) {
  const auto& view = *n.view;
  return typeid(view) == typeid(AlignmentGuideNode) ? static_cast<const AlignmentGuideNode*>(n.view.get()) : nullptr;
}

// Walks down the chain of single wrappers without measuring anything, so that explicitGuide works
// out plans just for chains that do hold the guide.
bool hasGuideBelow(const Node& node, const GuideKey& key) {
  for (const Node* n = &node; n; n = wrapsOne(*n) ? n->children[0].get() : nullptr)
    if (auto* g = asGuide(*n); g && g->key() == key) return true;
  return false;
}

// The view's own value for a guide, from an alignmentGuide on it or on a view it wraps
// (moved by where the wrapper places that view).
std::optional<double> explicitGuide(Node& node, const GuideKey& key, ProposedSize p) {
  // The outermost guide for the key wins, as the search goes from the outside in. On the way back
  // each wrapper adds where its plan puts its content: a horizontal guide at 10 within a leading
  // padding of 8 is answered as 18.
  if (!hasGuideBelow(node, key)) return std::nullopt;
  if (auto* g = asGuide(node); g && g->key() == key) return g->value(node, p);
  LayoutPlan plan = node.view->plan(node, p);
  for (const auto& c : plan.children) {
    if (c.node != node.children[0].get()) continue;
    auto inner = explicitGuide(*c.node, key, c.proposal);
    if (!inner) return std::nullopt;
    return *inner + (key.axis == Axis::horizontal ? c.frame.minX() : c.frame.minY());
  }
  return std::nullopt;
}

}  // namespace

// A guide set on the view, or on what it wraps, goes before the one derived from its size.
double horizontalGuide(Node& child, HorizontalAlignment a, ProposedSize proposal, Size size) {
  if (auto v = explicitGuide(child, {Axis::horizontal, int(a)}, proposal)) return *v;
  return horizontalGuide(a, size);
}

double verticalGuide(Node& child, VerticalAlignment a, ProposedSize proposal, Size size) {
  if (auto v = explicitGuide(child, {Axis::vertical, int(a)}, proposal)) return *v;
  switch (a) {
    case VerticalAlignment::top: return 0;
    case VerticalAlignment::center: return size.height / 2;
    case VerticalAlignment::bottom: return size.height;
    // The baseline is asked at the proposal the size came from: text wrapped at another width
    // would have its lines elsewhere.
    case VerticalAlignment::firstTextBaseline: return child.baseline(proposal, false).value_or(size.height);
    case VerticalAlignment::lastTextBaseline: return child.baseline(proposal, true).value_or(size.height);
  }
  return 0;
}

// Finds the origin that brings the child's guide onto the same guide of the box. Centred in a box
// 100 wide, a child 30 wide starts at 50 - 15 = 35. A child larger than its box gets a negative
// origin and spills over on both sides.
Point alignedOrigin(Node& child, Alignment a, ProposedSize proposal, Size size, Size bounds) {
  double x = horizontalGuide(a.horizontal, bounds) - horizontalGuide(child, a.horizontal, proposal, size);
  double y = 0;
  switch (a.vertical) {
    case VerticalAlignment::top:
    case VerticalAlignment::center:
    case VerticalAlignment::bottom: {
      ViewDimensions box{bounds.width, bounds.height, std::nullopt, std::nullopt};
      y = box[a.vertical] - verticalGuide(child, a.vertical, proposal, size);
      break;
    }
    case VerticalAlignment::firstTextBaseline:
    // The box itself has no text and so no baseline to align to; the child is set on its bottom
    // edge.
    case VerticalAlignment::lastTextBaseline: y = bounds.height - size.height; break;
  }
  return {x, y};
}

View View::alignmentGuide(HorizontalAlignment guide, std::function<double(const ViewDimensions&)> value) const {
  return View(std::make_shared<AlignmentGuideNode>(*this, GuideKey{Axis::horizontal, int(guide)}, std::move(value)));
}
View View::alignmentGuide(VerticalAlignment guide, std::function<double(const ViewDimensions&)> value) const {
  return View(std::make_shared<AlignmentGuideNode>(*this, GuideKey{Axis::vertical, int(guide)}, std::move(value)));
}

std::optional<Axis> ViewNode::childStackAxis(const Node&) const { return std::nullopt; }

// By default a view stands for itself as one entry. Groups, wrappers and views with a body
// override this to spread their content into the container.
void ViewNode::flattenInto(ChildKey key, std::vector<KeyedView>& out, const View& self) const {
  out.push_back({std::move(key), self});
}

Size ViewNode::sizeThatFits(Node& node, ProposedSize proposal) const { return plan(node, proposal).size; }

// Looks for an identifier on the node, then on the wrappers around it, the nearest one winning.
// The climb ends at a parent that has other children or does not wrap a single view, because an
// identifier from there on names something larger than this node.
const std::string* ownIdentifier(const Node& node) {
  for (const Node* n = &node; n; n = n->parent) {
    if (const std::string* id = n->view->identifier()) return id;
    const Node* up = n->parent;
    if (!up || up->children.size() != 1 || !up->view->isUnary()) return nullptr;
  }
  return nullptr;
}

// A node that passes its views through counts as a list when it holds none or several. With a
// single child it depends on that child, so a view whose body gives one plain view is placed like
// that view itself.
bool isList(const Node& node) {
  return node.view->passesListThrough() && (node.children.size() != 1 || isList(*node.children[0]));
}

// Collects what a container takes from a child besides its size. The last part says that a guide
// or priority is set somewhere down the wrapper chain, not what its value is.
ContainerReading containerReading(const Node& node) {
  bool settings = false;
  for (const Node* n = &node; n && !settings; n = wrapsOne(*n) ? n->children[0].get() : nullptr)
    settings = n->view->setsWhatContainersRead();
  return {node.priority(), isList(node), settings};
}

void collectSubviews(Node& node, std::vector<Node*>& out) {
  forEachSubview(node, [&](Node* view) { out.push_back(view); });
}

std::vector<Node*> subviews(Node& node) {
  std::vector<Node*> out;
  out.reserve(node.children.size());
  collectSubviews(node, out);
  return out;
}

namespace {
// A list's views are placed by the container around it; the list covers them.
void coverPlacedViews(Node& list) {
  std::optional<Rect> exact, frame;
  for (auto& child : list.children) {
    // Inner lists come first, since their frames are joined into this one's right after.
    if (isList(*child)) coverPlacedViews(*child);
    exact = exact ? exact->unionWith(child->exactFrame) : child->exactFrame;
    frame = frame ? frame->unionWith(child->frame) : child->frame;
  }
  // A list without views still has to count as placed, so it gets an empty area at its parent's
  // origin.
  if (!exact) {
    exact = Rect{list.parent ? list.parent->exactFrame.origin : Point{}, {}};
    frame = exact->snappedToPixels(list.env->displayScale);
  }
  list.cover(*exact, *frame);
}
}  // namespace

// Children on top of each other, centred, each offered the whole proposal.
LayoutPlan ViewNode::plan(Node& node, ProposedSize proposal) const {
  LayoutPlan plan;
  double width = 0, height = 0;
  plan.children.reserve(node.children.size());
  forEachSubview(node, [&](Node* child) {
    Size s = child->measure(proposal);
    width = std::max(width, s.width);
    height = std::max(height, s.height);
    plan.children.push_back({child, proposal, {{0, 0}, s}});
  });
  // Centring needs the largest size, so origins are set in a second pass. Children of 40 by 10 and
  // 100 by 20 give a plan of 100 by 20 with the smaller one at (30, 5).
  for (auto& p : plan.children)
    p.frame.origin = {(width - p.frame.width()) / 2, (height - p.frame.height()) / 2};
  plan.size = {width, height};
  return plan;
}

void ViewNode::placeChildren(Node& node, ProposedSize proposal) const { placePlanned(node, proposal, {0, 0}); }

// Plans are relative to the node, so its exact origin is added, along with a shift the caller may
// want. The plan is worked out anew here; the proposals measured for the node's size are mostly
// answered from the children's caches.
void ViewNode::placePlanned(Node& node, ProposedSize proposal, Point shift) const {
  LayoutPlan p = plan(node, proposal);
  for (auto& c : p.children)
    c.node->place({node.exactFrame.minX() + shift.x + c.frame.minX(), node.exactFrame.minY() + shift.y + c.frame.minY()}, c.proposal);
  // Plans hold the views inside lists and not the lists, so the lists take their area once those
  // views have been placed.
  for (auto& child : node.children)
    if (isList(*child)) coverPlacedViews(*child);
}

// Takes the first view in plan order that has a baseline, or the last one when asked for the last,
// and moves its answer down by where the plan puts it. Views without a baseline are passed over.
std::optional<double> ViewNode::baseline(Node& node, ProposedSize proposal, bool last) const {
  LayoutPlan p = plan(node, proposal);
  auto at = [&](const Placement& c) -> std::optional<double> {
    if (auto b = c.node->baseline(c.proposal, last)) return c.frame.minY() + *b;
    return std::nullopt;
  };
  if (last) {
    for (auto it = p.children.rbegin(); it != p.children.rend(); ++it)
      if (auto b = at(*it)) return b;
  } else {
    for (const auto& c : p.children)
      if (auto b = at(c)) return b;
  }
  return std::nullopt;
}

std::optional<double> ViewNode::layoutPriority(const Node&) const { return std::nullopt; }

void ViewNode::draw(const Node& node, DrawContext& cx) const {
  for (const auto& child : node.children) drawNode(*child, cx);
  // Departing children are drawn after the others and so lie on top of them.
  for (const auto& gone : node.departing) drawNode(*gone, cx);
}

void drawNode(const Node& node, DrawContext& cx) {
  if (cx.dirty && node.placed && !node.bounds.intersects(*cx.dirty)) return;  // nothing to redraw there
  if (BackdropPass* pass = cx.backdrop; pass && pass->resumeAt) {
    // Drawn from the picture kept beneath a moving host: what comes before it is in the picture.
    // A picture kept inside the host's own drawing, the host puts back itself.
    if (&node == pass->resumeAt) {
      if (!pass->owner->resumesInside(*pass)) pass->owner->restore(*pass);
    } else if (!pass->leadsToResume(node)) {
      return;
    }
  }
  node.view->draw(node, cx);
  // The ring is drawn after the view, so the view's own drawing cannot cover it.
  if (cx.ringsFocus && cx.focused == &node) drawFocusRing(node, cx);
}

// Narrows the node's bounds, overhang included, by the frame of each clipping ancestor, and gives
// nothing when no part is left. A clip to a rounded shape counts with its whole frame here. The
// search starts at the parent: a clip the node itself makes is not considered.
std::optional<Rect> visibleBounds(const Node& node) {
  Rect shown = node.bounds;
  for (const Node* around = node.parent; around; around = around->parent) {
    if (!around->view->clipsToFrame()) continue;
    if (!shown.intersects(around->frame)) return std::nullopt;
    shown = shown.intersectionWith(around->frame);
  }
  return shown;
}

void ViewNode::accessibility(const Node& node, std::vector<AccessibilityNode>& out) const {
  for (const auto& child : node.children) child->view->accessibility(*child, out);
}

std::optional<Axis> UnaryNode::childStackAxis(const Node& node) const { return node.stackAxis; }

// A wrapper hands on the priority of its content, so padding around a view with a priority does
// not hide it from the stack.
std::optional<double> UnaryNode::layoutPriority(const Node& node) const {
  if (node.children.size() == 1) return node.children[0]->view->layoutPriority(*node.children[0]);
  return std::nullopt;
}

// A modifier applied to a group applies to each of its views; one applied to a view with a
// body goes inside it, onto each view the body gives. The content flattens straight into `out`
// and the modifier goes onto what it added there: a chain of modifiers fills no list of its own.
void UnaryNode::flattenInto(ChildKey key, std::vector<KeyedView>& out, const View& self) const {
  if (contentFlattensAsItself_) {
    out.push_back({std::move(key), self});
    return;
  }
  // The list is shared with the siblings flattened before, so this marks where the entries of this
  // modifier's content begin.
  const std::size_t first = out.size();
  content_.node()->flattenInto(std::move(key), out, content_);
  // One entry holding the content's own node means the content did not spread. This modifier's own
  // view can then stand in for it, unless the content takes modifiers inside itself. The entry's
  // key is kept either way.
  if (out.size() == first + 1 && out[first].view.node() == content_.node()) {
    auto pushed = content_.node()->withModifier(*this);
    out[first].view = pushed ? View(pushed) : self;
    return;
  }
  // Content that spread gets the modifier on each view it added. When it added nothing there is
  // nothing to wrap, and the modifier disappears with it.
  for (std::size_t i = first; i < out.size(); ++i) out[i].view = appliedTo(out[i].view);
}

// Offers the modifier to the view first, so that a view with a body can take it inside. A modifier
// that cannot be made again around another view leaves this one as it is.
View UnaryNode::appliedTo(const View& v) const {
  if (auto pushed = v.node()->withModifier(*this)) return View(pushed);
  auto wrapped = rewrapped(v);
  return wrapped ? View(wrapped) : v;
}

namespace {

// Folds a number into a hash so that the order counts, which lets a slot describe the path of
// groups that leads to a view.
std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
  a ^= b + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2);
  return a;
}

bool sameViews(const ViewList& a, const ViewList& b) { return a == b; }

template <class T>
const T& as(const ViewNode& n) {
  return static_cast<const T&>(n);
}

// ---------------------------------------------------------------------------------------------
// Empty, groups, ForEach

class EmptyNode final : public ViewNode {
 public:
  bool drawsItself() const override { return false; }
  NodeKind kind() const override { return NodeKind::empty; }
  bool equals(const ViewNode&) const override { return true; }
  // It adds no entry, so a stack neither places it nor spends spacing on it.
  void flattenInto(ChildKey, std::vector<KeyedView>&, const View&) const override {}
  bool flattensAsItself() const override { return false; }
  Size sizeThatFits(Node&, ProposedSize) const override { return {}; }
};

class GroupNode final : public ViewNode {
 public:
  bool drawsItself() const override { return false; }
  explicit GroupNode(ViewList children) : children_(std::move(children)) {}
  NodeKind kind() const override { return NodeKind::group; }
  bool equals(const ViewNode& o) const override { return sameViews(children_, as<GroupNode>(o).children_); }
  bool laysOutAlike(const ViewNode&) const override { return true; }  // its children aside, it has no layout
  std::span<const View> heldChildViews() const override { return children_; }
  std::optional<Axis> childStackAxis(const Node& node) const override { return node.stackAxis; }
  bool flattensAsItself() const override { return false; }
  void flattenInto(ChildKey key, std::vector<KeyedView>& out, const View&) const override {
    // The slot comes from the path so far and the position in the group, counted with empty
    // children included. A sibling that turns empty therefore leaves the other keys as they were.
    // The id of the group itself is hashed into the slot, and its views start without one.
    for (size_t i = 0; i < children_.size(); ++i)
      children_[i].node()->flattenInto({mix(mix(key.slot, key.id.hash()), i + 1), {}}, out, children_[i]);
  }

 private:
  ViewList children_;
};

class ForEachNode final : public ViewNode {
 public:
  bool drawsItself() const override { return false; }
  explicit ForEachNode(std::vector<std::pair<ViewId, View>> items) : items_(std::move(items)) {}
  NodeKind kind() const override { return NodeKind::group; }
  bool equals(const ViewNode& o) const override { return items_ == as<ForEachNode>(o).items_; }
  // Serves a ForEach that stands as a node of its own; in a container flattenInto spreads the
  // items instead. Both give the items their ids.
  ViewList childViews(Node&) const override {
    ViewList out;
    for (const auto& [id, v] : items_) out.push_back(v.id(id));
    return out;
  }
  std::optional<Axis> childStackAxis(const Node& node) const override { return node.stackAxis; }
  bool flattensAsItself() const override { return false; }
  void flattenInto(ChildKey key, std::vector<KeyedView>& out, const View&) const override {
    // The items share one slot and differ by id, not by position, so an item that moves within the
    // list keeps its key.
    std::uint64_t slot = mix(mix(key.slot, key.id.hash()), 0xf0e1);
    for (const auto& [id, v] : items_) {
      std::vector<KeyedView> inner;
      v.node()->flattenInto({slot, id}, inner, v);
      for (auto& kv : inner) {
        // A group within an item yields views without an id, and they take the item's; an id set
        // explicitly inside the item stays.
        if (kv.key.id.isNone()) kv.key.id = id;
        out.push_back(std::move(kv));
      }
    }
  }

 private:
  std::vector<std::pair<ViewId, View>> items_;
};

// ---------------------------------------------------------------------------------------------
// Composite views (values with a body)

// Modifiers written on the view are kept here and applied to each view of the body, so a
// body of several views spreads into the enclosing container with each view modified.
class CompositeNode final : public ViewNode {
 public:
  bool drawsItself() const override { return false; }
  explicit CompositeNode(std::shared_ptr<const detail::CompositeBase> v) : value_(std::move(v)) {}
  // Views with a body all share this node type, so the type of the value inside decides whether
  // two of them are the same kind.
  bool sameKind(const ViewNode& o) const override {
    return typeid(o) == typeid(CompositeNode) && as<CompositeNode>(o).value_->type() == value_->type();
  }
  bool equals(const ViewNode& o) const override {
    const auto& c = as<CompositeNode>(o);
    // Wrappers are compared in pairs and without content. The kind is checked before equals, which
    // casts its argument without a check of its own.
    if (wrappers_.size() != c.wrappers_.size()) return false;
    for (size_t i = 0; i < wrappers_.size(); ++i)
      if (!wrappers_[i]->sameKind(*c.wrappers_[i]) || !wrappers_[i]->equals(*c.wrappers_[i])) return false;
    return value_ == c.value_ || value_->equals(*c.value_);
  }
  ViewList childViews(Node& node) const override {
    // The box is made for the first body and then stays with the node, so state lasts while the
    // descriptions of the view come and go. Its pointer back leads from a state change to the node
    // concerned.
    if (!node.state) {
      node.state = std::make_shared<detail::StateBox>();
      node.state->node = &node;
    }
    // A copy only where a wrapper sets values.
    std::optional<EnvironmentValues> adjusted;
    if (!wrappers_.empty()) {
      adjusted = *node.env;
      // Goes from the outermost wrapper to the innermost, so the innermost sets its values last
      // and wins, as it would with nested views.
      for (auto it = wrappers_.rbegin(); it != wrappers_.rend(); ++it) (*it)->adjustEnvironment(*adjusted);
    }
    BodyContext cx(adjusted ? *adjusted : *node.env, node.state);
    // The keys only bodies read that this body reads: new values of other such keys pass it by.
    std::vector<const void*> reads;
    View body;
    {
      struct Recording {
        std::vector<const void*>* outer;
        // Bodies can run within one another, so the list in use before is put back on destruction,
        // also when the body throws.
        explicit Recording(std::vector<const void*>* mine) : outer(std::exchange(detail::bodyReads, mine)) {}
        ~Recording() { detail::bodyReads = outer; }
      } recording(&reads);
      // The body runs again when an observed model member it read changes.
      body = withObservationTracking([&] { return value_->body(cx); },
                                     [box = std::weak_ptr<detail::StateBox>(node.state)] {
                                       // The callback holds the box weakly: observing a model must
                                       // not keep the state of a removed view alive.
                                       if (auto b = box.lock()) detail::markStateChangedFromAnyThread(b);
                                     });
    }
    node.bodyReads = std::move(reads);
    // Wrappers are stored innermost first, so in this order each one goes around those before it.
    for (const auto& w : wrappers_) body = View(w->rewrapped(body));
    return {body};
  }
  // Keeps the modifier without its content, to be put around the body once that is known. The node
  // is shared and must not change, so a copy carries the longer list. A modifier that cannot be
  // made again gives null, and the caller wraps the view from outside.
  std::shared_ptr<const ViewNode> withModifier(const UnaryNode& m) const override {
    auto bare = m.rewrapped(View());
    if (!bare) return nullptr;
    auto copy = std::make_shared<CompositeNode>(*this);
    copy->wrappers_.push_back(std::static_pointer_cast<const UnaryNode>(bare));
    return copy;
  }
  bool flattensAsItself() const override { return false; }  // modifiers go onto its body's views
  bool passesListThrough() const override { return true; }
  bool laysOutAsItsChildren() const override { return true; }
  bool laysOutAlike(const ViewNode&) const override { return true; }
  std::optional<Axis> childStackAxis(const Node& node) const override { return node.stackAxis; }
  std::optional<double> layoutPriority(const Node& node) const override {
    if (node.children.size() == 1) return node.children[0]->view->layoutPriority(*node.children[0]);
    return std::nullopt;
  }

 private:
  std::shared_ptr<const detail::CompositeBase> value_;
  std::vector<std::shared_ptr<const UnaryNode>> wrappers_;  // innermost first, without content
};

// ---------------------------------------------------------------------------------------------
// Stacks

class StackNode final : public ViewNode {
 public:
  bool drawsItself() const override { return false; }
  StackNode(Axis axis, int alignment, std::optional<double> spacing, ViewList children)
      : axis_(axis), alignment_(alignment), spacing_(spacing), children_(std::move(children)) {}
  bool equals(const ViewNode& o) const override {
    const auto& s = as<StackNode>(o);
    return axis_ == s.axis_ && alignment_ == s.alignment_ && spacing_ == s.spacing_ && sameViews(children_, s.children_);
  }
  // The children are left out of the comparison on purpose: it covers what this node itself
  // contributes to the layout.
  bool laysOutAlike(const ViewNode& o) const override {
    const auto& s = as<StackNode>(o);
    return axis_ == s.axis_ && alignment_ == s.alignment_ && spacing_ == s.spacing_;
  }
  std::span<const View> heldChildViews() const override { return children_; }
  std::optional<Axis> childStackAxis(const Node&) const override { return axis_; }

  // The children's placements hold their proposals and sizes while the stack works them out.
  LayoutPlan plan(Node& node, ProposedSize proposal) const override {
    LayoutPlan plan;
    plan.children.reserve(node.children.size());
    forEachSubview(node, [&](Node* child) { plan.children.push_back({child, {}, {}}); });
    std::vector<Placement>& kids = plan.children;
    size_t n = kids.size();
    // Also protects the count below: n is unsigned, and n - 1 would wrap around for an empty
    // stack.
    if (n == 0) return plan;
    Axis cross = axis_ == Axis::horizontal ? Axis::vertical : Axis::horizontal;
    double spacing = spacing_.value_or(kDefaultSpacing);
    double totalSpacing = spacing * double(n - 1);
    std::optional<double> main = proposal.along(axis_);
    std::optional<double> crossProposal = proposal.along(cross);
    std::vector<Share> shares(n);
    // Notes the proposal together with the size it gave, because the placement later measures with
    // that proposal. The probes at zero and infinity further down call the node directly and leave
    // the placement alone.
    auto measure = [&](size_t i, ProposedSize p) {
      kids[i].proposal = p;
      kids[i].frame.size = kids[i].node->measure(p);
    };

    if (!main) {
      // Without a length to divide, each child is asked for its ideal length.
      for (size_t i = 0; i < n; ++i) measure(i, proposalAlong(axis_, std::nullopt, crossProposal));
    } else {
      // Divide the space the platform's way: higher layout priority first, each priority
      // group after reserving the minimum of the groups below it; inside a group the least
      // flexible child first, each offered an equal share of what is left.
      std::vector<double> levels(n);
      for (size_t i = 0; i < n; ++i) {
        Share& s = shares[i];
        // The answers at zero and at infinity bound what the child can take. A fixed child answers
        // both alike and has a flexibility of 0, while one that takes whatever it is offered comes
        // last in its group.
        s.minimum = kids[i].node->measure(proposalAlong(axis_, 0.0, crossProposal)).along(axis_);
        double maximum = kids[i].node->measure(proposalAlong(axis_, kInfinity, crossProposal)).along(axis_);
        s.flexibility = maximum - s.minimum;
        s.priority = levels[i] = kids[i].node->priority();
      }
      std::sort(levels.begin(), levels.end(), std::greater<>());
      levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
      double remaining = *main - totalSpacing;
      std::vector<size_t> group;
      group.reserve(n);
      for (double level : levels) {
        // With 100 points, no spacing, a greedy child of priority 1 and one of priority 0 that
        // needs at least 30, the first is offered 70 and the second gets the remaining 30. The
        // reserve is worked out again at each level, so it is not taken out of `remaining`.
        double reservedBelow = 0;
        group.clear();
        for (size_t i = 0; i < n; ++i) {
          if (shares[i].priority < level) reservedBelow += shares[i].minimum;
          if (shares[i].priority == level) group.push_back(i);
        }
        // A stable sort, so equally flexible children are served in the order they stand in the
        // stack.
        std::stable_sort(group.begin(), group.end(),
                         [&](size_t a, size_t b) { return shares[a].flexibility < shares[b].flexibility; });
        double available = remaining - reservedBelow;
        double used = 0;
        for (size_t j = 0; j < group.size(); ++j) {
          size_t i = group[j];
          // A row of 200 with spacing 8, a fixed child of 40 and two greedy ones has 184 to
          // divide. The fixed child is offered about 61 and takes 40, which leaves 144, so the
          // others get 72 each. Children that took more than their share can push `available`
          // below zero; the rest are then offered 0.
          double share = std::max(0.0, available / double(group.size() - j));
          measure(i, proposalAlong(axis_, share, crossProposal));
          available -= kids[i].frame.size.along(axis_);
          used += kids[i].frame.size.along(axis_);
        }
        remaining -= used;
      }
    }

    // The child whose guide lies deepest sets the common line, and the others are pushed towards
    // it. With baselines at 12 and 20 in a row, the first child moves down by 8 and the second
    // stays at 0, so no child gets a negative position across the stack unless its own length is
    // less than nothing.
    double line = -kInfinity;
    for (size_t i = 0; i < n; ++i) {
      const Placement& k = kids[i];
      shares[i].guide = axis_ == Axis::horizontal
                            ? verticalGuide(*k.node, VerticalAlignment(alignment_), k.proposal, k.frame.size)
                            : horizontalGuide(*k.node, HorizontalAlignment(alignment_), k.proposal, k.frame.size);
      line = std::max(line, shares[i].guide);
    }
    double position = 0, crossExtent = 0;
    for (size_t i = 0; i < n; ++i) {
      Placement& k = kids[i];
      double crossPosition = line - shares[i].guide;
      k.frame.origin = axis_ == Axis::horizontal ? Point{position, crossPosition} : Point{crossPosition, position};
      crossExtent = std::max(crossExtent, crossPosition + k.frame.size.along(cross));
      // Spacing goes between neighbours, so none follows the last child.
      position += k.frame.size.along(axis_) + (i + 1 < n ? spacing : 0);
    }
    plan.size = sizeAlong(axis_, position, crossExtent);
    // Runs after the extent is known from all children, and the stretched dividers no longer
    // change it.
    spanDividersAcross(plan, cross, crossExtent);
    return plan;
  }

 private:
  // What the division of the main axis and the alignment read of each child.
  struct Share {
    double minimum = 0, flexibility = 0, priority = 0, guide = 0;
  };

  // A divider in a stack runs across the whole stack, however little room it was offered (a
  // stack laid out at its ideal width offers none).
  static void spanDividersAcross(LayoutPlan& plan, Axis cross, double extent) {
    for (Placement& child : plan.children) {
      if (child.node->view->kind() != NodeKind::divider) continue;
      const Size size = cross == Axis::horizontal ? Size{extent, child.frame.height()} : Size{child.frame.width(), extent};
      const Point origin = cross == Axis::horizontal ? Point{0, child.frame.minY()} : Point{child.frame.minX(), 0};
      child.frame = {origin, size};
      // The proposal has to change with the frame: Node::place takes the size from measuring at
      // the proposal, not from the plan's frame.
      child.proposal = ProposedSize{size.width, size.height};
    }
  }

  Axis axis_;
  int alignment_;  // VerticalAlignment for rows, HorizontalAlignment for columns
  std::optional<double> spacing_;
  ViewList children_;
};

class ZStackNode final : public ViewNode {
 public:
  bool drawsItself() const override { return false; }
  ZStackNode(Alignment alignment, ViewList children) : alignment_(alignment), children_(std::move(children)) {}
  bool equals(const ViewNode& o) const override {
    const auto& z = as<ZStackNode>(o);
    return alignment_ == z.alignment_ && sameViews(children_, z.children_);
  }
  bool laysOutAlike(const ViewNode& o) const override { return alignment_ == as<ZStackNode>(o).alignment_; }
  std::span<const View> heldChildViews() const override { return children_; }
  // The children of the highest layout priority size the stack; the others are offered the
  // size those take (all of them are offered the stack's proposal when priorities are equal).
  LayoutPlan plan(Node& node, ProposedSize proposal) const override {
    LayoutPlan plan;
    std::vector<Node*> kids = subviews(node);
    // Children below the highest priority are measured in a second pass, because `leading` is
    // complete only after the first.
    double top = -kInfinity;
    for (Node* child : kids) top = std::max(top, child->priority());
    std::vector<Size> sizes(kids.size());
    std::vector<ProposedSize> proposals(kids.size(), proposal);
    Size leading;
    for (size_t i = 0; i < kids.size(); ++i) {
      if (kids[i]->priority() < top) continue;
      sizes[i] = kids[i]->measure(proposal);
      leading = {std::max(leading.width, sizes[i].width), std::max(leading.height, sizes[i].height)};
    }
    for (size_t i = 0; i < kids.size(); ++i) {
      if (kids[i]->priority() >= top) continue;
      proposals[i] = leading;
      sizes[i] = kids[i]->measure(leading);
    }
    // The guides meet on a common line on each axis, and the stack grows to hold what sticks out.
    // Two children 40 wide with horizontal guides at 0 and 20 get origins 20 and 0, which makes
    // the stack 60 wide.
    double lineX = -kInfinity, lineY = -kInfinity;
    std::vector<std::pair<double, double>> guides;
    guides.reserve(kids.size());
    plan.children.reserve(kids.size());
    for (size_t i = 0; i < kids.size(); ++i) {
      double gx = horizontalGuide(*kids[i], alignment_.horizontal, proposals[i], sizes[i]);
      double gy = verticalGuide(*kids[i], alignment_.vertical, proposals[i], sizes[i]);
      guides.emplace_back(gx, gy);
      lineX = std::max(lineX, gx);
      lineY = std::max(lineY, gy);
      plan.children.push_back({kids[i], proposals[i], {{0, 0}, sizes[i]}});
    }
    for (size_t i = 0; i < plan.children.size(); ++i) {
      auto& c = plan.children[i];
      c.frame.origin = {lineX - guides[i].first, lineY - guides[i].second};
      plan.size.width = std::max(plan.size.width, c.frame.maxX());
      plan.size.height = std::max(plan.size.height, c.frame.maxY());
    }
    return plan;
  }

 private:
  Alignment alignment_;
  ViewList children_;
};

class SpacerNode final : public ViewNode {
 public:
  bool drawsItself() const override { return false; }
  explicit SpacerNode(std::optional<double> minLength) : minLength_(minLength) {}
  NodeKind kind() const override { return NodeKind::spacer; }
  bool equals(const ViewNode& o) const override { return minLength_ == as<SpacerNode>(o).minLength_; }
  // Along the stack's axis it takes what it is offered, though not less than its minimum, and
  // across it takes nothing. Asked for its ideal it answers the minimum, so in a stack laid out at
  // its ideal length it does not stretch. Outside a stack it fills both directions.
  Size sizeThatFits(Node& node, ProposedSize p) const override {
    double least = minLength_.value_or(kDefaultSpacing);
    auto along = [&](std::optional<double> offered) { return std::max(least, offered.value_or(least)); };
    if (!node.stackAxis) return {along(p.width), along(p.height)};
    if (*node.stackAxis == Axis::horizontal) return {along(p.width), 0};
    return {0, along(p.height)};
  }

 private:
  std::optional<double> minLength_;
};

// ---------------------------------------------------------------------------------------------
// Layout modifiers

class PaddingNode final : public Modifier<PaddingNode> {
 public:
  bool drawsItself() const override { return false; }
  PaddingNode(View content, EdgeInsets insets) : Modifier(std::move(content)), insets_(insets) {}
  bool equals(const ViewNode& o) const override {
    return insets_ == as<PaddingNode>(o).insets_ && contentEquals(as<PaddingNode>(o));
  }
  LayoutPlan plan(Node& node, ProposedSize p) const override {
    LayoutPlan plan;
    // An unspecified dimension stays unspecified, so the child can still answer with its ideal.
    // With 10 points on both sides and 100 offered, the child is offered 80, and if it takes 50
    // the result is 70. Both steps are kept from going below zero, as insets can exceed the offer
    // or be negative.
    double h = insets_.leading + insets_.trailing, v = insets_.top + insets_.bottom;
    ProposedSize inner{p.width ? std::optional(std::max(0.0, *p.width - h)) : std::nullopt,
                       p.height ? std::optional(std::max(0.0, *p.height - v)) : std::nullopt};
    Size s = node.children.empty() ? Size{} : node.children[0]->measure(inner);
    if (!node.children.empty())
      plan.children.push_back({node.children[0].get(), inner, {{insets_.leading, insets_.top}, s}});
    plan.size = {std::max(0.0, s.width + h), std::max(0.0, s.height + v)};
    return plan;
  }

 private:
  EdgeInsets insets_;
};

class FixedFrameNode final : public Modifier<FixedFrameNode> {
 public:
  bool drawsItself() const override { return false; }
  FixedFrameNode(View content, FixedFrame f) : Modifier(std::move(content)), frame_(f) {}
  bool equals(const ViewNode& o) const override {
    const auto& f = as<FixedFrameNode>(o).frame_;
    return frame_.width == f.width && frame_.height == f.height && frame_.alignment == f.alignment &&
           contentEquals(as<FixedFrameNode>(o));
  }
  LayoutPlan plan(Node& node, ProposedSize p) const override {
    LayoutPlan plan;
    ProposedSize inner{frame_.width ? frame_.width : p.width, frame_.height ? frame_.height : p.height};
    Size s = node.children.empty() ? Size{} : node.children[0]->measure(inner);
    // A set dimension is reported as it is, whatever the child took. A child 30 wide centred in a
    // frame of 20 therefore starts at -5 and spills over by 5 on each side, and the container sees
    // 20.
    plan.size = {frame_.width.value_or(s.width), frame_.height.value_or(s.height)};
    if (!node.children.empty()) {
      Node& child = *node.children[0];
      plan.children.push_back({&child, inner, {alignedOrigin(child, frame_.alignment, inner, s, plan.size), s}});
    }
    return plan;
  }

 private:
  FixedFrame frame_;
};

class FlexibleFrameNode final : public Modifier<FlexibleFrameNode> {
 public:
  bool drawsItself() const override { return false; }
  FlexibleFrameNode(View content, FlexibleFrame f) : Modifier(std::move(content)), f_(f) {}
  bool equals(const ViewNode& o) const override {
    const auto& f = as<FlexibleFrameNode>(o).f_;
    return f_.minWidth == f.minWidth && f_.idealWidth == f.idealWidth && f_.maxWidth == f.maxWidth &&
           f_.minHeight == f.minHeight && f_.idealHeight == f.idealHeight && f_.maxHeight == f.maxHeight &&
           f_.alignment == f.alignment && contentEquals(as<FlexibleFrameNode>(o));
  }

  // The child is offered the frame's proposal (its ideal where unspecified) within the limits.
  static std::optional<double> childProposal(std::optional<double> p, std::optional<double> lo,
                                             std::optional<double> ideal, std::optional<double> hi) {
    // The minimum is applied before the maximum, so the maximum decides if the two contradict each
    // other.
    std::optional<double> q = p ? p : ideal;
    if (q && lo) q = std::max(*q, *lo);
    if (q && hi) q = std::min(*q, *hi);
    return q;
  }
  // Without limits the frame takes the child's size; with them, the size proposed to the frame
  // (its ideal, else the child's, when unspecified), pulled towards the child and clamped.
  static double frameSize(std::optional<double> p, std::optional<double> lo, std::optional<double> ideal,
                          std::optional<double> hi, double child) {
    // With a child of 40 and 150 proposed, a maximum of 200 alone gives 150: the frame grows to
    // the offer. A minimum of 100 alone gives 100: it does not grow beyond what the minimum asks.
    // A child of 170 under that same minimum gives 150, pulled back to the offer.
    if (!lo && !hi) return child;
    double proposed = p ? *p : ideal ? *ideal : child;
    double r = child;
    if (lo) r = std::max(*lo, std::min(r, proposed));
    if (hi) r = std::min(*hi, std::max(r, proposed));
    return r;
  }

  // A child asked for its own size that comes out past a maximum is offered the maximum, so
  // that a view that can take less (a scroll view, wrapping text) fits in the frame instead of
  // spilling out of it.
  static std::optional<double> withinMaximum(std::optional<double> offered, std::optional<double> hi, double child) {
    if (!offered && hi && child > *hi) return hi;
    return offered;
  }

  LayoutPlan plan(Node& node, ProposedSize p) const override {
    LayoutPlan plan;
    ProposedSize inner{childProposal(p.width, f_.minWidth, f_.idealWidth, f_.maxWidth),
                       childProposal(p.height, f_.minHeight, f_.idealHeight, f_.maxHeight)};
    Size s = node.children.empty() ? Size{} : node.children[0]->measure(inner);
    if (!node.children.empty()) {
      const ProposedSize limited{withinMaximum(inner.width, f_.maxWidth, s.width),
                                 withinMaximum(inner.height, f_.maxHeight, s.height)};
      // Measured again only when a dimension was capped, and the capped proposal goes into the
      // plan, so the child is placed with the size found here.
      if (limited != inner) {
        inner = limited;
        s = node.children[0]->measure(inner);
      }
    }
    plan.size = {frameSize(p.width, f_.minWidth, f_.idealWidth, f_.maxWidth, s.width),
                 frameSize(p.height, f_.minHeight, f_.idealHeight, f_.maxHeight, s.height)};
    if (!node.children.empty()) {
      Node& child = *node.children[0];
      plan.children.push_back({&child, inner, {alignedOrigin(child, f_.alignment, inner, s, plan.size), s}});
    }
    return plan;
  }

 private:
  FlexibleFrame f_;
};

class FixedSizeNode final : public Modifier<FixedSizeNode> {
 public:
  bool drawsItself() const override { return false; }
  FixedSizeNode(View content, bool h, bool v) : Modifier(std::move(content)), h_(h), v_(v) {}
  bool equals(const ViewNode& o) const override {
    const auto& f = as<FixedSizeNode>(o);
    return h_ == f.h_ && v_ == f.v_ && contentEquals(f);
  }
  LayoutPlan plan(Node& node, ProposedSize p) const override {
    // A fixed dimension withholds the offer, so the child answers with its ideal there. That can
    // be more than the container offered, and it is reported in full.
    ProposedSize inner{h_ ? std::nullopt : p.width, v_ ? std::nullopt : p.height};
    LayoutPlan plan;
    if (node.children.empty()) return plan;
    Size s = node.children[0]->measure(inner);
    plan.children.push_back({node.children[0].get(), inner, {{0, 0}, s}});
    plan.size = s;
    return plan;
  }

 private:
  bool h_, v_;
};

class PriorityNode final : public Modifier<PriorityNode> {
 public:
  bool drawsItself() const override { return false; }
  PriorityNode(View content, double priority) : Modifier(std::move(content)), priority_(priority) {}
  bool equals(const ViewNode& o) const override {
    return priority_ == as<PriorityNode>(o).priority_ && contentEquals(as<PriorityNode>(o));
  }
  // Ends the search through the wrappers, so a priority set further inside is not seen from
  // outside.
  std::optional<double> layoutPriority(const Node&) const override { return priority_; }
  bool setsWhatContainersRead() const override { return true; }

 private:
  double priority_;
};

// Content first, then a secondary view (overlay or background) offered the content's size.
class LayeredNode final : public ViewNode {
 public:
  LayeredNode(View content, View secondary, Alignment alignment, bool above)
      : content_(std::move(content)), secondary_(std::move(secondary)), alignment_(alignment), above_(above) {}
  bool equals(const ViewNode& o) const override {
    const auto& l = as<LayeredNode>(o);
    return above_ == l.above_ && alignment_ == l.alignment_ && content_ == l.content_ && secondary_ == l.secondary_;
  }
  bool laysOutAlike(const ViewNode& o) const override {
    const auto& l = as<LayeredNode>(o);
    return above_ == l.above_ && alignment_ == l.alignment_;
  }
  ViewList childViews(Node&) const override { return {content_, secondary_}; }
  std::optional<Axis> childStackAxis(const Node& node) const override { return node.stackAxis; }
  std::optional<double> layoutPriority(const Node& node) const override {
    if (node.children.empty()) return std::nullopt;
    return node.children[0]->view->layoutPriority(*node.children[0]);
  }
  // The size is that of the content alone; an overlay or background larger than it spills over
  // without moving the neighbours.
  LayoutPlan plan(Node& node, ProposedSize p) const override {
    LayoutPlan plan;
    if (node.children.empty()) return plan;
    Node& content = *node.children[0];
    Size s = content.measure(p);
    plan.size = s;
    plan.children.push_back({&content, p, {{0, 0}, s}});
    std::vector<Node*> secondaries;
    // Children after the first come from the secondary view. A list among them is spread out, so
    // each of its views is measured and aligned against the content for itself.
    for (size_t i = 1; i < node.children.size(); ++i) {
      if (isList(*node.children[i]))
        collectSubviews(*node.children[i], secondaries);
      else
        secondaries.push_back(node.children[i].get());
    }
    for (Node* each : secondaries) {
      Node& secondary = *each;
      Size t = secondary.measure(s);
      plan.children.push_back({&secondary, s, {alignedOrigin(secondary, alignment_, s, t, s), t}});
    }
    return plan;
  }
  // Text in an overlay or background must not shift the line on which the content stands.
  std::optional<double> baseline(Node& node, ProposedSize p, bool last) const override {
    if (node.children.empty()) return std::nullopt;
    return node.children[0]->baseline(p, last);
  }
  void draw(const Node& node, DrawContext& cx) const override {
    if (node.children.empty()) return;
    const Node& content = *node.children[0];
    if (above_) drawNode(content, cx);
    for (size_t i = 1; i < node.children.size(); ++i) drawNode(*node.children[i], cx);
    if (!above_) drawNode(content, cx);
  }
  // The content is the first child, so drawing follows the order of the children for an overlay
  // and not for a background, which goes beneath the content.
  bool drawsChildrenInOrder() const override { return above_; }
  bool drawsAlike(const ViewNode& previous) const override { return above_ == as<LayeredNode>(previous).above_; }
  void accessibility(const Node& node, std::vector<AccessibilityNode>& out) const override {
    if (node.children.empty()) return;
    const Node& content = *node.children[0];
    // Elements are listed in the order they are drawn, a background's before the content's and an
    // overlay's after.
    if (!above_)
      for (size_t i = 1; i < node.children.size(); ++i) node.children[i]->view->accessibility(*node.children[i], out);
    content.view->accessibility(content, out);
    if (above_)
      for (size_t i = 1; i < node.children.size(); ++i) node.children[i]->view->accessibility(*node.children[i], out);
  }

 private:
  View content_;
  View secondary_;
  Alignment alignment_;
  bool above_;
};

class OffsetNode final : public Modifier<OffsetNode> {
 public:
  bool drawsItself() const override { return false; }
  OffsetNode(View content, double x, double y) : Modifier(std::move(content)), x_(x), y_(y) {}
  bool equals(const ViewNode& o) const override {
    const auto& f = as<OffsetNode>(o);
    return x_ == f.x_ && y_ == f.y_ && contentEquals(f);
  }
  // Reports the content's size as if nothing had moved, so the neighbours keep their places. The
  // content is placed x and y away and can lie outside this node's frame; the node's bounds still
  // take it in.
  LayoutPlan plan(Node& node, ProposedSize p) const override {
    LayoutPlan plan;
    if (node.children.empty()) return plan;
    Size s = node.children[0]->measure(p);
    plan.size = s;
    plan.children.push_back({node.children[0].get(), p, {{x_, y_}, s}});
    return plan;
  }
  // Moving a view does not move its alignment guides.
  std::optional<double> baseline(Node& node, ProposedSize p, bool last) const override {
    if (node.children.empty()) return std::nullopt;
    return node.children[0]->baseline(p, last);
  }

 private:
  double x_, y_;
};

class HiddenNode final : public Modifier<HiddenNode> {
 public:
  using Modifier::Modifier;
  // Nothing about the layout is overridden here: the content keeps its space and just is not
  // drawn, described or shown.
  bool equals(const ViewNode& o) const override { return contentEquals(as<HiddenNode>(o)); }
  void draw(const Node&, DrawContext&) const override {}
  void accessibility(const Node&, std::vector<AccessibilityNode>&) const override {}
  bool childShown(const Node&, std::size_t) const override { return false; }
};

class IdNode final : public Modifier<IdNode> {
 public:
  bool drawsItself() const override { return false; }
  IdNode(View content, ViewId id) : Modifier(std::move(content)), id_(std::move(id)) {}
  // Another id is another view: nothing inside keeps its state.
  bool sameKind(const ViewNode& o) const override { return typeid(o) == typeid(IdNode) && id_ == as<IdNode>(o).id_; }
  bool equals(const ViewNode& o) const override { return id_ == as<IdNode>(o).id_ && contentEquals(as<IdNode>(o)); }
  bool passesListThrough() const override { return true; }
  // Content that takes modifiers inside itself is given this one there, so that the id stays
  // outermost. The node is shared, so the new content goes into a copy. Null tells the caller to
  // wrap this node instead.
  std::shared_ptr<const ViewNode> withModifier(const UnaryNode& m) const override {
    auto inner = content().node()->withModifier(m);
    if (!inner) return nullptr;
    auto copy = std::make_shared<IdNode>(*this);
    copy->setContent(View(inner));
    return copy;
  }
  bool flattensAsItself() const override { return false; }
  void flattenInto(ChildKey key, std::vector<KeyedView>& out, const View& self) const override {
    // The id replaces one given from outside, while the slot still tells where in the container
    // the view comes from.
    key.id = id_;
    out.push_back({std::move(key), self});
  }

 private:
  ViewId id_;
};

// ---------------------------------------------------------------------------------------------
// Drawing effects

// True when the subtree draws at most one primitive, so effects can apply to it directly.
bool drawsOnePrimitive(const Node& node) {
  const Node* n = &node;
  while (n->children.size() == 1) n = n->children[0].get();
  return n->children.empty();
}

// Joins frames down the whole subtree. Unlike bounds, it leaves out what views draw beyond their
// frames.
Rect visualBounds(const Node& node) {
  Rect r = node.frame;
  for (const auto& c : node.children) r = r.unionWith(visualBounds(*c));
  return r;
}

class OpacityNode final : public Modifier<OpacityNode> {
 public:
  OpacityNode(View content, double opacity) : Modifier(std::move(content)), opacity_(opacity) {}
  bool equals(const ViewNode& o) const override {
    return opacity_ == as<OpacityNode>(o).opacity_ && contentEquals(as<OpacityNode>(o));
  }
  bool childrenHit(const Node&, Point) const override { return opacity_ > 0; }
  void draw(const Node& node, DrawContext& cx) const override {
    double opacity = std::clamp(opacity_, 0.0, 1.0);
    if (opacity <= 0) return;
    QPainter& p = *cx.painter;
    // A single primitive looks the same faded by the painter, so the layer is spared. With two
    // overlapping ones at 0.5 the lower would show through the upper, which the layer below
    // prevents.
    if (opacity >= 1 || drawsOnePrimitive(node)) {
      p.save();
      // Multiplied into the painter's own opacity so that nested fades combine: 0.5 within 0.5
      // draws at 0.25.
      p.setOpacity(p.opacity() * opacity);
      ViewNode::draw(node, cx);
      p.restore();
      return;
    }
    // Several primitives fade as one picture, not one by one.
    Rect bounds = visualBounds(node);
    QImage layer = paintLayer(p, bounds, cx.scale, [&](QPainter& lp) {
      DrawContext inner = cx;
      inner.painter = &lp;
      ViewNode::draw(node, inner);
    });
    p.save();
    p.setOpacity(p.opacity() * opacity);
    drawLayer(p, layer, bounds);
    p.restore();
  }

 private:
  double opacity_;
};

class TransformNode final : public Modifier<TransformNode> {
 public:
  TransformNode(View content, Angle angle, double sx, double sy, UnitPoint anchor)
      : Modifier(std::move(content)), angle_(angle), sx_(sx), sy_(sy), anchor_(anchor) {}
  bool equals(const ViewNode& o) const override {
    const auto& t = as<TransformNode>(o);
    return angle_ == t.angle_ && sx_ == t.sx_ && sy_ == t.sy_ && anchor_ == t.anchor_ && contentEquals(t);
  }
  // A generous reach for the bounds: the longer side times the larger scale factor, taken as at
  // least 1. A 100 by 20 view turned by 90 degrees around its centre sticks out by 40 above and
  // below, well within the 100 answered here.
  double overhang(const Node& node) const override {
    return std::max(node.frame.width(), node.frame.height()) * std::max({1.0, std::fabs(sx_), std::fabs(sy_)});
  }
  void draw(const Node& node, DrawContext& cx) const override {
    QPainter& p = *cx.painter;
    Point a = anchor_.in(node.frame);
    p.save();
    // Moves the anchor to the origin, turns and scales, and moves it back, so the anchor stays
    // where it was. The painter applies the last call to a point first, so content is scaled
    // before it is rotated. The layout does not take part: the frames remain those of the
    // untransformed content.
    p.translate(a.x, a.y);
    p.rotate(angle_.degreesValue());
    p.scale(sx_, sy_);
    p.translate(-a.x, -a.y);
    ViewNode::draw(node, cx);
    p.restore();
  }

 private:
  Angle angle_;
  double sx_, sy_;
  UnitPoint anchor_;
};

class ShadowNode final : public Modifier<ShadowNode> {
 public:
  ShadowNode(View content, Color color, double radius, double x, double y)
      : Modifier(std::move(content)), color_(color), radius_(radius), x_(x), y_(y) {}
  bool paintsUnderChildren() const override { return true; }
  bool equals(const ViewNode& o) const override {
    const auto& s = as<ShadowNode>(o);
    return color_ == s.color_ && radius_ == s.radius_ && x_ == s.x_ && y_ == s.y_ && contentEquals(s);
  }
  // Has to cover the margin that draw() leaves for the blur as well as the shift, or the shadow's
  // edge would be left out of the repainted area.
  double overhang(const Node&) const override { return radius_ * 2 + std::max(std::fabs(x_), std::fabs(y_)); }
  void draw(const Node& node, DrawContext& cx) const override {
    QPainter& p = *cx.painter;
    Rect content = visualBounds(node);
    // Leaves room on each side for the blur to spread into.
    Rect bounds = content.insetBy(-radius_ * 2, -radius_ * 2);
    QImage shadow = paintLayer(
        p, bounds, cx.scale,
        [&](QPainter& lp) {
          lp.translate(x_, y_);
          // Passes on just the painter and scale and not the area being repainted: the blur also
          // draws on content outside that area, so the content must be drawn in full.
          DrawContext inner{&lp, cx.scale};
          ViewNode::draw(node, inner);
        },
        LayerExtent::whole);
    if (!shadow.isNull()) {
      // The layer is in device pixels, so the blur is scaled along. At a scale of 2 the
      // determinant is 4 and its root 2, and a radius of 8 blurs with 8 / 2 * 2 = 8.
      double deviceScale = std::sqrt(std::abs(p.transform().determinant()));
      gaussianBlur(shadow, radius_ / 2 * deviceScale, BlurChannels::alpha);
      QPainter tint(&shadow);
      // Replaces the colours and keeps the blurred alpha, which is what gives the shadow its
      // shape. Until here the image holds the content's own colours.
      tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
      tint.fillRect(shadow.rect(), toQColor(color_, node.env->colorScheme));
      // The painter has to let go of the image before the image is drawn.
      tint.end();
      drawLayer(p, shadow, bounds);
    }
    ViewNode::draw(node, cx);
  }

 private:
  Color color_;
  double radius_, x_, y_;
};

// A rounded clip's mask at device pixels, kept by a window's clip while its frame and transform
// stay: a clip around a chart is repainted band by band, and the mask was rasterized again for
// each band. Each row notes the columns its mask covers fully, where masking changes nothing.
struct ClipMask {
  Rect frame;
  QTransform device;
  QImage pixels;  // offset at its device position
  struct Covered {
    int from = 0, to = 0;  // [from, to) in the mask's columns
  };
  std::vector<Covered> rows;

  // The pixels are in device space, so scrolling or scaling the painter makes a mask unusable even
  // if the frame is the same.
  bool fits(const Rect& f, const QTransform& t) const { return !pixels.isNull() && frame == f && device == t; }
  bool covers(const QRect& area) const { return QRect(pixels.offset(), pixels.size()).contains(area); }
  // Notes the first run of fully opaque pixels in each row. A further run in the same row is left
  // out, which costs some extra masking but does not change the picture. A row without such pixels
  // gets an empty range at the right end.
  void noteCoveredRows() {
    rows.assign(std::size_t(pixels.height()), {});
    for (int y = 0; y < pixels.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
      int from = 0;
      while (from < pixels.width() && qAlpha(line[from]) != 255) ++from;
      int to = from;
      while (to < pixels.width() && qAlpha(line[to]) == 255) ++to;
      rows[std::size_t(y)] = {from, to};
    }
  }
  // The parts of `area` (device pixels, inside the mask) that the mask does not cover in every
  // row: left and right of the columns covered all the way down, or all of it.
  std::vector<QRect> uncovered(const QRect& area) const {
    if (!covers(area)) return {area};
    const QPoint at = pixels.offset();
    // A QRect's right() and bottom() name the last column and row inside it, hence the + 1 for an
    // open end here and the <= in the loop.
    int from = area.left() - at.x(), to = area.right() + 1 - at.x();
    for (int y = area.top() - at.y(); y <= area.bottom() - at.y(); ++y) {
      from = std::max(from, rows[std::size_t(y)].from);
      to = std::min(to, rows[std::size_t(y)].to);
    }
    // No column is covered in every row, so the whole area is masked. Otherwise, for an area from
    // 0 to 100 whose rows are all covered from 6 to 94, just the strips 0 to 6 and 94 to 100
    // remain.
    if (from >= to) return {area};
    std::vector<QRect> parts;
    const QRect left(area.left(), area.top(), from + at.x() - area.left(), area.height());
    const QRect right(to + at.x(), area.top(), area.right() + 1 - to - at.x(), area.height());
    for (const QRect& part : {left, right})
      if (!part.isEmpty()) parts.push_back(part);
    return parts;
  }
};

std::uint64_t& clipMasksPaintedCount() {
  static std::uint64_t painted = 0;
  return painted;
}

class ClipNode final : public Modifier<ClipNode> {
 public:
  ClipNode(View content, std::optional<Shape> shape) : Modifier(std::move(content)), shape_(std::move(shape)) {}
  bool equals(const ViewNode& o) const override {
    const auto& c = as<ClipNode>(o);
    if (shape_.has_value() != c.shape_.has_value()) return false;
    if (shape_ && !shape_->sameShape(*c.shape_)) return false;
    return contentEquals(c);
  }
  void appeared(Node& node) const override {
    if (shape_) node.hooks = std::make_shared<ClipMask>();
  }
  // New content inside the same shape keeps the mask.
  void updated(Node& node, const ViewNode& previous) const override {
    const auto& before = as<ClipNode>(previous);
    // Another shape needs another mask, and appeared() replaces the kept one with an empty one
    // that fits nothing. The frame need not be checked here, since ClipMask::fits does so when
    // drawing.
    if (!shape_ || !before.shape_ || !shape_->sameShape(*before.shape_)) appeared(node);
  }
  bool clipsToFrame() const override { return true; }
  bool childrenHit(const Node& node, Point p) const override {
    if (!node.frame.contains(p)) return false;
    return !shape_ || toQPainterPath(shape_->path(node.frame)).contains(QPointF(p.x, p.y));
  }
  void draw(const Node& node, DrawContext& cx) const override {
    QPainter& p = *cx.painter;
    const Rect& f = node.frame;
    // A plain rectangle is left to the painter's clip and needs neither a layer nor a mask.
    if (!shape_) {
      p.save();
      p.setClipRect(QRectF(f.minX(), f.minY(), f.width(), f.height()), Qt::IntersectClip);
      ViewNode::draw(node, cx);
      p.restore();
      return;
    }
    // An antialiased clip: draw into a layer, then keep only what lies inside the shape.
    QImage layer = paintLayer(p, f, cx.scale, [&](QPainter& lp) {
      DrawContext inner = cx;
      inner.painter = &lp;
      ViewNode::draw(node, inner);
    });
    if (layer.isNull()) return;
    // Holds the mask when none is kept. It must live to the end of the method, because `mask` may
    // refer to it.
    ClipMask fresh;
    auto* kept = cx.keepsPictures ? static_cast<ClipMask*>(node.hooks.get()) : nullptr;
    const QRect area(layer.offset(), layer.size());
    // A kept mask is painted whole, so it also serves the bands that follow; one used just once
    // covers no more than what is visible.
    const ClipMask& mask = maskFor(p, f, kept ? *kept : fresh, area, kept ? LayerExtent::whole : LayerExtent::visible);
    const std::vector<QRect> parts = mask.uncovered(area);
    if (!parts.empty()) {
      QPainter masking(&layer);
      // Multiplies the layer by the mask's alpha. Fully covered pixels would come out unchanged,
      // which is why drawing the uncovered parts is enough.
      masking.setCompositionMode(QPainter::CompositionMode_DestinationIn);
      for (const QRect& part : parts)
        masking.drawImage(part.topLeft() - area.topLeft(), mask.pixels, part.translated(-mask.pixels.offset()));
    }
    drawLayer(p, layer, f);
  }

 private:
  // Largest mask kept, in device pixels: a chart's clip, not a window's.
  static constexpr qint64 kMostKeptPixels = 512 * 512;

  // The mask covering `area`: the one kept when it fits, else painted anew (all of it when it
  // is kept and small enough, else what the painter shows).
  const ClipMask& maskFor(QPainter& p, const Rect& f, ClipMask& mask, const QRect& area, LayerExtent extent) const {
    const QTransform device = p.deviceTransform();
    if (mask.fits(f, device) && mask.covers(area)) return mask;
    const QRect whole = device.mapRect(QRectF(f.minX(), f.minY(), f.width(), f.height())).toAlignedRect();
    // 600 by 400 device pixels make 240000, under the limit of 262144, so that mask is painted
    // whole. At 600 by 500 the 300000 are over it, and just the visible part is painted.
    if (qint64(whole.width()) * whole.height() > kMostKeptPixels) extent = LayerExtent::visible;
    const QPainterPath outline = toQPainterPath(shape_->path({{0, 0}, f.size}).offsetBy(f.minX(), f.minY()));
    mask.frame = f;
    mask.device = device;
    mask.pixels = paintLayer(
        p, f, 1,
        [&](QPainter& mp) {
          mp.setRenderHint(QPainter::Antialiasing);
          mp.fillPath(outline, Qt::black);
        },
        extent);
    ++clipMasksPaintedCount();
    mask.noteCoveredRows();
    // If the whole mask still leaves out a part of the area, it is painted once more for what is
    // visible. The recursion ends there, as that extent does not pass this test again.
    if (!mask.covers(area) && extent == LayerExtent::whole) return maskFor(p, f, mask, area, LayerExtent::visible);
    return mask;
  }

  std::optional<Shape> shape_;
};

// ---------------------------------------------------------------------------------------------
// Environment and accessibility modifiers

class EnvironmentNode final : public Modifier<EnvironmentNode> {
 public:
  bool drawsItself() const override { return false; }
  EnvironmentNode(View content, std::function<void(EnvironmentValues&)> apply, const std::type_info& kind,
                  std::shared_ptr<const void> setting, detail::SameSetting same)
      : Modifier(std::move(content)), apply_(std::move(apply)), kind_(&kind), setting_(std::move(setting)), same_(same) {}
  // It lays out as its content, which takes the values it sets: a setting that sizes the views
  // inside differently reaches the layout through them.
  bool laysOutAlike(const ViewNode&) const override { return true; }
  bool equals(const ViewNode& o) const override {
    const auto& e = as<EnvironmentNode>(o);
    return setsTheSame(e) && contentEquals(e);
  }
  void adjustEnvironment(EnvironmentValues& env) const override { apply_(env); }
  bool adjustsEnvironment() const override { return true; }
  bool adjustsEnvironmentAlike(const ViewNode& previous) const override {
    return setsTheSame(as<EnvironmentNode>(previous));
  }

 private:
  // The kinds must agree before same_ runs, since it casts both settings to the type of that kind.
  // Without such a function two settings are equal only when they are the same object.
  bool setsTheSame(const EnvironmentNode& e) const {
    return *kind_ == *e.kind_ && (setting_ == e.setting_ || (same_ && same_(setting_.get(), e.setting_.get())));
  }

  std::function<void(EnvironmentValues&)> apply_;
  const std::type_info* kind_;
  std::shared_ptr<const void> setting_;
  detail::SameSetting same_;
};

enum class AxOp { label, value, hint, identifier, traits, hidden, element, action };

class AccessibilityModifierNode final : public Modifier<AccessibilityModifierNode> {
 public:
  bool drawsItself() const override { return false; }
  // The text means something different for each operation: the label, value, hint or identifier
  // itself, the name of an action, or the flag "1" for hidden.
  AccessibilityModifierNode(View content, AxOp op, std::string text, AccessibilityTrait traits = {},
                            AccessibilityChildBehavior behavior = {}, std::function<void()> handler = {})
      : Modifier(std::move(content)), op_(op), text_(std::move(text)), traits_(traits), behavior_(behavior),
        handler_(std::move(handler)) {}
  bool laysOutAlike(const ViewNode&) const override { return true; }  // it lays out as its content
  bool equals(const ViewNode& o) const override {
    const auto& a = as<AccessibilityModifierNode>(o);
    if (op_ == AxOp::action) return false;  // handlers cannot be compared
    return op_ == a.op_ && text_ == a.text_ && traits_ == a.traits_ && behavior_ == a.behavior_ && contentEquals(a);
  }
  const std::string* identifier() const override { return op_ == AxOp::identifier ? &text_ : nullptr; }

  void accessibility(const Node& node, std::vector<AccessibilityNode>& out) const override {
    if (op_ == AxOp::hidden) {
      if (text_ == "1") return;
      ViewNode::accessibility(node, out);
      return;
    }
    std::vector<AccessibilityNode> inner;
    ViewNode::accessibility(node, inner);
    if (op_ == AxOp::element) {
      out.push_back(makeElement(node, std::move(inner)));
      return;
    }
    // Content that describes nothing, such as a plain shape, gets an element with this node's
    // frame, so the label or action has something to sit on.
    if (inner.empty()) {
      AccessibilityNode element;
      element.frame = node.frame;
      inner.push_back(std::move(element));
    }
    // Content with several elements gets the change on each of them; they are not merged unless an
    // element is asked for.
    for (auto& e : inner) apply(e);
    for (auto& e : inner) out.push_back(std::move(e));
  }

 private:
  // Gathers the elements that carry content, in reading order. One with children counts itself
  // when it has a label, and comes before them.
  static void collectLeaves(const AccessibilityNode& n, std::vector<const AccessibilityNode*>& out) {
    if (n.children.empty()) {
      out.push_back(&n);
      return;
    }
    if (!n.label.empty()) out.push_back(&n);
    for (const auto& c : n.children) collectLeaves(c, out);
  }
  static void appendJoined(std::string& to, const std::string& part) {
    if (part.empty()) return;
    if (!to.empty()) to += ", ";
    to += part;
  }
  // An element that stands for the elements inside it speaks for the focus stop among them, and
  // a press on it presses the one control inside, as a tap on it would.
  static void standFor(AccessibilityNode& e, const AccessibilityNode& inside,
                       std::vector<const AccessibilityNode*>& pressable) {
    e.isFocusable = e.isFocusable || inside.isFocusable;
    e.isFocused = e.isFocused || inside.isFocused;
    if (inside.activate) pressable.push_back(&inside);
    for (const auto& c : inside.children) standFor(e, c, pressable);
  }
  // Containing keeps the inner elements as children. Otherwise one element replaces them: it takes
  // over focus and a single press, and when combining also their texts, traits and actions.
  AccessibilityNode makeElement(const Node& node, std::vector<AccessibilityNode> inner) const {
    AccessibilityNode e;
    e.frame = node.frame;
    if (behavior_ == AccessibilityChildBehavior::contain) {
      e.children = std::move(inner);
      return e;
    }
    // These point into `inner`, which is left unmoved from here on.
    std::vector<const AccessibilityNode*> pressable;
    for (const auto& n : inner) standFor(e, n, pressable);
    // With several controls inside it is not clear which one a press means, so none is taken here.
    // When combining, the first leaf that can be pressed then fills in.
    if (pressable.size() == 1) e.activate = pressable[0]->activate;
    if (behavior_ == AccessibilityChildBehavior::combine) {
      std::vector<const AccessibilityNode*> leaves;
      for (const auto& n : inner) collectLeaves(n, leaves);
      for (const auto* l : leaves) {
        appendJoined(e.label, l->label);
        appendJoined(e.value, l->value);
        appendJoined(e.hint, l->hint);
        e.traits = e.traits | l->traits;
        e.actions.insert(e.actions.end(), l->actions.begin(), l->actions.end());
        if (!e.activate) e.activate = l->activate;
        if (!e.increment) e.increment = l->increment;
        if (!e.decrement) e.decrement = l->decrement;
        // One disabled leaf is enough to make the combined element disabled.
        e.isEnabled = e.isEnabled && l->isEnabled;
      }
    }
    return e;
  }
  void apply(AccessibilityNode& e) const {
    switch (op_) {
      case AxOp::label: e.label = text_; break;
      case AxOp::value: e.value = text_; break;
      case AxOp::hint: e.hint = text_; break;
      case AxOp::identifier: e.identifier = text_; break;
      case AxOp::traits: e.traits = e.traits | traits_; break;
      case AxOp::action: e.actions.push_back({text_, handler_}); break;
      case AxOp::hidden:
      case AxOp::element: break;
    }
  }

  AxOp op_;
  std::string text_;
  AccessibilityTrait traits_;
  AccessibilityChildBehavior behavior_;
  std::function<void()> handler_;
};

// ---------------------------------------------------------------------------------------------
// ViewThatFits and GeometryReader

class ViewThatFitsNode final : public ViewNode {
 public:
  // It draws only the chosen candidate: a candidate that changed redraws itself, and another
  // choice redraws the whole area (see placeChildren).
  bool drawsItself() const override { return false; }
  ViewThatFitsNode(FitAxes axes, ViewList candidates) : axes_(axes), candidates_(std::move(candidates)) {}
  bool equals(const ViewNode& o) const override {
    const auto& v = as<ViewThatFitsNode>(o);
    return axes_ == v.axes_ && sameViews(candidates_, v.candidates_);
  }
  bool laysOutAlike(const ViewNode& o) const override { return axes_ == as<ViewThatFitsNode>(o).axes_; }
  std::span<const View> heldChildViews() const override { return candidates_; }

  // Measures the candidates in order at their ideal size on the checked axes and takes the first
  // that fits. An axis without an offer fits whatever the size. The small tolerance keeps rounding
  // from turning away a candidate that fits exactly. If none fits the last is taken, and without
  // candidates the result is -1, which the callers check for.
  int choose(Node& node, ProposedSize p) const {
    int n = int(node.children.size());
    bool h = int(axes_) & int(FitAxes::horizontal), v = int(axes_) & int(FitAxes::vertical);
    for (int i = 0; i < n; ++i) {
      ProposedSize ideal{h ? std::nullopt : p.width, v ? std::nullopt : p.height};
      Size s = node.children[i]->measure(ideal);
      bool fits = (!h || !p.width || s.width <= *p.width + 1e-9) && (!v || !p.height || s.height <= *p.height + 1e-9);
      if (fits) return i;
    }
    return n - 1;
  }
  LayoutPlan plan(Node& node, ProposedSize p) const override {
    LayoutPlan plan;
    int i = choose(node, p);
    if (i < 0) return plan;
    Size s = node.children[i]->measure(p);
    plan.size = s;
    plan.children.push_back({node.children[i].get(), p, {{0, 0}, s}});
    return plan;
  }
  void placeChildren(Node& node, ProposedSize p) const override {
    // The choice is recorded here and not in plan(), which also runs for proposals that are merely
    // tried out. Drawing, hit testing and accessibility read the recorded one.
    const int before = std::exchange(node.chosen, choose(node, p));
    if (before != node.chosen) {
      // Runs before the children are placed, while the bounds still describe the former choice.
      // Node::place looks at contentChanged once more afterwards and then reports the new bounds.
      node.damage(node.bounds);  // where the former choice was drawn
      node.contentChanged = true;  // and where this one is
    }
    ViewNode::placeChildren(node, p);
  }
  void draw(const Node& node, DrawContext& cx) const override {
    if (node.chosen >= 0 && node.chosen < int(node.children.size()))
      drawNode(*node.children[node.chosen], cx);
  }
  bool childShown(const Node& node, std::size_t i) const override { return int(i) == node.chosen; }
  // Keeps placeMarkedInside away from the candidates not chosen, which may have no valid place.
  bool childPlaced(const Node& node, std::size_t i) const override { return int(i) == node.chosen; }
  void accessibility(const Node& node, std::vector<AccessibilityNode>& out) const override {
    if (node.chosen >= 0 && node.chosen < int(node.children.size()))
      node.children[node.chosen]->view->accessibility(*node.children[node.chosen], out);
  }

 private:
  FitAxes axes_;
  ViewList candidates_;
};

class GeometryReaderNode final : public ViewNode {
 public:
  bool drawsItself() const override { return false; }
  explicit GeometryReaderNode(std::function<View(const GeometryProxy&)> content, detail::Dependencies deps = {})
      : content_(std::move(content)), deps_(std::move(deps)) {}
  // The closure cannot be compared, so equality rests on the dependencies given along with it.
  bool equals(const ViewNode& o) const override { return deps_.same(static_cast<const GeometryReaderNode&>(o).deps_); }
  Size sizeThatFits(Node&, ProposedSize p) const override { return p.replacingUnspecified(); }
  bool makesChildrenWhenPlaced() const override { return true; }
  bool sizesApartFromChildren() const override { return true; }
  // A new content closure changes what it makes when placed, not what it takes.
  bool laysOutAlike(const ViewNode&) const override { return true; }
  void placeChildren(Node& node, ProposedSize) const override {
    // The content needs the final size, so it is built during placement and not when the tree is
    // resolved. This can mark the node again, which is why Node::place clears needsPlacement after
    // placing the children.
    resolveChildren(node, {content_(GeometryProxy{node.exactFrame.size})});
    for (auto& c : node.children) c->place(node.exactFrame.origin, node.exactFrame.size);
  }
  // The content does not exist until the reader is placed, so no baseline can be promised while
  // measuring.
  std::optional<double> baseline(Node&, ProposedSize, bool) const override { return std::nullopt; }

 private:
  std::function<View(const GeometryProxy&)> content_;
  detail::Dependencies deps_;
};

std::shared_ptr<const ViewNode> stack(Axis axis, int alignment, std::optional<double> spacing, ViewList children) {
  return std::make_shared<StackNode>(axis, alignment, spacing, std::move(children));
}

View accessibilityModifier(const View& v, AxOp op, std::string text, AccessibilityTrait traits = {},
                           AccessibilityChildBehavior behavior = {}, std::function<void()> handler = {}) {
  return View(std::make_shared<AccessibilityModifierNode>(v, op, std::move(text), traits, behavior, std::move(handler)));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Public construction

namespace detail {
std::shared_ptr<const ViewNode> makeCompositeNode(std::unique_ptr<CompositeBase> value) {
  // Shared, so modified copies of the view keep one value.
  return std::make_shared<CompositeNode>(std::move(value));
}
std::shared_ptr<const ViewNode> emptyNode() {
  // One node serves all empty views, so comparing two of them ends at the pointer check.
  static const auto empty = std::make_shared<EmptyNode>();
  return empty;
}
std::shared_ptr<const ViewNode> makeColorNode(const Color& color) { return Rectangle().fill(color).node(); }
std::shared_ptr<const ViewNode> makeEnvironmentNode(View content, std::function<void(EnvironmentValues&)> apply,
                                                    const std::type_info& kind, std::shared_ptr<const void> setting,
                                                    SameSetting same) {
  return std::make_shared<EnvironmentNode>(std::move(content), std::move(apply), kind, std::move(setting), same);
}
void markStateChanged(StateBox& box);
}  // namespace detail

// Hands out the stored values by the order in which the body asks for them. A body must therefore
// ask for the same ones in the same order at each run, or a value would turn up under another
// name. The list grows as slots are first asked for.
std::shared_ptr<void>& BodyContext::nextSlot() {
  if (box_->values.size() <= next_) box_->values.resize(next_ + 1);
  return box_->values[next_++];
}

bool View::operator==(const View& other) const {
  if (node_ == other.node_) return true;
  // sameKind has to come first: equals casts the other node to its own type without checking.
  return node_->sameKind(*other.node_) && node_->equals(*other.node_);
}

bool View::isEmpty() const { return node_->kind() == NodeKind::empty; }

View View::padding(double all) const { return padding(EdgeInsets{all, all, all, all}); }
View View::padding(Edge edges, double amount) const {
  EdgeInsets in;
  if (contains(edges, Edge::top)) in.top = amount;
  if (contains(edges, Edge::leading)) in.leading = amount;
  if (contains(edges, Edge::bottom)) in.bottom = amount;
  if (contains(edges, Edge::trailing)) in.trailing = amount;
  return padding(in);
}
View View::padding(EdgeInsets insets) const { return View(std::make_shared<PaddingNode>(*this, insets)); }
View View::frame(FixedFrame f) const { return View(std::make_shared<FixedFrameNode>(*this, f)); }
View View::frame(FlexibleFrame f) const { return View(std::make_shared<FlexibleFrameNode>(*this, f)); }
View View::fixedSize(bool h, bool v) const { return View(std::make_shared<FixedSizeNode>(*this, h, v)); }
View View::layoutPriority(double p) const { return View(std::make_shared<PriorityNode>(*this, p)); }
View View::overlay(View content, Alignment a) const {
  return View(std::make_shared<LayeredNode>(*this, std::move(content), a, true));
}
View View::background(View content, Alignment a) const {
  return View(std::make_shared<LayeredNode>(*this, std::move(content), a, false));
}
View View::background(ShapeStyle style, const Shape& shape) const { return background(shape.fill(std::move(style))); }
View View::offset(double x, double y) const { return View(std::make_shared<OffsetNode>(*this, x, y)); }
View View::hidden() const { return View(std::make_shared<HiddenNode>(*this)); }
View View::id(ViewId id) const { return View(std::make_shared<IdNode>(*this, std::move(id))); }

View View::opacity(double value) const { return View(std::make_shared<OpacityNode>(*this, value)); }
View View::rotationEffect(Angle angle, UnitPoint anchor) const {
  return View(std::make_shared<TransformNode>(*this, angle, 1, 1, anchor));
}
View View::scaleEffect(double x, double y, UnitPoint anchor) const {
  return View(std::make_shared<TransformNode>(*this, Angle{}, x, y, anchor));
}
View View::shadow(Color color, double radius, double x, double y) const {
  return View(std::make_shared<ShadowNode>(*this, color, radius, x, y));
}
View View::clipShape(const Shape& shape) const { return View(std::make_shared<ClipNode>(*this, shape)); }
View View::clipped() const { return View(std::make_shared<ClipNode>(*this, std::nullopt)); }

View View::font(Font f) const { return environment(&EnvironmentValues::font, f); }
View View::foregroundStyle(ShapeStyle s) const {
  return environment(&EnvironmentValues::foregroundStyle, std::optional<ShapeStyle>(std::move(s)));
}
View View::lineLimit(std::optional<int> lines) const { return environment(&EnvironmentValues::lineLimit, lines); }
View View::truncationMode(TruncationMode m) const { return environment(&EnvironmentValues::truncationMode, m); }
View View::minimumScaleFactor(double f) const { return environment(&EnvironmentValues::minimumScaleFactor, f); }
View View::tracking(double t) const { return environment(&EnvironmentValues::tracking, t); }
View View::monospacedDigit() const { return environment(&EnvironmentValues::monospacedDigit, true); }
View View::multilineTextAlignment(TextAlignment a) const {
  return environment(&EnvironmentValues::multilineTextAlignment, a);
}
View View::imageScale(ImageScale s) const { return environment(&EnvironmentValues::imageScale, s); }
View View::colorScheme(ColorScheme s) const { return environment(&EnvironmentValues::colorScheme, s); }
View View::tint(Color color) const { return environment<TintKey>(color); }
// Combined with the value from outside, so a view within a disabled one stays disabled even with
// disabled(false). The local type names the kind of setting, and the shared bool lets two such
// nodes be compared, which the closure would not allow.
View View::disabled(bool disabled) const {
  struct Disabled {};
  auto setting = std::make_shared<const bool>(disabled);
  detail::SameSetting same = [](const void* a, const void* b) {
    return *static_cast<const bool*>(a) == *static_cast<const bool*>(b);
  };
  return View(detail::makeEnvironmentNode(
      *this, [disabled](EnvironmentValues& env) { env.isEnabled = env.isEnabled && !disabled; }, typeid(Disabled),
      setting, same));
}

View View::accessibilityLabel(std::string label) const { return accessibilityModifier(*this, AxOp::label, std::move(label)); }
View View::accessibilityValue(std::string value) const { return accessibilityModifier(*this, AxOp::value, std::move(value)); }
View View::accessibilityHint(std::string hint) const { return accessibilityModifier(*this, AxOp::hint, std::move(hint)); }
View View::accessibilityIdentifier(std::string identifier) const {
  return accessibilityModifier(*this, AxOp::identifier, std::move(identifier));
}
View View::accessibilityAddTraits(AccessibilityTrait traits) const {
  return accessibilityModifier(*this, AxOp::traits, {}, traits);
}
// The flag travels in the text member, where the node's accessibility() reads it back. With "0"
// the content is described as usual.
View View::accessibilityHidden(bool hidden) const { return accessibilityModifier(*this, AxOp::hidden, hidden ? "1" : "0"); }
View View::accessibilityElement(AccessibilityChildBehavior children) const {
  return accessibilityModifier(*this, AxOp::element, {}, {}, children);
}
View View::accessibilityAction(std::string name, std::function<void()> handler) const {
  return accessibilityModifier(*this, AxOp::action, std::move(name), {}, {}, std::move(handler));
}

View HStack(VerticalAlignment a, std::optional<double> spacing, ViewList children) {
  return View(stack(Axis::horizontal, int(a), spacing, std::move(children)));
}
View HStack(std::optional<double> spacing, ViewList children) {
  return HStack(VerticalAlignment::center, spacing, std::move(children));
}
View HStack(ViewList children) { return HStack(VerticalAlignment::center, std::nullopt, std::move(children)); }
View VStack(HorizontalAlignment a, std::optional<double> spacing, ViewList children) {
  return View(stack(Axis::vertical, int(a), spacing, std::move(children)));
}
View VStack(std::optional<double> spacing, ViewList children) {
  return VStack(HorizontalAlignment::center, spacing, std::move(children));
}
View VStack(ViewList children) { return VStack(HorizontalAlignment::center, std::nullopt, std::move(children)); }
View ZStack(Alignment a, ViewList children) { return View(std::make_shared<ZStackNode>(a, std::move(children))); }
View ZStack(ViewList children) { return ZStack(Alignment::center(), std::move(children)); }
View Group(ViewList children) { return View(std::make_shared<GroupNode>(std::move(children))); }
// Each branch keeps its own position in the group, with an empty view in the other's place. The
// two thus get different keys, so switching does not take one branch for the other, and the empty
// one uses no space.
View IfElse(bool condition, View whenTrue, View whenFalse) {
  return Group({condition ? std::move(whenTrue) : View(), condition ? View() : std::move(whenFalse)});
}
View Spacer(std::optional<double> minLength) { return View(std::make_shared<SpacerNode>(minLength)); }
// The number itself is the id, not the position: going from 3..6 to 4..6 leaves the views for 4
// and 5 with their keys. An end at or below the beginning gives no views, and the content function
// runs for every number right away.
View ForEachInRange(int begin, int end, const std::function<View(int)>& content) {
  std::vector<std::pair<ViewId, View>> out;
  for (int i = begin; i < end; ++i)
    out.emplace_back(std::piecewise_construct, std::forward_as_tuple(i), std::forward_as_tuple(content(i)));
  return ForEachIdentified(std::move(out));
}
View ForEachIdentified(std::vector<std::pair<ViewId, View>> items) {
  return View(std::make_shared<ForEachNode>(std::move(items)));
}
View ViewThatFits(FitAxes axes, ViewList candidates) {
  return View(std::make_shared<ViewThatFitsNode>(axes, std::move(candidates)));
}
View ViewThatFits(ViewList candidates) { return ViewThatFits(FitAxes::both, std::move(candidates)); }
View GeometryReader(std::function<View(const GeometryProxy&)> content) {
  return View(std::make_shared<GeometryReaderNode>(std::move(content)));
}
std::uint64_t clipMasksPainted() { return clipMasksPaintedCount(); }

// The dependencies stand in for the closure when two readers are compared, so they should name
// whatever the closure captures that can change.
View detail::makeGeometryReader(std::function<View(const GeometryProxy&)> content, Dependencies deps) {
  return View(std::make_shared<GeometryReaderNode>(std::move(content), std::move(deps)));
}

}  // namespace vorbel
