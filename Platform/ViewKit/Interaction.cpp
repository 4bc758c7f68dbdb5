// Modifiers that take pointer and key events, focus, drags and drops, and presentations.
#include "Platform/ViewKit/Interaction.h"

#include "Platform/Base/MainExecutor.h"
#include "Platform/Base/TextTransform.h"
#include "Platform/ViewKit/Internal/Drawing.h"
#include "Platform/ViewKit/Internal/Interactive.h"
#include "Platform/ViewKit/Shape.h"

#include <QString>

#include <cmath>

namespace vorbel {
namespace {

// A character without an upper and a lower case ("+", "!", "?"): whatever Shift it took to
// type belongs to the character, not to the shortcut. A letter's Shift stays a modifier.
bool isCaseless(const std::string& typed) {
  // The test is that lowercasing and uppercasing give the same text: "+" stays "+" both ways,
  // while "a" gives "a" and "A". Empty text answers false, so a press that carries no characters
  // never earns the Shift exception in matches().
  const QString text = QString::fromStdString(typed);
  return !text.isEmpty() && text.toLower() == text.toUpper();
}

}  // namespace

KeyPressResult Responder::keyPressed(Node&, const KeyPress&) const { return KeyPressResult::ignored; }

// Compares the key first, then the modifiers, then the typed text. The typed text is lowercased
// but the shortcut's own character is not, so a letter shortcut has to be stored in lower case to
// match.
bool KeyboardShortcut::matches(const KeyPress& k) const {
  if (k.key != key) return false;
  // "+" is Shift and "=" on many keyboards: Command and "+" is then pressed with Shift as well.
  const bool shiftTypedTheCharacter =
      key == Key::character && k.modifiers == (modifiers | KeyModifiers::shift) && isCaseless(k.characters);
  // Modifiers must be equal, not merely included, so an extra Option defeats the match. For a
  // Command and "+" shortcut, a press with Command and Shift that typed "+" passes; for Command
  // and "a", a press with Command, Shift and "A" fails because the letter has case.
  if (k.modifiers != modifiers && !shiftTypedTheCharacter) return false;
  // Other keys are settled by key and modifiers alone; their characters are not looked at.
  if (key != Key::character) return true;
  return asciiLowercased(k.characters) == character;
}

// Types are compared as whole strings, with no notion of one type being a kind of another. An
// empty list of types, or a drop without items, gives false.
bool DropInfo::hasItemsConforming(const std::vector<std::string>& types) const {
  for (const auto& item : items_)
    for (const auto& t : types)
      if (item.type == t) return true;
  return false;
}

// Finds the first item of exactly this type and ignores later ones of the same type. The callback
// runs in either case and gets nullopt when nothing matched, so callers learn of a missing item
// through it.
void DropInfo::loadText(const std::string& type, std::function<void(std::optional<std::string>)> done) const {
  std::optional<std::string> text;
  for (const auto& item : items_)
    if (item.type == type) {
      text = item.data;
      break;
    }
  // With an executor the callback is posted; without one it runs before loadText returns, so
  // callers must cope with both orders. The posted task owns the callback and a copy of the text,
  // and so does not depend on this DropInfo still existing.
  if (executor_)
    executor_->post([done = std::move(done), text = std::move(text)] { done(text); });
  else
    done(text);
}

// Follows the chain of only children down to the first node that has none or several, and takes
// that node's frame. This looks through wrappers whose frame differs from their content's: a
// PositionNode fills the whole offer, while its child may be far smaller. A MaskNode has two
// children, so the descent stops there.
Rect contentFrame(const Node& node) {
  const Node* n = &node;
  while (n->children.size() == 1) n = n->children[0].get();
  return n->frame;
}

// The ring's path runs 2 units outside the frame on each side, so a 100 by 30 control gets a 104
// by 34 ring. The 3-unit pen is centred on that path and covers from 0.5 to 3.5 units outside the
// frame, leaving the control's own edge uncovered.
void drawFocusRing(const Node& node, DrawContext& cx) {
  if (!node.env->focusEffect) return;
  Rect f = node.frame.insetBy(-2, -2);
  Path ring;
  ring.addRoundedRect(f, 6);
  QPainter& p = *cx.painter;
  p.save();
  p.strokePath(toQPainterPath(ring), QPen(toQColor(Color::accent().withOpacity(0.6), node.env->colorScheme), 3));
  p.restore();
}

namespace {

// An unchecked downcast for the equals() methods below. It is valid only when the node really is a
// T, so equals() must be called with a node of the same class.
template <class T>
const T& as(const ViewNode& n) {
  return static_cast<const T&>(n);
}

// The shape (in the view's frame) that takes clicks.
class ContentShapeNode final : public Modifier<ContentShapeNode> {
 public:
  bool drawsItself() const override { return false; }
  ContentShapeNode(View content, Shape shape) : Modifier(std::move(content)), shape_(std::move(shape)) {}
  bool equals(const ViewNode& o) const override {
    return shape_.sameShape(as<ContentShapeNode>(o).shape_) && contentEquals(as<ContentShapeNode>(o));
  }
  // Both tests must pass, so a part of the shape that reaches outside the frame takes no clicks.
  // With a circle of radius 20 in a 40 by 40 frame at the origin, the point (2, 2) is inside the
  // frame but about 25 from the centre, and misses. The point must be in the same coordinates as
  // node.frame.
  bool hitsSelf(const Node& node, Point p) const override {
    return node.frame.contains(p) && toQPainterPath(shape_.path(node.frame)).contains(QPointF(p.x, p.y));
  }

