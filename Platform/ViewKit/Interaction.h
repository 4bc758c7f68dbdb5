#pragma once
// What views do with the pointer and the keyboard, and what a hosting window does for them.
// A view graph takes synthetic events (tests) or the host's translated Qt events alike:
//
//   graph.handlePointer({.kind = PointerEvent::Kind::press, .location = {20, 10}});
//   graph.handlePointer({.kind = PointerEvent::Kind::release, .location = {20, 10}});
//   graph.handleKey({Key::tab});
//
// Ctrl stands for the platform's Command key in shortcuts (KeyModifiers::command).
#include "Platform/ViewKit/Geometry.h"
#include "Platform/ViewKit/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorbel {

enum class KeyModifiers : unsigned { none = 0, shift = 1, command = 2, option = 4, control = 8 };
constexpr KeyModifiers operator|(KeyModifiers a, KeyModifiers b) {
  return static_cast<KeyModifiers>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool contains(KeyModifiers set, KeyModifiers m) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(m)) == static_cast<unsigned>(m) &&
         m != KeyModifiers::none;
}

struct PointerEvent {
  enum class Kind { press, move, release, scroll, exit };
  // The middle button only pastes the primary selection into a text field (Linux desktops).
  enum class Button { primary, secondary, middle };
  Kind kind = Kind::move;
  Point location;  // in the root view's points
  Button button = Button::primary;
  KeyModifiers modifiers = KeyModifiers::none;
  int clickCount = 1;  // of a press: 2 for the second press of a double click
  Point scrollDelta;  // points the content moves by (positive: towards the end)
};

// Keys with a meaning of their own; typed characters come as `character` with their text.
enum class Key {
  character,
  returnKey,
  escape,
  tab,
  space,
  upArrow,
  downArrow,
  leftArrow,
  rightArrow,
  deleteBackward,
  deleteForward,
  home,
  end,
  pageUp,
  pageDown,
  insert,
  menu,  // the keyboard's context-menu key
  f10,
};

struct KeyPress {
  Key key = Key::character;
  std::string characters;  // what the key types (for `character`, and " " for space)
  KeyModifiers modifiers = KeyModifiers::none;
  static KeyPress typed(std::string text) { return {Key::character, std::move(text), KeyModifiers::none}; }
};

enum class KeyPressResult { handled, ignored };

// What an input method (Chinese, Japanese or Korean input, compose sequences, dead keys) sends
// the focused text field. Offsets count UTF-16 units. The stretch `replacementLength` long that
// starts `replacementStart` from the caret is removed and `commit` typed in its place (without
// a stretch `commit` replaces the selection, as typing does); `preedit` is what is being
// composed, shown at the caret but not yet part of the text, with its own caret.
struct TextComposition {
  std::string preedit;
  int preeditCaret = 0;
  std::string commit;
  int replacementStart = 0;
  int replacementLength = 0;
};

// What an input method asks of the focused text field: where its caret is drawn (points, in the
// graph), so the candidate window opens beside it, and the text around it.
struct TextInputState {
  Rect caretRect;
  std::string text;
  int caret = 0;  // UTF-16 offsets into `text`
  int anchor = 0;
  bool composing = false;  // a preedit is shown
  bool operator==(const TextInputState&) const = default;
};

// A key with modifiers that presses a button anywhere in the window.
struct KeyboardShortcut {
  Key key = Key::character;
  std::string character;  // for `character` keys, lower case
  KeyModifiers modifiers = KeyModifiers::command;
  bool operator==(const KeyboardShortcut&) const = default;
  static KeyboardShortcut defaultAction() { return {Key::returnKey, {}, KeyModifiers::none}; }
  static KeyboardShortcut cancelAction() { return {Key::escape, {}, KeyModifiers::none}; }
  bool matches(const KeyPress& key) const;
};

// A press that moves: where it began and where it is, in the view's own coordinates.
struct DragValue {
  Point startLocation;
  Point location;
  Point translation() const { return {location.x - startLocation.x, location.y - startLocation.y}; }
};
struct DragGesture {
  double minimumDistance = 10;  // points the press moves before the drag starts
  std::function<void(const DragValue&)> onChanged;
  std::function<void(const DragValue&)> onEnded;
};

// Continuous hover: where the pointer is in the view, or absent once it left.
using HoverPhase = std::optional<Point>;

enum class ButtonRole { none, cancel, destructive };

