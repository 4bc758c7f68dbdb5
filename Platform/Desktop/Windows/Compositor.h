#pragma once
// Whether the display composites windows: on X11, whether a compositing manager owns the
// display's _NET_WM_CM_S<n> selection, asked anew each time (so a compositor started or ended
// while the app runs is followed); a Wayland display always composites. Without compositing,
// translucent pixels show black and a shadow window is an opaque rectangle.
#include <string>

class QWidget;

namespace vorbel {

bool displayComposites();

// The selection a compositing manager of X screen `screen` owns.
std::string compositorSelection(int screen);

// Asks the window manager to blur what lies behind `window` (KWin's
// _KDE_NET_WM_BLUR_BEHIND_REGION, the whole window); a manager without blur ignores it.
void askForBlurBehind(QWidget& window);

}  // namespace vorbel
