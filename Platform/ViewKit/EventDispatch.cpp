// The view graph's side of events: hit testing, press targets, hover, keys and focus, drags
// and drops, menus and presentations.
#include "Platform/ViewKit/Internal/Interactive.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace vorbel {
namespace {

// The first non-null answer of `f` for the shown children, the topmost first.
template <class F>
Node* topmostChild(Node& n, F&& f) {
  size_t count = n.children.size();
  bool inOrder = n.view->drawsChildrenInOrder();
  for (size_t k = 0; k < count; ++k) {
    size_t i = inOrder ? count - 1 - k : k;
    if (!n.view->childShown(n, i)) continue;
    if (Node* found = f(*n.children[i])) return found;
  }
  return nullptr;
}

// The deepest view that takes the pointer at `p`: the topmost child first, then the view.
Node* hitNode(Node& n, Point p) {
  if (!n.placed || !n.view->childrenHit(n, p)) return nullptr;
  if (Node* hit = topmostChild(n, [p](Node& c) { return hitNode(c, p); })) return hit;
  return n.view->hitsSelf(n, p) ? &n : nullptr;
}

// The innermost scroll view whose bounds hold `p`, drawn there or not (a gap between rows,
// padding): the wheel scrolls it anywhere inside.
Node* scrollerAt(Node& n, Point p) {
  if (!n.placed || !n.bounds.contains(p)) return nullptr;
  if (n.view->childrenHit(n, p))
    if (Node* inner = topmostChild(n, [p](Node& c) { return scrollerAt(c, p); })) return inner;
  return dynamic_cast<const Scroller*>(n.view.get()) && n.frame.contains(p) ? &n : nullptr;
}

template <class F>
Node* upFrom(Node* n, F&& test) {
  for (; n; n = n->parent)
    if (test(*n)) return n;
  return nullptr;
}

template <class F>
void eachShown(Node& n, F&& f) {
  f(n);
  for (size_t i = 0; i < n.children.size(); ++i)
    if (n.view->childShown(n, i)) eachShown(*n.children[i], f);
}

template <class F>
void eachShownTakingPart(Node& n, F&& f) {
  f(n);
  for (size_t i = 0; i < n.children.size(); ++i)
    if (n.children[i]->takesPartBelow && n.view->childShown(n, i)) eachShownTakingPart(*n.children[i], f);
}

Node* pressTarget(Node* hit) {
  return upFrom(hit, [](Node& n) {
    const Responder* r = responder(n);
    return r && r->takesPress(n);
  });
}

Node* dropTargetAt(Node& n, Point p, const std::vector<DragItem>& items) {
  if (!n.placed) return nullptr;
  for (size_t k = n.children.size(); k-- > 0;) {
    if (!n.view->childShown(n, k)) continue;
    if (Node* t = dropTargetAt(*n.children[k], p, items)) return t;
  }
  auto* target = dynamic_cast<const DropTarget*>(n.view.get());
  if (!target || !n.frame.contains(p)) return nullptr;
  DropInfo info(items, p);
  return info.hasItemsConforming(target->types()) ? &n : nullptr;
}

DropDelegate* delegateOf(Node* n) {
  auto* t = n ? dynamic_cast<const DropTarget*>(n->view.get()) : nullptr;
  return t ? t->delegate() : nullptr;
}

struct StopNode {
  Node* node;
  FocusStop stop;
};

std::vector<StopNode> collectStops(Node* root) {
  std::vector<StopNode> out;
  if (!root) return out;
  eachShown(*root, [&](Node& n) {
    const Responder* r = responder(n);
    if (r && r->isFocusStop(n)) out.push_back({&n, {r->focusId(n), n.frame}});
  });
  return out;
}

// Views between `node` and the nearest focus stop at or above it that bind its focus.
template <class F>
void eachBinding(Node* node, F&& f) {
  for (Node* n = node; n; n = n->parent) {
    if (auto* b = n->view->asFocusBinding()) f(b->binding());
    if (n != node && responder(*n) && responder(*n)->isFocusStop(*n)) break;
  }
}

// The focus stop a focus binding stands for: the first one inside it.
Node* boundStop(Node& binding) {
  Node* found = nullptr;
  eachShown(binding, [&](Node& n) {
    const Responder* r = responder(n);
    if (!found && r && r->isFocusStop(n)) found = &n;
  });
  return found;
}

constexpr double kKeyLine = 40;  // what Up and Down scroll by; a page keeps one line in view

// How far a key scrolls a vertical scroll view `visible` points tall; none for other keys.
std::optional<double> keyScroll(const KeyPress& key, double visible) {
  if (key.modifiers != KeyModifiers::none) return std::nullopt;
  const double page = std::max(kKeyLine, visible - kKeyLine);
  const double far = std::numeric_limits<double>::infinity();
  switch (key.key) {
    case Key::upArrow: return -kKeyLine;
    case Key::downArrow: return kKeyLine;
    case Key::pageUp: return -page;
    case Key::pageDown: return page;
    case Key::home: return -far;
    case Key::end: return far;
    default: return std::nullopt;
  }
}

bool scrollsVertically(const Node& n) {
  auto* s = dynamic_cast<const Scroller*>(n.view.get());
  return s && s->scrollAxis() == Axis::vertical;
}

bool scrollByKey(Node& scroller, const KeyPress& key) {
  const auto delta = keyScroll(key, scroller.frame.height());
  return delta && dynamic_cast<const Scroller&>(*scroller.view).scrollBy(scroller, {0, *delta});
}

// The scroll keys a focused view leaves scroll the vertical scroll views around it, the inner
// first that can move; with nothing focused, or the focus outside every vertical scroll view
// (a button below a list), the window's first vertical scroll view. A text field keeps its
// arrows.
bool scrollForKey(Node& root, Node* focused, const KeyPress& key) {
  if (focused) {
    if (const Responder* r = responder(*focused);
        r && r->editsText(*focused) && (key.key == Key::upArrow || key.key == Key::downArrow))
      return false;
    bool inside = false;
    for (Node* n = focused; n; n = n->parent) {
      if (!scrollsVertically(*n)) continue;
      if (scrollByKey(*n, key)) return true;
      inside = true;
    }
    if (inside) return false;
  }
  Node* first = nullptr;
  eachShown(root, [&](Node& n) {
    if (!first && n.placed && scrollsVertically(n)) first = &n;
  });
  return first && scrollByKey(*first, key);
}

constexpr double kRevealMargin = 8;  // the room a focus ring takes around its view

// Scrolls the scroll views around a view that took the keyboard focus by as little as shows it
// whole with its ring, inner first (a view taller than one shows its start): the keyboard
// never lands on a control out of sight.
void reveal(Node& node) {
  Rect target = node.frame.insetBy(-kRevealMargin, -kRevealMargin);
  for (Node* n = node.parent; n; n = n->parent) {
    auto* scroller = dynamic_cast<const Scroller*>(n->view.get());
    if (!scroller) continue;
    const bool vertical = scroller->scrollAxis() == Axis::vertical;
    const double start = vertical ? target.minY() : target.minX();
    const double end = vertical ? target.maxY() : target.maxX();
    const double shownStart = vertical ? n->frame.minY() : n->frame.minX();
    const double shownEnd = vertical ? n->frame.maxY() : n->frame.maxX();
    double delta = 0;
    if (start < shownStart || end - start > shownEnd - shownStart)
      delta = start - shownStart;
    else if (end > shownEnd)
      delta = end - shownEnd;
    if (delta == 0) continue;
    scroller->scrollBy(*n, vertical ? Point{0, delta} : Point{delta, 0});
    target = vertical ? target.offsetBy(0, -delta) : target.offsetBy(-delta, 0);
  }
}

// The user acts on `node`: the scroll views around it let go of any view they hold in place.
void takeOverScrolls(Node* node) {
  for (Node* n = node; n; n = n->parent)
    if (auto* scroller = dynamic_cast<const Scroller*>(n->view.get())) scroller->letGo(*n);
}

// The stop that takes the focus when the focused one went away: the first inside a view that
// prefers it.
Node* defaultFocusStop(Node& root) {
  Node* found = nullptr;
  eachShown(root, [&](Node& n) {
    if (!found && prefersDefaultFocus(*n.view)) found = boundStop(n);
  });
  return found;
}

// Focus that moves by Tab, by a request or by a binding shows its view; a click's does not, as
// it would scroll the content from under the pointer.
void focusAndReveal(ViewGraph& graph, Node* node) {
  setFocus(graph, node);
  takeOverScrolls(node);
  if (node) reveal(*node);
}

bool isPlainKey(const KeyPress& key, Key which) { return key.key == which && key.modifiers == KeyModifiers::none; }

// The focused view and the views around it, inner first, until one takes the key.
bool keyTaken(Node* start, const KeyPress& key) {
  for (Node* n = start; n; n = n->parent)
    if (const Responder* r = responder(*n); r && r->keyPressed(*n, key) == KeyPressResult::handled) return true;
  return false;
}

// Space, and Return as well, that no view takes press the first enabled control inside the
// focused stop, as a click on it would (a menu button shows its menu); a text field keeps both.
bool pressFocused(Node* focused, const KeyPress& key) {
  if (!focused || !(isPlainKey(key, Key::space) || isPlainKey(key, Key::returnKey))) return false;
  if (const Responder* r = responder(*focused); r && r->editsText(*focused)) return false;
  if (key.key == Key::returnKey && keyTaken(focused, {Key::space, " ", KeyModifiers::none})) return true;
  return pressControlIn(*focused);
}

// The context menu a right click on `node` opens: the nearest around it, its own included.
const ContextMenuItems* contextMenuAround(Node* node) {
  for (Node* n = node; n; n = n->parent)
    if (const auto* items = contextMenuOf(*n->view)) return items;
  return nullptr;
}

// The context menu of the focused stop: one inside it, else the one a right click on it opens.
const ContextMenuItems* contextMenuAt(Node& focused) {
  const ContextMenuItems* items = nullptr;
  eachShown(focused, [&](Node& n) {
    if (!items) items = contextMenuOf(*n.view);
  });
  return items ? items : contextMenuAround(focused.parent);
}

// The Menu key, and Shift+F10 as on every desktop, open the focused view's context menu at the
// view: the keyboard's way to what a right click offers.
bool showFocusedMenu(ViewGraph& graph, Node* focused, const KeyPress& key) {
  const bool menuKey = isPlainKey(key, Key::menu) || (key.key == Key::f10 && key.modifiers == KeyModifiers::shift);
  const ContextMenuItems* items = focused && menuKey ? contextMenuAt(*focused) : nullptr;
  if (!items) return false;
  showMenu(graph, *items, {focused->frame.midX(), focused->frame.midY()});
  return true;
}

// Shortcuts press the first control inside the view that carries them.
bool pressShortcut(Node& root, const KeyPress& key) {
  Node* pressedBy = nullptr;
  eachShown(root, [&](Node& n) {
    const KeyboardShortcut* s = shortcutOf(*n.view);
    if (pressedBy || !s || !s->matches(key) || !n.env->isEnabled) return;
    eachShown(n, [&](Node& inner) {
      const Responder* r = responder(inner);
      if (!pressedBy && r && r->takesPress(inner)) pressedBy = &inner;
    });
  });
  return pressedBy && responder(*pressedBy)->activate(*pressedBy);
}

// Whether the focused stop reads as a switch or check box: a view may make one of its own, so
// what it tells a screen reader is what says so.
bool isFocusedToggle(const ViewGraph& graph) {
  const std::function<bool(const AccessibilityNode&)> search = [&](const AccessibilityNode& e) {
    if (e.isFocused) return hasTrait(e.traits, AccessibilityTrait::isToggle);
    return std::any_of(e.children.begin(), e.children.end(), search);
  };
  return search(graph.accessibilityTree());
}

}  // namespace