 private:
  Shape shape_;
};

class HitTestingNode final : public Modifier<HitTestingNode> {
 public:
  bool drawsItself() const override { return false; }
  HitTestingNode(View content, bool enabled) : Modifier(std::move(content)), enabled_(enabled) {}
  bool equals(const ViewNode& o) const override {
    return enabled_ == as<HitTestingNode>(o).enabled_ && contentEquals(as<HitTestingNode>(o));
  }
  // Answers for the children alone, whatever the point is; hitsSelf is left as inherited.
  bool childrenHit(const Node&, Point) const override { return enabled_; }

 private:
  bool enabled_;
};

class TapNode final : public Modifier<TapNode>, public Responder {
 public:
  bool drawsItself() const override { return false; }
  TapNode(View content, std::function<void()> action) : Modifier(std::move(content)), action_(std::move(action)) {}
  // A std::function cannot be compared, so the action is left out: two tap nodes with equal
  // content count as equal even when their actions differ. The hover and key press nodes below
  // follow the same rule.
  bool equals(const ViewNode& o) const override { return contentEquals(as<TapNode>(o)); }
  bool takesPress(const Node& node) const override { return node.env->isEnabled; }
  // The tap happens on release, and only if the pointer is still inside; pressing, sliding off and
  // letting go cancels it.
  void pressEnded(Node&, Point, Point, bool inside) const override {
    if (inside && action_) action_();
  }
  // Runs the action without any pointer. The result tells the caller whether there was an action
  // to run.
  bool activate(Node&) const override {
    if (action_) action_();
    return bool(action_);
  }

 private:
  std::function<void()> action_;
};

// What a drag remembers between pointer events. It hangs on the Node because the view's methods
// are const and cannot keep it themselves.
struct DragState {
  bool active = false;
};

class DragGestureNode final : public Modifier<DragGestureNode>, public Responder {
 public:
  bool drawsItself() const override { return false; }
  DragGestureNode(View content, DragGesture g) : Modifier(std::move(content)), gesture_(std::move(g)) {}
  bool equals(const ViewNode& o) const override {
    return gesture_.minimumDistance == as<DragGestureNode>(o).gesture_.minimumDistance &&
           contentEquals(as<DragGestureNode>(o));
  }
  bool takesPress(const Node& node) const override { return node.env->isEnabled; }
  // Starts each press afresh, so a drag whose end was never delivered cannot let the next press
  // skip the minimum distance.
  void pressBegan(Node& node, const PointerEvent&) const override { state(node).active = false; }
  void pressMoved(Node& node, Point start, Point now) const override {
    DragState& s = state(node);
    // The minimum distance matters only until the drag starts. With a minimum of 10, a move to 6
    // across and 8 down is exactly 10 away and starts it; coming back to 3 across and 4 down, only
    // 5 away, is still reported.
    if (!s.active && std::hypot(now.x - start.x, now.y - start.y) < gesture_.minimumDistance) return;
    s.active = true;
    // Start and current point are both converted to the node's own coordinates, so the handler can
    // subtract one from the other.
    if (gesture_.onChanged) gesture_.onChanged({localPoint(node, start), localPoint(node, now)});
  }
  void pressEnded(Node& node, Point start, Point now, bool) const override {
    // With a positive minimum, a press that never became a drag ends silently. With a minimum of 0
    // the end is reported even if the pointer did not move, so a plain click yields onEnded with
    // both points equal. Where the release happens does not matter, as the last argument is
    // unused.
    if (!state(node).active && gesture_.minimumDistance > 0) return;
    state(node).active = false;
    if (gesture_.onEnded) gesture_.onEnded({localPoint(node, start), localPoint(node, now)});
  }

