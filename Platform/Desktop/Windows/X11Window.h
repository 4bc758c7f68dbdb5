#pragma once
// X11 window properties Qt has no call for. Every call does nothing off X11. Each is set on the
// window before it is mapped, and asked of the window manager once it is.
#include "Platform/Desktop/Windows/X11Selections.h"

#include <QSize>

#include <optional>

class QWidget;

namespace vorbel {

// Puts the window on every virtual desktop (EWMH _NET_WM_DESKTOP 0xFFFFFFFF).
void showOnAllDesktops(QWidget& window);

// Keeps the window out of task bars, pagers and window switchers (EWMH _NET_WM_STATE
// _SKIP_TASKBAR and _SKIP_PAGER), as for something that belongs to the desktop.
void skipTaskbarAndPager(QWidget& window);

// Asks compositors to cast no shadow of their own under the window (_COMPTON_SHADOW 0, which
// picom and compton honour): for a window that draws its shadow itself, whose own would be the
// compositor's square one around its rounded outline.
void refuseCompositorShadow(QWidget& window);

// Marks a window that only carries a picture drawn under another (a shadow) as one that
// compositors leave as it is: no shadow of its own, and the window type common shadow rules
// leave out (_NET_WM_WINDOW_TYPE_DND), as an override-redirect window has no manager to say it.
void markAsDrawnShadow(QWidget& window);

// The window's size on the display, in device pixels: Qt tells it in points, rounded, which at
// a fractional scale is not the size the pixels have. None off X11 or for a window not made yet.
std::optional<QSize> windowPixels(QWidget& window);

// Asks whoever sizes the window for at least `pixels` (ICCCM WM_NORMAL_HINTS minimum and base
// size, the rest of the hints kept), as an XEmbed tray reads them for its slot. Does nothing
// when the hints already ask for that.
void askForMinimumPixels(QWidget& window, QSize pixels);

}  // namespace vorbel
