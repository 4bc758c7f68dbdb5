#pragma once
// X11 window properties Qt has no call for. Every call does nothing off X11. Each is set on the
// window before it is mapped, and asked of the window manager once it is.
#include "Platform/Desktop/Windows/X11Selections.h"

class QWidget;

namespace vorbel {

// Puts the window on every virtual desktop (EWMH _NET_WM_DESKTOP 0xFFFFFFFF).
void showOnAllDesktops(QWidget& window);

// Keeps the window out of task bars, pagers and window switchers (EWMH _NET_WM_STATE
// _SKIP_TASKBAR and _SKIP_PAGER), as for something that belongs to the desktop.
void skipTaskbarAndPager(QWidget& window);

}  // namespace vorbel