 private:
  // Creates the state on first use and returns the same object afterwards. The cast from the
  // untyped hooks pointer is unchecked, so the hooks of a node with this view must hold nothing
  // but a DragState.
  static DragState& state(Node& node) {
    if (!node.hooks) node.hooks = std::make_shared<DragState>();
    return *static_cast<DragState*>(node.hooks.get());
  }
  DragGesture gesture_;
};

class HoverNode final : public Modifier<HoverNode>, public Responder {
 public:
  bool drawsItself() const override { return false; }
  HoverNode(View content, std::function<void(bool)> inside, std::function<void(HoverPhase)> continuous)
      : Modifier(std::move(content)), inside_(std::move(inside)), continuous_(std::move(continuous)) {}
  bool equals(const ViewNode& o) const override { return contentEquals(as<HoverNode>(o)); }
  bool takesHover(const Node&) const override { return true; }
  // An empty point means that the pointer has left. The plain callback hears only changes, the
  // continuous one each event: for two points inside followed by a leave, the first is called with
  // true and then false, the second three times, the last time with no point.
  void hovered(Node& node, std::optional<Point> at) const override {
    bool now = at.has_value();
    auto& was = inside(node);
    if (inside_ && now != was) inside_(now);
    was = now;
    if (continuous_) continuous_(at ? std::optional<Point>(localPoint(node, *at)) : std::nullopt);
  }

 private:
  // The flag starts as false, so the first point inside counts as entering, and a leave with no
  // entry before it is not reported to the plain callback. As with DragState, the cast relies on
  // hooks holding this node's bool and nothing else.
  static bool& inside(Node& node) {
    if (!node.hooks) node.hooks = std::make_shared<bool>(false);
    return *static_cast<bool*>(node.hooks.get());
  }
  std::function<void(bool)> inside_;
  std::function<void(HoverPhase)> continuous_;
};

class KeyPressNode final : public Modifier<KeyPressNode>, public Responder {
 public:
  bool drawsItself() const override { return false; }
  KeyPressNode(View content, std::optional<Key> key, std::function<KeyPressResult(const KeyPress&)> action)
      : Modifier(std::move(content)), key_(key), action_(std::move(action)) {}
  bool equals(const ViewNode& o) const override {
    return key_ == as<KeyPressNode>(o).key_ && contentEquals(as<KeyPressNode>(o));
  }
  KeyPressResult keyPressed(Node&, const KeyPress& k) const override {
    // Without a key set, each press reaches the action. Modifiers are not examined here, so a
    // handler for one key also runs when that key is pressed with Shift or Command; the form that
    // receives the KeyPress can check them.
    if (key_ && k.key != *key_) return KeyPressResult::ignored;
    return action_ ? action_(k) : KeyPressResult::ignored;
  }

 private:
  std::optional<Key> key_;
  std::function<KeyPressResult(const KeyPress&)> action_;
};

class FocusableNode final : public Modifier<FocusableNode>, public Responder {
 public:
  FocusableNode(View content, bool focusable, std::string id)
      : Modifier(std::move(content)), focusable_(focusable), id_(std::move(id)) {}
  bool equals(const ViewNode& o) const override {
    const auto& f = as<FocusableNode>(o);
    return focusable_ == f.focusable_ && id_ == f.id_ && contentEquals(f);
  }
  // A disabled view is no stop even when marked focusable. The accessibility output below uses
  // this same test, so the two cannot disagree.
  bool isFocusStop(const Node& node) const override { return focusable_ && node.env->isEnabled; }
  void accessibility(const Node& node, std::vector<AccessibilityNode>& out) const override {
    // The vector is shared with other views, so the size before the content adds its entries marks
    // where this node's own begin.
    const std::size_t first = out.size();
    ViewNode::accessibility(node, out);
    if (isFocusStop(node)) markFocusStop(node, out, first);
  }
  // Without an id of its own, a stop is named by the identifier set on it.
  std::string focusId(const Node& node) const override {
    // An id given to focusable() wins, and the identifier is looked up only when that id is empty.
    // With neither, the result is an empty string.
    const std::string* id = id_.empty() ? ownIdentifier(node) : nullptr;
    return id ? *id : id_;
  }