void setFocus(ViewGraph& graph, Node* node) {
  auto& in = graph.interaction();
  Node* old = Node::from(in.focused);
  in.focusedId = node ? responder(*node)->focusId(*node) : std::string();
  if (old == node) return;
  in.focused = node ? node->handle() : std::weak_ptr<Node*>();
  if (old) {
    graph.setNeedsDisplay(*old);
    responder(*old)->focusChanged(*old, false);
    eachBinding(old, [](const Binding<bool>& b) { b.set(false); });
  }
  if (node) {
    graph.setNeedsDisplay(*node);
    responder(*node)->focusChanged(*node, true);
    eachBinding(node, [](const Binding<bool>& b) { b.set(true); });
  }
}

void markFocusStop(const Node& node, std::vector<AccessibilityNode>& out, std::size_t first) {
  const auto actsOn = [](const AccessibilityNode& e) { return e.activate || e.increment || !e.actions.empty(); };
  AccessibilityNode* speaker = nullptr;
  for (std::size_t i = first; i < out.size(); ++i) {
    if (out[i].isFocusable) continue;  // an inner stop's
    if (!speaker || (!actsOn(*speaker) && actsOn(out[i]))) speaker = &out[i];
  }
  if (!speaker) return;
  speaker->isFocusable = true;
  speaker->isFocused = Node::from(node.graph->interaction().focused) == &node;
}

