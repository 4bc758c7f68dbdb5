#pragma once
// The windows of the dropdown as its controller drives them: the panel holding the dropdown's
// content on its rounded, translucent background, with its shadow window below it. While
// shown, the panel holds the keyboard; a click outside the application or a move of the focus
// elsewhere dismisses it.
#include <functional>

#include "Platform/Desktop/Windows/Panel.h"
#include "Platform/ViewKit/Geometry.h"

namespace vorbel {

class DropdownSurface {
 public:
  virtual ~DropdownSurface() = default;

  virtual Rect frame() const = 0;  // y-up screen space
  // Moves the panel, and its shadow around it.
  virtual void setFrame(const Rect& frame) = 0;
  // The content's ideal height at the panel's width.
  virtual double fittingHeight() const = 0;
  // Shows the shadow, then the panel in front of it with the keyboard.
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual bool isVisible() const = 0;

  // Set once, by the controller.
  // A key pressed while shown; answers whether it was handled (it then goes no further).
  virtual void setOnKey(std::function<bool(const PanelKeyPress&)> onKey) = 0;
  // Hidden by the desktop: a click outside it, or the focus gone elsewhere.
  virtual void setOnDismissed(std::function<void()> onDismissed) = 0;
  // The content's ideal size changed.
  virtual void setOnContentResized(std::function<void()> onResized) = 0;
};

}  // namespace vorbel