 private:
  bool focusable_;
  std::string id_;
};

// Space and Return press the control inside.
class KeyPressesNode final : public Modifier<KeyPressesNode>, public Responder {
 public:
  bool drawsItself() const override { return false; }
  using Modifier::Modifier;
  bool equals(const ViewNode& o) const override { return contentEquals(as<KeyPressesNode>(o)); }
  KeyPressResult keyPressed(Node& node, const KeyPress& k) const override {
    // The modifiers must be none at all, so Shift and Space passes through as ignored.
    if (k.modifiers != KeyModifiers::none || (k.key != Key::space && k.key != Key::returnKey)) return KeyPressResult::ignored;
    // Claims the key only if a control was pressed; otherwise the press stays unhandled.
    return pressControlIn(node) ? KeyPressResult::handled : KeyPressResult::ignored;
  }
};

// The arrows along an axis select the stop before or after the focused one.
class ArrowSelectNode final : public Modifier<ArrowSelectNode>, public Responder {
 public:
  bool drawsItself() const override { return false; }
  ArrowSelectNode(View content, Axis axis) : Modifier(std::move(content)), axis_(axis) {}
  bool equals(const ViewNode& o) const override {
    return axis_ == as<ArrowSelectNode>(o).axis_ && contentEquals(as<ArrowSelectNode>(o));
  }
  // Left and right work for a horizontal axis, up and down for a vertical one; arrows of the other
  // axis are ignored. Back moves by -1 and forward by 1, and when no neighbour was selected the
  // key is reported as ignored.
  KeyPressResult keyPressed(Node& node, const KeyPress& k) const override {
    if (k.modifiers != KeyModifiers::none) return KeyPressResult::ignored;
    const bool across = axis_ == Axis::horizontal;
    const Key back = across ? Key::leftArrow : Key::upArrow, forward = across ? Key::rightArrow : Key::downArrow;
    if (k.key != back && k.key != forward) return KeyPressResult::ignored;
    return selectNeighbourStop(*node.graph, node, k.key == back ? -1 : 1) ? KeyPressResult::handled
                                                                          : KeyPressResult::ignored;
  }

 private:
  Axis axis_;
};

// Only carries the shortcut: it is no Responder and handles no keys. The shortcut is read through
// shortcutOf() and compared with KeyboardShortcut::matches.
class ShortcutNode final : public Modifier<ShortcutNode> {
 public:
  bool drawsItself() const override { return false; }
  ShortcutNode(View content, KeyboardShortcut s) : Modifier(std::move(content)), shortcut_(std::move(s)) {}
  bool equals(const ViewNode& o) const override {
    return shortcut_ == as<ShortcutNode>(o).shortcut_ && contentEquals(as<ShortcutNode>(o));
  }
  const KeyboardShortcut& shortcut() const { return shortcut_; }

 private:
  KeyboardShortcut shortcut_;
};

// Holds the tooltip, which is read through helpOf(), and also offers it to accessibility as a
// hint.
class HelpNode final : public Modifier<HelpNode> {
 public:
  bool drawsItself() const override { return false; }
  HelpNode(View content, std::string text) : Modifier(std::move(content)), text_(std::move(text)) {}
  bool equals(const ViewNode& o) const override {
    return text_ == as<HelpNode>(o).text_ && contentEquals(as<HelpNode>(o));
  }
  const std::string& text() const { return text_; }
  void accessibility(const Node& node, std::vector<AccessibilityNode>& out) const override {
    size_t first = out.size();
    ViewNode::accessibility(node, out);
    // Fills in only missing hints. The content has already written its entries, so a hint set
    // further in wins, and of two nested help texts the inner one stays.
    for (size_t i = first; i < out.size(); ++i)
      if (out[i].hint.empty()) out[i].hint = text_;
  }

 private:
  std::string text_;
};

class ContextMenuNode final : public Modifier<ContextMenuNode> {
 public:
  bool drawsItself() const override { return false; }
  ContextMenuNode(View content, std::vector<MenuItem> items) : Modifier(std::move(content)), items_(std::move(items)) {}
  bool equals(const ViewNode&) const override { return false; }  // actions cannot be compared
  bool laysOutAlike(const ViewNode&) const override { return true; }  // it lays out as its content
  const std::vector<MenuItem>& items() const { return items_; }

 private:
  std::vector<MenuItem> items_;
};

class DragSourceNode final : public Modifier<DragSourceNode>, public Responder {
 public:
  bool drawsItself() const override { return false; }
  DragSourceNode(View content, DragSource s) : Modifier(std::move(content)), source_(std::move(s)) {}
  // The source is not compared, so the node never claims to be unchanged.
  bool equals(const ViewNode&) const override { return false; }
  bool laysOutAlike(const ViewNode&) const override { return true; }  // it lays out as its content
  // Takes the press even in a disabled view, unlike the tap and drag gesture nodes.
  bool takesPress(const Node&) const override { return true; }
  void pressMoved(Node& node, Point start, Point now) const override {
    // The drag waits for a distance of 3 from where the press began, so a slight shake during a
    // click does not start one: 2 across and 2 down is about 2.8 and does nothing, 3 across does.
    if (std::hypot(now.x - start.x, now.y - start.y) >= 3) beginDrag(*node.graph, node, source_);
  }