bool pressControlIn(Node& node) {
  Node* control = nullptr;
  eachShown(node, [&](Node& n) {
    const Responder* r = responder(n);
    if (!control && r && r->takesPress(n)) control = &n;
  });
  return control && responder(*control)->activate(*control);
}

bool selectNeighbourStop(ViewGraph& graph, Node& group, int delta) {
  const auto stops = collectStops(&group);
  Node* focused = Node::from(graph.interaction().focused);
  const auto at = std::find_if(stops.begin(), stops.end(), [focused](const StopNode& s) { return s.node == focused; });
  if (at == stops.end()) return false;
  const auto target = (at - stops.begin()) + delta;
  if (target < 0 || target >= std::ptrdiff_t(stops.size())) return true;
  Node* next = stops[size_t(target)].node;
  setFocus(graph, next);
  pressControlIn(*next);
  return true;
}

void showMenu(ViewGraph& graph, const std::vector<MenuItem>& items, Point at) {
  auto& in = graph.interaction();
  if (in.host)
    in.host->showMenu(items, at);
  else
    in.shownMenu = items;
}

void beginDrag(ViewGraph& graph, Node& node, const DragSource& source) {
  auto& in = graph.interaction();
  if (in.dragging) return;
  in.dragging = true;
  in.dragSource = node.handle();
  in.dragItems = source.items ? source.items() : std::vector<DragItem>{};
  if (source.started) source.started();
  auto ended = [&graph, done = source.ended] {
    auto& state = graph.interaction();
    state.dragging = false;
    state.dragSource.reset();
    if (done) done();
  };
  if (in.host) {
    in.pressed.reset();  // the host's drag takes the pointer from here on
    in.host->startDrag(in.dragItems, ended);
  } else {
    in.dragEnded = ended;  // the drag runs inside the graph until the release
  }
}

