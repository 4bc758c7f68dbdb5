#include "Platform/Desktop/App/DesktopPlatform.h"

#include <QThreadPool>

#include "Platform/Base/Log.h"
#include "Platform/Desktop/Windows/X11Selections.h"

#include <sys/socket.h>

#include <cstdlib>

namespace vorbel {
namespace {

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

}  // namespace

PlatformChoice choosePlatform(const std::optional<std::string>& requested,
                              const std::optional<std::string>& display,
                              const std::optional<std::string>& waylandDisplay) {
  if (requested) {
    const bool wayland = requested->rfind("wayland", 0) == 0;
    return {std::nullopt, wayland};
  }
  if (display) return {"xcb", false};
  if (!waylandDisplay) return {std::nullopt, false, true};
  // Named, for Qt would try X11 first on some desktops (GNOME), where no X display is here.
  return {std::string(kWaylandOrOffscreen), true};
}

std::optional<std::string> unreachableDisplayText(const PlatformChoice& choice, const std::string& platformName) {
  if (choice.platform != kWaylandOrOffscreen || platformName != "offscreen") return std::nullopt;
  return "vorbel: " + std::string(kNoWaylandWindows);
}

PlatformChoice selectDesktopPlatform() {
  const PlatformChoice choice =
      choosePlatform(variable("QT_QPA_PLATFORM"), variable("DISPLAY"), variable("WAYLAND_DISPLAY"));
  if (choice.platform) ::setenv("QT_QPA_PLATFORM", choice.platform->c_str(), 1);
  // Qt's shared-memory path makes every window flush wait for a round trip to the X server
  // (two more thread wake-ups each frame). Windows send only the small areas they redraw,
  // which travel over the socket as cheaply. A value the user set stays.
  ::setenv("QT_XCB_NO_MITSHM", "1", 0);
  if (choice.compositorPlaces) {
    Logger("app").notice(
        "No X11 display: running on Wayland, where the compositor places the dropdown and the "
        "floating panel");
  }
  return choice;
}

void limitPaintingThreads() {
  QThreadPool* pool = QThreadPool::globalInstance();
  pool->setMaxThreadCount(1);
  pool->setExpiryTimeout(-1);  // kept, not made again after each quiet half minute
}

int widenSendBuffer(int socket, int bytes) {
  (void)::setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);  // capped by the kernel
  int granted = 0;
  socklen_t length = sizeof granted;
  if (::getsockopt(socket, SOL_SOCKET, SO_SNDBUF, &granted, &length) != 0) return 0;
  return granted;
}

void widenDisplaySendBuffer() {
  if (xcb_connection_t* connection = x11Connection()) {
    widenSendBuffer(xcb_get_file_descriptor(connection), kDisplaySendBuffer);
  }
}

}  // namespace vorbel