 private:
  DragSource source_;
};

class DropNode final : public Modifier<DropNode>, public DropTarget {
 public:
  bool drawsItself() const override { return false; }
  DropNode(View content, std::vector<std::string> types, std::shared_ptr<DropDelegate> d)
      : Modifier(std::move(content)), types_(std::move(types)), delegate_(std::move(d)) {}
  bool equals(const ViewNode& o) const override {
    const auto& d = as<DropNode>(o);
    // The same delegate object, two null delegates, or two objects that declare themselves the
    // same all count as equal. The null checks must come before sameAs, which is called through
    // one pointer and dereferences the other. The types are compared in order, so a reordered list
    // counts as a change.
    const bool sameDelegate = delegate_ == d.delegate_ || (delegate_ && d.delegate_ && delegate_->sameAs(*d.delegate_));
    return types_ == d.types_ && sameDelegate && contentEquals(d);
  }
  const std::vector<std::string>& types() const override { return types_; }
  // May be null. The node keeps its share of ownership, so the caller must not delete the pointer
  // or hold it beyond the node's life.
  DropDelegate* delegate() const override { return delegate_.get(); }

 private:
  std::vector<std::string> types_;
  std::shared_ptr<DropDelegate> delegate_;
};

// Hands out the binding through asFocusBinding() and neither reads nor sets it itself.
class FocusBindingNode final : public Modifier<FocusBindingNode>, public FocusBinding {
 public:
  bool drawsItself() const override { return false; }
  FocusBindingNode(View content, Binding<bool> b) : Modifier(std::move(content)), binding_(std::move(b)) {}
  bool equals(const ViewNode&) const override { return false; }
  bool laysOutAlike(const ViewNode&) const override { return true; }  // it lays out as its content
  const Binding<bool>& binding() const override { return binding_; }
  const FocusBinding* asFocusBinding() const override { return this; }

 private:
  Binding<bool> binding_;
};

// A marker without state of its own: prefersDefaultFocus() recognises it by its class.
class DefaultFocusNode final : public Modifier<DefaultFocusNode> {
 public:
  bool drawsItself() const override { return false; }
  using Modifier::Modifier;
  bool equals(const ViewNode& o) const override { return contentEquals(as<DefaultFocusNode>(o)); }
};

class PresentationNode final : public Modifier<PresentationNode>, public Presenter {
 public:
  bool drawsItself() const override { return false; }
  PresentationNode(View content, Binding<bool> isPresented, Presentation p)
      : Modifier(std::move(content)), isPresented_(std::move(isPresented)), presentation_(std::move(p)) {}
  bool equals(const ViewNode&) const override { return false; }
  bool laysOutAlike(const ViewNode&) const override { return true; }  // it lays out as its content
  const Presenter* asPresenter() const override { return this; }
  // Reads the binding on each call, so nullopt is how a presentation disappears. When shown, a
  // copy of the stored description gets what is known only in the tree: the current frame as
  // anchor, the colour scheme and the way to dismiss it.
  std::optional<Presentation> presentation(const Node& node) const override {
    if (!isPresented_.get()) return std::nullopt;
    Presentation p = presentation_;
    p.anchor = node.frame;
    p.colorScheme = node.env->colorScheme;
    // Captures a copy of the binding rather than this node, so it can still be called after the
    // node is gone. It closes nothing directly; it sets the binding to false, and a later call to
    // presentation() then finds nothing to show.
    p.dismiss = [b = isPresented_] { b.set(false); };
    return p;
  }

 private:
  Binding<bool> isPresented_;
  Presentation presentation_;
};

class AdjustableNode final : public Modifier<AdjustableNode> {
 public:
  bool drawsItself() const override { return false; }
  AdjustableNode(View content, std::function<void(AdjustmentDirection)> a) : Modifier(std::move(content)), action_(std::move(a)) {}
  bool equals(const ViewNode&) const override { return false; }
  bool laysOutAlike(const ViewNode&) const override { return true; }  // it lays out as its content
  void accessibility(const Node& node, std::vector<AccessibilityNode>& out) const override {
    size_t first = out.size();
    ViewNode::accessibility(node, out);
    // Content that produced no entries gets one with the node's frame, since the adjust actions
    // need an entry to sit on.
    if (out.size() == first) out.push_back(AccessibilityNode{.frame = node.frame});
    // Each entry the content added becomes adjustable, not just the first. The closures copy the
    // action, so the entries may outlive this node.
    for (size_t i = first; i < out.size(); ++i) {
      out[i].traits = out[i].traits | AccessibilityTrait::isAdjustable;
      out[i].increment = [a = action_] { a(AdjustmentDirection::increment); };
      out[i].decrement = [a = action_] { a(AdjustmentDirection::decrement); };
    }
  }

