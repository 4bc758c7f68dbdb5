#pragma once
// Borderless panels that float above other windows on every desktop, placed exactly:
// - dropdown: hangs under the status item. While shown it holds the keyboard; a click outside
//   the application closes it and reports the dismissal (as a menu does).
// - floating: never takes the keyboard nor activates the application. A primary press is held
//   back until it proves to be a click (passed on with its release) or a drag of 3 points or
//   more (the panel then follows the pointer); a secondary or Control press asks for a
//   context menu.
// On X11 the panels bypass the window manager, which is what keeps them on all desktops and
// exactly where they are put. Their shadow is their owners' own (a shadow window): compositors
// are asked to cast none of theirs.
#include "Platform/ViewKit/Geometry.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class QMenu;
class QWidget;

namespace vorbel {

enum class PanelKind { dropdown, floating };

// The object name of a panel's window ("DropdownPanel", "FloatingPanel"), by which checks find
// it among the top-level windows.
std::string_view panelWindowKind(PanelKind kind);

// A key pressed while a dropdown is shown. `key` is the Qt::Key code; `text` what it types.
struct PanelKeyPress {
  int key = 0;
  bool control = false;
  bool shift = false;
  bool alt = false;
  bool meta = false;
  bool operator==(const PanelKeyPress&) const = default;
};

// Moves under this many points keep a held press a click.
inline constexpr double kPanelDragThreshold = 3;
// How much of a dragged panel stays on the screen under the pointer (else the nearest one),
// each way: enough to grab it again.
inline constexpr double kPanelGrabMargin = 48;

// The index of the screen frame that holds `pointer`, else of the one nearest to it: beside a
// shorter monitor the pointer can be where no monitor shows. None without frames.
std::optional<std::size_t> screenNearest(Point pointer, const std::vector<Rect>& screenFrames);

// Where a panel dragged to `frame` stops: moved as little as needed to keep kPanelGrabMargin
// points of it (all of it, when smaller) inside `area` across and down. Either y direction.
Rect keptGrabbable(const Rect& frame, const Rect& area);

class Panel {
 public:
  explicit Panel(PanelKind kind);
  ~Panel();
  Panel(const Panel&) = delete;
  Panel& operator=(const Panel&) = delete;

  PanelKind kind() const;

  // Takes ownership of `content`, replacing (and deleting) the previous content. The content
  // fills the panel; it draws its own (rounded, translucent) background.
  void setContent(QWidget* content);

  // Whether the window has an alpha channel (the default). Only a compositor shows translucent
  // pixels; without one, a window without alpha spares Qt clearing every area it repaints before
  // the content paints it. Either way nothing is filled beneath the content, which paints every
  // pixel the window shows. The display's kind of window is chosen when the native window is
  // made: a change makes it anew (hidden first, when shown; the caller shows it again).
  void setTranslucent(bool translucent);
  bool isTranslucent() const;

  void setFrame(const Rect& frame);  // y-up screen space
  Rect frame() const;

  void show();
  void hide();
  bool isVisible() const;
  // How long a closed panel keeps its native window for a quick reopening (kPanelWindowWait).
  void setNativeWindowWait(std::chrono::milliseconds wait);
  bool isSeen() const;

  // Dropdown: a key press; answer true when handled (it then goes no further).
  void setOnKey(std::function<bool(const PanelKeyPress&)> callback);
  // Dropdown: closed by the desktop (a click outside it); the panel is already hidden.
  void setOnDismissed(std::function<void()> callback);

  // Floating: the menu for a secondary or Control press; null shows none. The panel does not
  // keep the menu.
  void setMakeContextMenu(std::function<QMenu*()> callback);
  // Floating: the panel moved; `byDrag` when the user drags it (the button is still down).
  void setOnMoved(std::function<void(bool byDrag)> callback);
  bool dragStarted() const;

  void setOnSeenChanged(std::function<void(bool seen)> callback);

  QWidget* widget() const;

 private:
  class Widget;
  std::unique_ptr<Widget> widget_;
};

}  // namespace vorbel