bool ViewGraph::hitTest(Point point) const { return root_ && hitNode(*root_, point); }

std::optional<std::string> ViewGraph::tooltipAt(Point point) const {
  if (!root_) return std::nullopt;
  for (Node* n = hitNode(*root_, point); n; n = n->parent)
    if (const std::string* text = helpOf(*n->view)) return *text;
  return std::nullopt;
}

namespace {

// A middle click: the text field under it takes the focus and the primary selection. Elsewhere
// it does nothing; it presses no button.
bool pasteSelectionAt(ViewGraph& graph, Node* hit, Point at) {
  Node* field = upFrom(hit, [](Node& n) {
    const Responder* r = responder(n);
    return r && r->editsText(n) && r->isFocusStop(n);
  });
  if (!field) return false;
  setFocus(graph, field);
  responder(*field)->pasteSelection(*field, at);
  return true;
}

}  // namespace

bool ViewGraph::handlePointer(const PointerEvent& e) {
  if (!root_) return false;
  auto& in = *interaction_;
  using Kind = PointerEvent::Kind;
  if (in.dragging && !in.host) {  // a drag inside the graph: the pointer moves over drop targets
    if (e.kind == Kind::move) dragMoved(e.location, in.dragItems);
    if (e.kind == Kind::release) {
      drop(e.location, in.dragItems);
      auto ended = std::move(in.dragEnded);
      in.dragEnded = nullptr;
      in.pressed.reset();
      if (ended) ended();
    }
    return true;
  }
  Node* hit = e.kind == Kind::exit ? nullptr : hitNode(*root_, e.location);
  switch (e.kind) {
    case Kind::press: {
      takeOverScrolls(scrollerAt(*root_, e.location));  // on a control or on a blank part
      if (e.button == PointerEvent::Button::secondary) {
        const ContextMenuItems* items = contextMenuAround(hit);
        if (items) vorbel::showMenu(*this, *items, e.location);
        return items != nullptr;
      }
      if (e.button == PointerEvent::Button::middle) return pasteSelectionAt(*this, hit, e.location);
      Node* focusTarget = upFrom(hit, [](Node& n) {
        const Responder* r = responder(n);
        return r && r->isFocusStop(n) && r->focusesOnClick(n);
      });
      if (focusTarget)
        setFocus(*this, focusTarget);
      else if (Node* focused = Node::from(in.focused); focused && !upFrom(hit, [focused](Node& n) { return &n == focused; }))
        endEditing();  // before the press acts, so that it acts on what was typed
      Node* target = pressTarget(hit);
      if (!target) return focusTarget != nullptr;
      in.pressed = target->handle();
      in.pressStart = e.location;
      responder(*target)->pressBegan(*target, e);
      return true;
    }
    case Kind::move: {
      if (Node* target = Node::from(in.pressed)) {
        responder(*target)->pressMoved(*target, in.pressStart, e.location);
        return true;
      }
      break;
    }
    case Kind::release: {
      Node* target = Node::from(in.pressed);
      in.pressed.reset();
      if (!target) return false;
      bool inside = upFrom(hit, [target](Node& n) { return &n == target; }) != nullptr;
      responder(*target)->pressEnded(*target, in.pressStart, e.location, inside);
      return true;
    }
    case Kind::scroll: {
      for (Node* n = scrollerAt(*root_, e.location); n; n = n->parent)
        if (auto* s = dynamic_cast<const Scroller*>(n->view.get()); s && s->scrollBy(*n, e.scrollDelta)) return true;
      return false;
    }
    case Kind::exit: break;
  }
  // Hover: every view on the path under the pointer that follows it.
  std::vector<std::weak_ptr<Node*>> now;
  for (Node* n = hit; n; n = n->parent)
    if (const Responder* r = responder(*n); r && r->takesHover(*n)) now.push_back(n->handle());
  for (auto& h : in.hovered) {
    Node* n = Node::from(h);
    bool still = n && std::any_of(now.begin(), now.end(), [n](auto& w) { return Node::from(w) == n; });
    if (n && !still) responder(*n)->hovered(*n, std::nullopt);
  }
  for (auto& h : now)
    if (Node* n = Node::from(h)) responder(*n)->hovered(*n, e.location);
  in.hovered = std::move(now);
  return !in.hovered.empty();
}