 private:
  std::function<void(AdjustmentDirection)> action_;
};

View modified(std::shared_ptr<const ViewNode> n) { return View(std::move(n)); }

}  // namespace

// Looks at the given node alone, not at what it wraps, and returns null for another kind. The
// result points into the node and is valid only while the node lives. The node classes are local
// to this file, so code elsewhere has to ask through functions such as this one.
const ContextMenuItems* contextMenuOf(const ViewNode& v) {
  auto* c = dynamic_cast<const ContextMenuNode*>(&v);
  return c ? &c->items() : nullptr;
}
bool prefersDefaultFocus(const ViewNode& v) { return dynamic_cast<const DefaultFocusNode*>(&v) != nullptr; }
// Null means there is no help node here; a help node with an empty text still gives a pointer, to
// an empty string.
const std::string* helpOf(const ViewNode& v) {
  auto* h = dynamic_cast<const HelpNode*>(&v);
  return h ? &h->text() : nullptr;
}
const KeyboardShortcut* shortcutOf(const ViewNode& v) {
  auto* s = dynamic_cast<const ShortcutNode*>(&v);
  return s ? &s->shortcut() : nullptr;
}

View View::contentShape(const Shape& shape) const { return modified(std::make_shared<ContentShapeNode>(*this, shape)); }
View View::allowsHitTesting(bool enabled) const { return modified(std::make_shared<HitTestingNode>(*this, enabled)); }
View View::onTapGesture(std::function<void()> action) const {
  return modified(std::make_shared<TapNode>(*this, std::move(action)));
}
View View::gesture(DragGesture drag) const { return modified(std::make_shared<DragGestureNode>(*this, std::move(drag))); }
// Fills one of HoverNode's two callbacks and leaves the other empty; onContinuousHover does the
// reverse. Using both on a view makes two nested nodes, each with its own inside flag.
View View::onHover(std::function<void(bool)> action) const {
  return modified(std::make_shared<HoverNode>(*this, std::move(action), nullptr));
}
View View::onContinuousHover(std::function<void(HoverPhase)> action) const {
  return modified(std::make_shared<HoverNode>(*this, nullptr, std::move(action)));
}
View View::help(std::string tooltip) const { return modified(std::make_shared<HelpNode>(*this, std::move(tooltip))); }
View View::contextMenu(std::vector<MenuItem> items) const {
  return modified(std::make_shared<ContextMenuNode>(*this, std::move(items)));
}
View View::onDrag(DragSource source) const { return modified(std::make_shared<DragSourceNode>(*this, std::move(source))); }
View View::onDrop(std::vector<std::string> types, std::shared_ptr<DropDelegate> delegate) const {
  return modified(std::make_shared<DropNode>(*this, std::move(types), std::move(delegate)));
}
View View::focusable(bool focusable, std::string id) const {
  return modified(std::make_shared<FocusableNode>(*this, focusable, std::move(id)));
}
View View::focused(Binding<bool> isFocused) const {
  return modified(std::make_shared<FocusBindingNode>(*this, std::move(isFocused)));
}
View View::prefersDefaultFocus() const { return modified(std::make_shared<DefaultFocusNode>(*this)); }
// The flag is inverted on the way in: disabled = true stores focusEffect = false, which makes
// drawFocusRing return early.
View View::focusEffectDisabled(bool disabled) const { return environment(&EnvironmentValues::focusEffect, !disabled); }
// The wrapping lambda is never empty, so KeyPressNode's own check cannot notice an empty action;
// that is why it is tested inside the lambda.
View View::onKeyPress(Key key, std::function<KeyPressResult()> action) const {
  return modified(std::make_shared<KeyPressNode>(
      *this, key, [action = std::move(action)](const KeyPress&) { return action ? action() : KeyPressResult::ignored; }));
}
// With nullopt as the key no press is filtered out, and the action must return ignored for those
// it does not want.
View View::onKeyPress(std::function<KeyPressResult(const KeyPress&)> action) const {
  return modified(std::make_shared<KeyPressNode>(*this, std::nullopt, std::move(action)));
}
View View::pressedBySpaceAndReturn() const { return modified(std::make_shared<KeyPressesNode>(*this)); }
View View::arrowKeysSelect(Axis axis) const { return modified(std::make_shared<ArrowSelectNode>(*this, axis)); }
View View::keyboardShortcut(KeyboardShortcut shortcut) const {
  return modified(std::make_shared<ShortcutNode>(*this, std::move(shortcut)));
}
View View::onSubmit(std::function<void()> action) const {
  return environment<SubmitActionKey>(SubmitAction{std::make_shared<std::function<void()>>(std::move(action))});
}
View View::accessibilityAdjustableAction(std::function<void(AdjustmentDirection)> action) const {
  return modified(std::make_shared<AdjustableNode>(*this, std::move(action)));
}

// Anchor, colour scheme and dismiss are left unset here, as in the two functions below;
// PresentationNode::presentation fills them in once the node has a frame and an environment.
View View::popover(Binding<bool> isPresented, Edge arrowEdge, View content) const {
  Presentation p;
  p.kind = Presentation::Kind::popover;
  p.content = std::move(content);
  p.arrowEdge = arrowEdge;
  return modified(std::make_shared<PresentationNode>(*this, std::move(isPresented), std::move(p)));
}
View View::sheet(Binding<bool> isPresented, View content) const {
  Presentation p;
  p.kind = Presentation::Kind::sheet;
  p.content = std::move(content);
  return modified(std::make_shared<PresentationNode>(*this, std::move(isPresented), std::move(p)));
}
// Built from texts and buttons; unlike the popover and the sheet it sets no content view.
View View::confirmationDialog(std::string title, Binding<bool> isPresented, std::vector<DialogButton> actions,
                              std::string message) const {
  Presentation p;
  p.kind = Presentation::Kind::confirmationDialog;
  p.title = std::move(title);
  p.message = std::move(message);
  p.buttons = std::move(actions);
  return modified(std::make_shared<PresentationNode>(*this, std::move(isPresented), std::move(p)));
}

}  // namespace vorbel

