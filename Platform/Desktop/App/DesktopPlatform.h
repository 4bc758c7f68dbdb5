#pragma once
// Which Qt platform the app runs on. Panels and the dropdown must be placed at exact screen
// positions, which only X11 allows, so the app asks for xcb whenever an X display is there
// (XWayland included). A Wayland-only session runs with the compositor's placement; where Qt
// cannot show windows there (its Wayland plug-in, Debian's qt6-wayland, is not installed, or
// the compositor does not answer) it falls back to the offscreen platform, and the app says so
// plainly instead of Qt's abort.
#include <optional>
#include <string>
#include <string_view>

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

// Wayland, or where Qt cannot show windows there the offscreen platform, which a program reports
// with the words below.
inline constexpr std::string_view kWaylandOrOffscreen = "wayland;offscreen";
inline constexpr std::string_view kNoWaylandWindows =
    "this Wayland session has no X display, and Qt cannot show windows on Wayland here: install Qt's "
    "Wayland support (the qt6-wayland package) or turn on XWayland";

// What the app says when Qt could not show windows on the platform chosen for it and fell back
// to the offscreen one; none when it did not fall back.
std::optional<std::string> unreachableDisplayText(const PlatformChoice& choice, const std::string& platformName);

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

// A window's redrawn areas travel to the X server over the socket. With the socket's usual send
// buffer a frame of the detail window or the expanded card does not fit, so the painting thread
// waits for the server to read the rest, several wake-ups a frame; on a busy machine the server
// reads late. The display connection asks for room for a whole window's picture.
inline constexpr int kDisplaySendBuffer = 4 << 20;
// Asks for `bytes` of send buffer on `socket`; the kernel grants at most its limit. Returns the
// size it has now, 0 when it could not be read.
int widenSendBuffer(int socket, int bytes);
// The X display connection's, on X11 (elsewhere nothing). Call once the Qt application is made.
void widenDisplaySendBuffer();

}  // namespace vorbel
