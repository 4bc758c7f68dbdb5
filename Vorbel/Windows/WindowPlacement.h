#pragma once
// Where the app's titled windows (details, settings, speed test, welcome) go among the screens:
// a new window opens centred on the screen the action came from, the dropdown's when it was
// chosen there, else the pointer's, else the primary one; and a window left off the screens,
// by a monitor that went away or a resolution that dropped, is brought back onto the nearest
// one and fitted to it, when the screens change and when it is asked for again. The floating
// panel keeps to the screens by the same rule. Without screens each window keeps to its own.
#include <functional>
#include <optional>

#include "Platform/Desktop/Windows/DesktopWindow.h"
#include "Platform/Desktop/Windows/Screens.h"

namespace vorbel {

class WindowPlacement {
 public:
  WindowPlacement() = default;
  // `origin`: the anchor of the action being taken when it has one (the dropdown's item).
  // `screens` must outlive the placement.
  explicit WindowPlacement(const Screens& screens, std::function<std::optional<Rect>()> origin = {})
      : screens_(&screens), origin_(std::move(origin)) {}

  void placeNew(DesktopWindow& window) const;
  void bringOntoScreens(DesktopWindow& window) const;
  // Brought onto the screens, then shown: a window already open but lost off them comes back.
  void show(DesktopWindow& window) const;

  // The visible frame a new window opens on; none without screens.
  std::optional<Rect> openingArea() const;

 private:
  const Screens* screens_ = nullptr;
  std::function<std::optional<Rect>()> origin_;
};

}  // namespace vorbel