// ---------------------------------------------------------------------------------------------
// Layout and drawing modifiers: aspect ratio, position, mask.

namespace vorbel {
namespace {

class AspectRatioNode final : public Modifier<AspectRatioNode> {
 public:
  bool drawsItself() const override { return false; }
  AspectRatioNode(View content, std::optional<double> ratio, ContentMode mode)
      : Modifier(std::move(content)), ratio_(ratio), mode_(mode) {}
  bool equals(const ViewNode& o) const override {
    const auto& a = static_cast<const AspectRatioNode&>(o);
    return ratio_ == a.ratio_ && mode_ == a.mode_ && contentEquals(a);
  }
  // The largest (fit) or smallest (fill) size of the ratio around the offer, offered to the child.
  LayoutPlan plan(Node& node, ProposedSize p) const override {
    LayoutPlan plan;
    if (node.children.empty()) return plan;
    Node& child = *node.children[0];
    double ratio = ratio_.value_or(0);
    // A missing ratio arrives as 0 and is replaced by that of the child's ideal size. Written as a
    // negation, the test also catches negative numbers and NaN. An ideal height of 0 falls back to
    // a square rather than dividing by zero.
    if (!(ratio > 0)) {
      Size ideal = child.measure(ProposedSize::unspecified());
      ratio = ideal.height > 0 ? ideal.width / ideal.height : 1;
    }
    // A side that was not specified becomes infinite, so the checks below treat it like an
    // unlimited one.
    Size offer = p.replacingUnspecified({kInfinity, kInfinity});
    double w = offer.width, h = offer.height;
    // Decides which side of the offer is used in full. For ratio 2 and an offer of 100 by 100, the
    // width would need a height of 50: fit accepts that and gives 100 by 50, while fill rejects
    // it, uses the height and gives 200 by 100.
    bool byWidth = mode_ == ContentMode::fit ? w / ratio <= h : w / ratio >= h;
    // The comparison above cannot be relied on with infinite sides, so these cases overrule it.
    // With one finite side, that side decides in both modes: filling infinity by 50 at ratio 2
    // would otherwise go by the width and be infinite, but gives 100 by 50. With neither finite,
    // the child's ideal width is used.
    if (!std::isfinite(w) && !std::isfinite(h)) {
      Size ideal = child.measure(ProposedSize::unspecified());
      w = ideal.width;
      byWidth = true;
    } else if (!std::isfinite(w)) {
      byWidth = false;
    } else if (!std::isfinite(h)) {
      byWidth = true;
    }
    Size size = byWidth ? Size{w, w / ratio} : Size{h * ratio, h};
    // The computed size is only an offer. The node takes the size the child answers with, so a
    // child that insists on 30 by 30 makes this node 30 by 30, whatever the ratio.
    Size s = child.measure(size);
    plan.size = s;
    plan.children.push_back({&child, size, {{0, 0}, s}});
    return plan;
  }