bool ViewGraph::handleKey(const KeyPress& key) {
  if (!root_) return false;
  // The focused view and the views around it, inner first; with no focus, the root's own.
  Node* focused = Node::from(interaction_->focused);
  takeOverScrolls(focused);
  Node* start = focused;
  if (!start) {
    start = root_.get();
    while (start->children.size() == 1) start = start->children[0].get();
  }
  if (keyTaken(start, key)) return true;
  // A switch or check box flips with Space: Return goes first to the default button, as on any
  // desktop, and flips it only in a window without one.
  const bool defaultFirst = isPlainKey(key, Key::returnKey) && focused && isFocusedToggle(*this);
  if (!defaultFirst && pressFocused(focused, key)) return true;
  if (showFocusedMenu(*this, focused, key)) return true;
  if (pressShortcut(*root_, key)) return true;
  if (defaultFirst && pressFocused(focused, key)) return true;
  if (scrollForKey(*root_, focused, key)) return true;
  if (key.key == Key::tab && !contains(key.modifiers, KeyModifiers::command) &&
      !contains(key.modifiers, KeyModifiers::option) && !contains(key.modifiers, KeyModifiers::control)) {
    moveFocus(contains(key.modifiers, KeyModifiers::shift));
    return true;  // Tab never leaves the view for the window's own focus chain
  }
  return false;
}

