#pragma once
// X11 window properties Qt has no call for. Every call does nothing off X11.
#include "Platform/Desktop/Windows/X11Selections.h"

class QWidget;

namespace vorbel {

// Puts the window on every virtual desktop (EWMH _NET_WM_DESKTOP 0xFFFFFFFF): set on the window
// before it is mapped, and asked of the window manager once it is.
void showOnAllDesktops(QWidget& window);

}  // namespace vorbel
