#pragma once
// The shadow of a borderless panel, drawn by a window of its own that clicks pass through. The
// shadow is cast by the panel's rounded shape and cut out where the panel lies, so nothing of it
// shows through a translucent panel. Above the panel's top edge nothing is drawn. Compositors are
// told to leave it as it is: their own shadow of its rectangle would be a second, square one.
#include "Platform/ViewKit/Geometry.h"

#include <memory>

class QWidget;

namespace vorbel {

struct ShadowLook {
  double radius = 30;   // blur radius, points
  double offsetY = 24;  // points downwards
  double opacity = 0.5;
  double cornerRadius = 14;  // of the panel's shape
  bool operator==(const ShadowLook&) const = default;
};

// The shadow window's frame for a panel frame (both y-up): twice the blur radius to the left,
// right and below, plus the offset below; its top edge is the panel's.
Rect shadowWindowFrame(const Rect& panelFrame, const ShadowLook& look);

class ShadowWindow {
 public:
  explicit ShadowWindow(ShadowLook look);
  ~ShadowWindow();
  ShadowWindow(const ShadowWindow&) = delete;
  ShadowWindow& operator=(const ShadowWindow&) = delete;

  // Moves the shadow around a panel frame (y-up) and redraws it when the size changed.
  void place(const Rect& panelFrame);
  Rect frame() const;
  // Show it before the panel, which then stacks above it.
  void show();
  void hide();
  bool isVisible() const;
  bool passesInput() const;
  QWidget* widget() const;

 private:
  class Widget;
  std::unique_ptr<Widget> widget_;
};

}  // namespace vorbel