std::optional<TextInputState> ViewGraph::textInputState() const {
  Node* focused = Node::from(interaction_->focused);
  return focused ? responder(*focused)->textInputState(*focused) : std::nullopt;
}

bool ViewGraph::compose(const TextComposition& composition) {
  Node* focused = Node::from(interaction_->focused);
  if (!focused) return false;
  takeOverScrolls(focused);
  return responder(*focused)->compose(*focused, composition);
}

std::vector<FocusStop> ViewGraph::focusStops() const {
  std::vector<FocusStop> out;
  for (auto& s : collectStops(root_.get())) out.push_back(s.stop);
  return out;
}

bool ViewGraph::moveFocus(bool backward) {
  auto stops = collectStops(root_.get());
  if (stops.empty()) return false;
  Node* current = Node::from(interaction_->focused);
  auto it = std::find_if(stops.begin(), stops.end(), [current](const StopNode& s) { return s.node == current; });
  size_t n = stops.size();
  size_t next;
  if (it == stops.end())
    next = backward ? n - 1 : 0;
  else
    next = (size_t(it - stops.begin()) + (backward ? n - 1 : 1)) % n;
  focusAndReveal(*this, stops[next].node);
  return true;
}

Node* ViewGraph::stopWithId(const std::string& id) const {
  for (auto& s : collectStops(root_.get()))
    if (s.stop.id == id) return s.node;
  return nullptr;
}

bool ViewGraph::focus(const std::string& id) {
  Node* stop = stopWithId(id);
  if (stop) focusAndReveal(*this, stop);
  return stop != nullptr;
}

void ViewGraph::clearFocus() { setFocus(*this, nullptr); }

void ViewGraph::setReceivesKeys(bool receives) {
  if (interaction_->receivesKeys == receives) return;
  interaction_->receivesKeys = receives;
  if (Node* focused = Node::from(interaction_->focused)) setNeedsDisplay(*focused);
}

void ViewGraph::endEditing() {
  if (Node* focused = Node::from(interaction_->focused)) responder(*focused)->endEditing(*focused);
}

std::optional<std::string> ViewGraph::focusedId() const {
  Node* n = Node::from(interaction_->focused);
  if (!n) return std::nullopt;
  return responder(*n)->focusId(*n);
}

DropOperation ViewGraph::dragMoved(Point point, const std::vector<DragItem>& items) {
  auto& in = *interaction_;
  Node* target = root_ ? dropTargetAt(*root_, point, items) : nullptr;
  Node* previous = Node::from(in.dropTarget);
  auto infoFor = [&](Node* n) { return DropInfo(items, localPoint(*n, point), executor_); };
  if (target != previous) {
    if (previous) delegateOf(previous)->dropExited(infoFor(previous));
    in.dropTarget.reset();
    if (target && delegateOf(target)->validateDrop(infoFor(target))) {
      in.dropTarget = target->handle();
      delegateOf(target)->dropEntered(infoFor(target));
    }
  }
  Node* current = Node::from(in.dropTarget);
  if (!current) return DropOperation::forbidden;
  return delegateOf(current)->dropUpdated(infoFor(current)).value_or(DropOperation::copy);
}

