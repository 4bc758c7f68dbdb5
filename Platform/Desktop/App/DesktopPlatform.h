#pragma once
// Which Qt platform the app runs on. Panels and the dropdown must be placed at exact screen
// positions, which only X11 allows, so the app asks for xcb whenever an X display is there
// (XWayland included). A Wayland-only session runs with the compositor's placement.
#include <optional>
#include <string>

namespace vorbel {

struct PlatformChoice {
  std::optional<std::string> platform;  // the QT_QPA_PLATFORM to set; none: leave it as it is
  bool compositorPlaces = false;        // windows cannot be placed by us in this session
  bool noDisplay = false;               // neither an X nor a Wayland display, nor a platform chosen
  bool operator==(const PlatformChoice&) const = default;
};

// From the environment: QT_QPA_PLATFORM as the user set it, DISPLAY and WAYLAND_DISPLAY.
PlatformChoice choosePlatform(const std::optional<std::string>& requested,
                              const std::optional<std::string>& display,
                              const std::optional<std::string>& waylandDisplay);

// Reads the environment, sets QT_QPA_PLATFORM when needed, turns off Qt's X11 shared-memory
// flushes (unless the user chose) and logs once when the compositor places the windows. Call
// before the Qt application is made.
PlatformChoice selectDesktopPlatform();

// Qt's raster painter hands every large fill (and image scaling) to its shared thread pool in
// pieces and waits for them: a window redrawn at animation rates then wakes a handful of
// threads many times a frame, and each hand-over costs more than the fill. Windows paint in
// bands that keep their fills on the painting thread; what is left gets one kept helper
// thread. Call once the Qt application is made.
void limitPaintingThreads();

}  // namespace vorbel
