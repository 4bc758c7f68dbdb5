#pragma once
// The floating panel window as its controller drives it, and what the window reports back. The
// real window is FloatingPanel; tests drive the controller through a fake.
#include <functional>
#include <memory>
#include <string>

#include "Platform/ViewKit/Geometry.h"
#include "ZidedezUzar/Board/MachineID.h"
#include "ZidedezUzar/Layouts/FloatingPanelMenu.h"

namespace vorbel {

class FloatingPanelModel;

class FloatingPanelSurface {
 public:
  virtual ~FloatingPanelSurface() = default;
  // Y-up screen space.
  virtual Rect frame() const = 0;
  virtual void setFrame(const Rect& frame) = 0;
  // The content's ideal size.
  virtual Size fittingSize() const = 0;
  // In front of other windows, without activating the application.
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual bool isVisible() const = 0;
  // Visible and not fully covered.
  virtual bool isSeen() const = 0;
  // A held press became a drag, until the button is released.
  virtual bool dragStarted() const = 0;
};

// What the window tells its controller, and what its context menu and rows ask of it.
struct FloatingPanelHooks {
  std::function<void(bool byDrag)> moved;  // byDrag: the user drags it, the button still down
  std::function<void()> seenChanged;
  std::function<void()> sizeChanged;
  std::function<FloatingPanelMenu()> menu;
  std::function<void(const std::string& layoutID)> pickLayout;
  std::function<void()> editLayouts;
  std::function<void()> openDetails;
  std::function<void()> closeFromMenu;
  std::function<void(const MachineID&)> showDetail;
};

using MakeFloatingPanelSurface =
    std::function<std::unique_ptr<FloatingPanelSurface>(FloatingPanelModel& rows, FloatingPanelHooks hooks)>;

}  // namespace vorbel