void ViewGraph::dragExited() {
  Node* previous = Node::from(interaction_->dropTarget);
  interaction_->dropTarget.reset();
  if (previous) delegateOf(previous)->dropExited(DropInfo({}, {}, executor_));
}

bool ViewGraph::drop(Point point, const std::vector<DragItem>& items) {
  dragMoved(point, items);
  Node* target = Node::from(interaction_->dropTarget);
  interaction_->dropTarget.reset();
  if (!target) return false;
  return delegateOf(target)->performDrop(DropInfo(items, localPoint(*target, point), executor_));
}

void ViewGraph::setHost(ViewHost* host) { interaction_->host = host; }

std::vector<Presentation> ViewGraph::presentations() const {
  std::vector<Presentation> out;
  if (!root_) return out;
  eachShown(*root_, [&](Node& n) {
    if (auto* p = n.view->asPresenter())
      if (auto shown = p->presentation(n)) out.push_back(std::move(*shown));
  });
  return out;
}

const std::vector<MenuItem>* ViewGraph::shownMenu() const {
  return interaction_->shownMenu ? &*interaction_->shownMenu : nullptr;
}

bool ViewGraph::performAccessibilityAction(const std::string& element, const std::string& action) {
  AccessibilityNode tree = accessibilityTree();
  const AccessibilityNode* e = tree.find(element);
  return e && e->perform(action);
}

// After every change of the tree: focus follows its bindings, and the host shows what the
// views present now and takes down what they no longer present.
void ViewGraph::afterChange() {
  if (!root_) return;
  auto& in = *interaction_;
  // One walk finds the views that take part, past subtrees that hold none; most windows have few.
  std::vector<Node*> bindings, presenters, readers;
  eachShownTakingPart(*root_, [&](Node& n) {
    if (n.view->asFocusBinding()) bindings.push_back(&n);
    if (n.view->asPresenter()) presenters.push_back(&n);
    if (n.view->asPreferenceReader()) readers.push_back(&n);
  });

  // The focused stop was rebuilt as a new view (it moved to another place in a list, say): the
  // stop with its id takes the focus, so keys reach the control the user sees focused; what
  // holds it is not scrolled for that. A stop that is gone hands the focus to the default one.
  if (!Node::from(in.focused) && !in.focusedId.empty()) {
    if (Node* stop = stopWithId(in.focusedId))
      setFocus(*this, stop);
    else if (Node* fallback = defaultFocusStop(*root_))
      focusAndReveal(*this, fallback);
    else
      in.focusedId.clear();
  }
  Node* wanted = nullptr;
  bool release = false;
  Node* focused = Node::from(in.focused);
  for (Node* n : bindings) {
    Node* stop = boundStop(*n);
    bool want = n->view->asFocusBinding()->binding().get();
    if (want && stop && stop != focused && !wanted) wanted = stop;
    if (!want && stop && stop == focused) release = true;
  }
  if (wanted)
    focusAndReveal(*this, wanted);
  else if (release)
    setFocus(*this, nullptr);

  std::map<const void*, std::weak_ptr<Node*>> shown;
  for (Node* n : presenters) {
    auto presentation = n->view->asPresenter()->presentation(*n);
    if (!presentation) continue;
    shown[n] = n->handle();
    if (in.host) in.host->present(n, *presentation);
  }
  for (auto& [key, handle] : in.presented)
    if (!shown.count(key) && in.host) in.host->dismiss(key);
  in.presented = std::move(shown);

  for (Node* n : readers) n->view->asPreferenceReader()->deliver(*n);
  runLifecycle();
}

}  // namespace vorbel