// One entry of a native menu (context menus, pop-up pickers, menu buttons).
struct MenuItem {
  std::string title;
  std::function<void()> action;
  bool checked = false;
  bool enabled = true;
  std::vector<MenuItem> submenu;
  bool separator = false;
  ButtonRole role = ButtonRole::none;
  static MenuItem divider() {
    MenuItem m;
    m.separator = true;
    return m;
  }
};

// Drag and drop. Items carry data under a MIME type; plain text is "text/plain".
inline constexpr const char* kPlainTextType = "text/plain";
struct DragItem {
  std::string type;
  std::string data;
};
struct DragSource {
  std::function<std::vector<DragItem>()> items;
  std::function<void()> started;  // the drag began
  std::function<void()> ended;    // it ended, dropped anywhere or cancelled
};

enum class DropOperation { cancel, forbidden, copy, move };

class MainExecutor;

// What a drop offers a drop delegate. Loading is asynchronous: the result arrives on the main
// actor (the graph's executor), as the platform's item providers deliver it.
class DropInfo {
 public:
  DropInfo(std::vector<DragItem> items, Point location, MainExecutor* executor = nullptr)
      : items_(std::move(items)), location_(location), executor_(executor) {}
  Point location() const { return location_; }  // in the drop target's coordinates
  bool hasItemsConforming(const std::vector<std::string>& types) const;
  void loadText(const std::string& type, std::function<void(std::optional<std::string>)> done) const;
  const std::vector<DragItem>& items() const { return items_; }
  DropInfo at(Point location) const { return DropInfo(items_, location, executor_); }

 private:
  std::vector<DragItem> items_;
  Point location_;
  MainExecutor* executor_;
};

class DropDelegate {
 public:
  virtual ~DropDelegate() = default;
  virtual bool validateDrop(const DropInfo&) { return true; }
  virtual void dropEntered(const DropInfo&) {}
  virtual std::optional<DropOperation> dropUpdated(const DropInfo&) { return std::nullopt; }
  virtual void dropExited(const DropInfo&) {}
  virtual bool performDrop(const DropInfo& info) = 0;
  // Whether `other` does exactly what this one does: a rebuilt view whose delegate does the same
  // keeps its node and is not drawn again. An equal container keeps the delegates inside it, so
  // only a delegate that acts the same in every respect may say so.
  virtual bool sameAs(const DropDelegate& other) const { return this == &other; }
};

// A keyboard focus stop, in view-tree order.
struct FocusStop {
  std::string id;
  Rect frame;
  bool operator==(const FocusStop&) const = default;
};

struct DialogButton {
  std::string title;
  ButtonRole role = ButtonRole::none;
  std::function<void()> action;
};

// Something a view asks its window to show beside it.
struct Presentation {
  enum class Kind { popover, sheet, confirmationDialog };
  Kind kind = Kind::popover;
  View content;              // popovers and sheets
  Rect anchor;               // the presenting view's frame, in the root's points
  Edge arrowEdge = Edge::top;  // the anchor's edge the popover's arrow points at
  std::string title;         // dialogs
  std::string message;
  std::vector<DialogButton> buttons;
  std::function<void()> dismiss;  // sets the presenting binding to false
  ColorScheme colorScheme = ColorScheme::light;  // the presenting view's, which the window takes
};

// Closes the popover or sheet a view is shown in: env.get<DismissActionKey>()().
struct DismissAction {
  std::shared_ptr<std::function<void()>> action;
  void operator()() const {
    if (action && *action) (*action)();
  }
  bool operator==(const DismissAction&) const = default;
};
struct DismissActionKey {
  using Value = DismissAction;
  static Value defaultValue() { return {}; }
};

// What a window hosting a view graph does for it. Without a host, menus and presentations are
// only recorded by the graph and drags stay inside it.
class ViewHost {
 public:
  virtual ~ViewHost() = default;
  virtual void showMenu(const std::vector<MenuItem>& items, Point at) = 0;
  // `key` stays the same while one presentation is shown; present() again updates it.
  virtual void present(const void* key, const Presentation& presentation) = 0;
  virtual void dismiss(const void* key) = 0;
  // Runs a drag of these items; calls `ended` when it ends, however it ends.
  virtual void startDrag(const std::vector<DragItem>& items, std::function<void()> ended) = 0;
};

// A binding that reads true while the focus value equals `value`; true focuses it.
template <class T>
Binding<bool> focusBinding(Binding<std::optional<T>> focus, T value) {
  return Binding<bool>([focus, value] { return focus.get() == value; },
                       [focus, value](bool on) {
                         if (on)
                           focus.set(value);
                         else if (focus.get() == value)
                           focus.set(std::nullopt);
                       });
}

}  // namespace vorbel