 private:
  std::optional<double> ratio_;
  ContentMode mode_;
};

class PositionNode final : public Modifier<PositionNode> {
 public:
  bool drawsItself() const override { return false; }
  PositionNode(View content, Point at) : Modifier(std::move(content)), at_(at) {}
  bool equals(const ViewNode& o) const override {
    return at_ == static_cast<const PositionNode&>(o).at_ && contentEquals(static_cast<const PositionNode&>(o));
  }
  LayoutPlan plan(Node& node, ProposedSize p) const override {
    LayoutPlan plan;
    // The node itself takes up the offer, not the child's size, so that the position is measured
    // from the corner of the whole space.
    plan.size = p.replacingUnspecified();
    if (node.children.empty()) return plan;
    Size s = node.children[0]->measure(p);
    // Places the child's centre at the point: a 20 by 10 child at (50, 40) gets its origin at (40,
    // 35). Nothing is clamped, so the child may reach outside the node.
    plan.children.push_back({node.children[0].get(), p, {{at_.x - s.width / 2, at_.y - s.height / 2}, s}});
    return plan;
  }

 private:
  Point at_;
};

class MaskNode final : public ViewNode {
 public:
  MaskNode(View content, View mask, Alignment a) : content_(std::move(content)), mask_(std::move(mask)), alignment_(a) {}
  bool equals(const ViewNode& o) const override {
    const auto& m = static_cast<const MaskNode&>(o);
    return alignment_ == m.alignment_ && content_ == m.content_ && mask_ == m.mask_;
  }
  // The order is fixed: plan, childShown, draw and accessibility all take child 0 as the content
  // and child 1 as the mask.
  ViewList childViews(Node&) const override { return {content_, mask_}; }
  LayoutPlan plan(Node& node, ProposedSize p) const override {
    LayoutPlan plan;
    if (node.children.size() < 2) return plan;
    Node& content = *node.children[0];
    Node& mask = *node.children[1];
    Size s = content.measure(p);
    plan.size = s;
    plan.children.push_back({&content, p, {{0, 0}, s}});
    // The mask is offered the content's size rather than the original offer, and is then aligned
    // within it. It has no say in the node's own size.
    Size m = mask.measure(s);
    plan.children.push_back({&mask, s, {alignedOrigin(mask, alignment_, s, m, s), m}});
    return plan;
  }
  // The mask does not count as a shown child; draw() uses it just to shape the content.
  bool childShown(const Node&, std::size_t i) const override { return i == 0; }
  void draw(const Node& node, DrawContext& cx) const override {
    if (node.children.size() < 2) return;
    QPainter& p = *cx.painter;
    Rect bounds = node.bounds;
    // Paints one child into an image of its own. The context is copied and only its painter
    // replaced, so the child draws into the image and the caller's context stays as it was.
    auto paint = [&](const Node& which) {
      return paintLayer(p, bounds, cx.scale, [&](QPainter& lp) {
        DrawContext inner = cx;
        inner.painter = &lp;
        drawNode(which, inner);
      });
    };
    QImage layer = paint(*node.children[0]);
    QImage mask = paint(*node.children[1]);
    if (layer.isNull()) return;
    QPainter masking(&layer);
    // DestinationIn keeps the content's pixels in proportion to the mask's alpha: where the mask
    // is transparent the content vanishes, at half alpha it is half as opaque. The mask's colours
    // have no effect. Both images were painted for the same bounds and scale, so drawing at (0, 0)
    // lines them up.
    masking.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    masking.drawImage(0, 0, mask);
    // Painting on the layer has to finish before the layer itself is drawn.
    masking.end();
    drawLayer(p, layer, bounds);
  }
  void accessibility(const Node& node, std::vector<AccessibilityNode>& out) const override {
    // Asks the content alone, so nothing in the mask is announced.
    if (!node.children.empty()) node.children[0]->view->accessibility(*node.children[0], out);
  }

 private:
  View content_;
  View mask_;
  Alignment alignment_;
};

}  // namespace

View View::aspectRatio(std::optional<double> ratio, ContentMode mode) const {
  return View(std::make_shared<AspectRatioNode>(*this, ratio, mode));
}
View View::position(double x, double y) const { return View(std::make_shared<PositionNode>(*this, Point{x, y})); }
View View::mask(View mask, Alignment alignment) const {
  return View(std::make_shared<MaskNode>(*this, std::move(mask), alignment));
}

}  // namespace vorbel
