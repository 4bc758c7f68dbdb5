#pragma once
// Inside the view kit: views that take events implement Responder next to ViewNode; the view
// graph's interaction state; helpers shared by the event code and the controls.
#include "Platform/ViewKit/DamageRegion.h"
#include "Platform/ViewKit/Interaction.h"
#include "Platform/ViewKit/Internal/ViewNode.h"
#include "Platform/ViewKit/ViewGraph.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vorbel {

class Responder {
 public:
  virtual ~Responder() = default;
  // Press, move and release of the primary button, in absolute points; the press carries the
  // modifier keys held and its click count.
  virtual bool takesPress(const Node&) const { return false; }
  virtual void pressBegan(Node&, const PointerEvent&) const {}
  virtual void pressMoved(Node&, Point /*start*/, Point /*now*/) const {}
  virtual void pressEnded(Node&, Point /*start*/, Point /*now*/, bool /*inside*/) const {}
  virtual bool takesHover(const Node&) const { return false; }
  virtual void hovered(Node&, std::optional<Point>) const {}
  // A key while this view or one inside it holds focus.
  virtual KeyPressResult keyPressed(Node&, const KeyPress&) const;
  // What Space on a focused control, a shortcut or the accessibility press does.
  virtual bool activate(Node&) const { return false; }
  // A focus stop: a view that takes keyboard focus, with its id.
  virtual bool isFocusStop(const Node&) const { return false; }
  virtual bool focusesOnClick(const Node&) const { return false; }
  virtual std::string focusId(const Node&) const { return {}; }
  virtual void focusChanged(Node&, bool) const {}
  // The focused view is left some other way than by a focus change (a click elsewhere, its
  // window hidden): a text field commits what was typed and keeps focus.
  virtual void endEditing(Node&) const {}
  // A text field: its arrows stay with it and never scroll what holds it.
  virtual bool editsText(const Node&) const { return false; }
  // A text field's side of input methods (ViewGraph::textInputState and compose).
  virtual std::optional<TextInputState> textInputState(const Node&) const { return std::nullopt; }
  virtual bool compose(Node&, const TextComposition&) const { return false; }
  // A middle click on a text field, once it has the focus: the desktop's primary selection is
  // typed where the click landed.
  virtual void pasteSelection(Node&, Point) const {}
};

// Views that scroll their content (ScrollView).
class Scroller {
 public:
  virtual ~Scroller() = default;
  // Moves the content by `delta`; false when it cannot move that way.
  virtual bool scrollBy(Node& node, Point delta) const = 0;
  virtual Axis scrollAxis() const = 0;
  // The user acts on the content (a press, a key, the focus landing in it): a scroll held on a
  // view stops following that view, so what the user opens or grows moves the rest instead.
  virtual void letGo(Node& node) const = 0;
};

inline const Responder* responder(const Node& n) { return dynamic_cast<const Responder*>(n.view.get()); }

struct ViewGraph::Interaction {
  ViewHost* host = nullptr;
  std::weak_ptr<Node*> focused;
  std::string focusedId;  // the focused stop's id: a stop rebuilt as a new view is found again by it
  bool receivesKeys = true;
  std::weak_ptr<Node*> pressed;
  Point pressStart;
  std::vector<std::weak_ptr<Node*>> hovered;
  // A drag started by one of this graph's views.
  std::weak_ptr<Node*> dragSource;
  bool dragging = false;
  std::vector<DragItem> dragItems;
  std::function<void()> dragEnded;  // a drag inside the graph ends at the release
  std::weak_ptr<Node*> dropTarget;
  std::optional<std::vector<MenuItem>> shownMenu;
  std::map<const void*, std::weak_ptr<Node*>> presented;
  DamageRegion damage;
  bool layoutNeeded = false;
  bool resolved = true;  // a view was resolved since focus bindings and presentations were looked at

  void addDamage(const Rect& r) { damage.add(r); }
};

// The node's frame relative to its own origin: where local event points are measured from.
inline Point localPoint(const Node& n, Point p) { return {p.x - n.frame.minX(), p.y - n.frame.minY()}; }

// The frame of the first view inside that draws (a control's visible part).
Rect contentFrame(const Node& node);

}  // namespace vorbel
