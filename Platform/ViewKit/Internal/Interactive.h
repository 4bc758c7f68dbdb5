#pragma once
// Inside the view kit: the roles modifier nodes play for the event code (drop targets, focus
// bindings, presenters) and what the event code offers them.
#include "Platform/ViewKit/Internal/Responder.h"

#include <memory>
#include <string>
#include <vector>

namespace vorbel {

class DropTarget {
 public:
  virtual ~DropTarget() = default;
  virtual const std::vector<std::string>& types() const = 0;
  virtual DropDelegate* delegate() const = 0;
};

class FocusBinding {
 public:
  virtual ~FocusBinding() = default;
  virtual const Binding<bool>& binding() const = 0;
};

class Presenter {
 public:
  virtual ~Presenter() = default;
  virtual std::optional<Presentation> presentation(const Node& node) const = 0;
};

// Gathers a preference below it and delivers it when it changed (after each layout).
class PreferenceReader {
 public:
  virtual ~PreferenceReader() = default;
  virtual void deliver(Node& node) const = 0;
};

// What Return does in a text field (View::onSubmit); compared by identity.
struct SubmitAction {
  std::shared_ptr<std::function<void()>> action;
  bool operator==(const SubmitAction&) const = default;
};
struct SubmitActionKey {
  using Value = SubmitAction;
  static Value defaultValue() { return {}; }
};

using ContextMenuItems = std::vector<MenuItem>;
const ContextMenuItems* contextMenuOf(const ViewNode& v);
bool prefersDefaultFocus(const ViewNode& v);
const std::string* helpOf(const ViewNode& v);
const KeyboardShortcut* shortcutOf(const ViewNode& v);

// Starts a drag of the source's items from `node` (through the host, or inside the graph).
void beginDrag(ViewGraph& graph, Node& node, const DragSource& source);
// Asks the host (or the graph, without one) to show a menu at a point.
void showMenu(ViewGraph& graph, const std::vector<MenuItem>& items, Point at);
// Gives keyboard focus to a node (nullptr: none), telling bindings and redrawing rings.
void setFocus(ViewGraph& graph, Node* node);
// Marks the element that speaks for the focus stop `node` among the elements it made (out[first]
// on): focusable, and focused while the stop has keyboard focus. It is the first that can be
// acted on, else the first; elements of stops inside it keep their own marks.
void markFocusStop(const Node& node, std::vector<AccessibilityNode>& out, std::size_t first);
// Presses the first enabled control at or inside `node`; false when there is none.
bool pressControlIn(Node& node);
// Moves the focus from the focused stop inside `group` by `delta` stops within it and presses
// the stop it lands on; false when the focus is not inside. At either end the focus stays.
bool selectNeighbourStop(ViewGraph& graph, Node& group, int delta);

}  // namespace vorbel
