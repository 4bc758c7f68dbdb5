#pragma once
// Whether the display composites windows: on X11, whether a compositing manager owns the
// display's _NET_WM_CM_S<n> selection, asked anew each time (so a compositor started or ended
// while the app runs is followed); a Wayland display always composites. Without compositing,
// translucent pixels show black and a shadow window is an opaque rectangle.
#include <string>

class QWidget;

namespace vorbel {

bool displayComposites();

// What the display's compositor does for a translucent window: whether there is one, and
// whether it blurs what lies behind a window that asks. Only KWin's blur effect answers that
// hint; it says so by the property it puts on the root window while it runs. Elsewhere windows
// behind a translucent one show through it sharp.
struct Compositing {
  bool composites = false;
  bool blursBehind = false;
  bool operator==(const Compositing&) const = default;
};
Compositing displayCompositing();

// The selection a compositing manager of X screen `screen` owns.
std::string compositorSelection(int screen);
// The root window property by which a window manager announces that it blurs behind windows.
inline constexpr const char* kBlurBehindProperty = "_KDE_NET_WM_BLUR_BEHIND_REGION";

// Asks the window manager to blur what lies behind `window` (KWin's
// _KDE_NET_WM_BLUR_BEHIND_REGION, the whole window); a manager without blur ignores it.
void askForBlurBehind(QWidget& window);

}  // namespace vorbel
