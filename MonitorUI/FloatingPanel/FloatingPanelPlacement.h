#pragma once
// Where the floating panel opens and how its place is remembered: a default spot at the top
// right of a screen, a rule that pulls a frame back onto the screens, and the recording and
// restoring of the saved spots per display. Pure geometry on y-up global coordinates (see
// FloatingPanelSpots.h); a rectangle contains the points on its edges. The app's other windows
// and the dropdown find their screen by the same rules.
#include "MonitorUI/FloatingPanel/FloatingPanelSpots.h"

#include <optional>
#include <vector>

namespace vorbel::FloatingPanelPlacement {

// The gap between the default spot and the visible frame's top and right edges.
inline constexpr double defaultMargin = 16;
// How far the pointer moves before a press on the panel counts as a drag.
inline constexpr double dragThreshold = 3;

// The panel's top-right corner 16 pt in from the visible frame's top-right corner.
Rect defaultFrame(Size size, const Rect& visibleFrame);
// The frame moved as little as needed to lie on the best screen, unless each of its corners
// already lies on some screen. Empty frames are ignored; with none the frame is unchanged.
Rect keptOnScreen(const Rect& frame, const std::vector<Rect>& visibleFrames);
// The frame cut down to the visible frame it overlaps most (else the nearest), its top-left
// corner kept, then kept on screen: a panel larger than its screen shows what fits from its top
// left. Empty frames are ignored; with none the frame is unchanged.
Rect fittedOnScreen(const Rect& frame, const std::vector<Rect>& visibleFrames);
// The index of the visible frame keptOnScreen moves the frame onto; none when it stays.
std::optional<std::size_t> screenToKeepOn(const Rect& frame, const std::vector<Rect>& visibleFrames);
// The index of the rectangle the frame overlaps most, else of the one whose centre is nearest.
std::optional<std::size_t> nearestScreen(const Rect& frame, const std::vector<Rect>& screenFrames);
// The screen of an anchor (an item's frame, or a point as a rectangle of no size): the one
// holding its centre, else the nearest. An anchor in no screen is one whose coordinates the
// windowing system rounded past a screen's edge (as it may on a screen of another scale).
std::optional<std::size_t> anchorScreen(const Rect& anchor, const std::vector<Rect>& screenFrames);
// The index of the first rectangle that contains the point.
std::optional<std::size_t> screenIndex(Point point, const std::vector<Rect>& screenFrames);
bool isDrag(Point from, Point to);
// The panel's top-left corner from the display's top-left corner (x rightward, y downward).
Point offset(const Rect& panel, const Rect& display);
Rect frame(Size size, Point offset, const Rect& display);
// The display whose frame overlaps the panel most (or whose centre is nearest).
std::optional<FloatingPanelDisplay> display(const Rect& panel, const std::vector<FloatingPanelDisplay>& displays);
// The spots with the panel recorded on its display (when there is one) and as the last
// top-left corner.
FloatingPanelSpots recording(const Rect& panel, const FloatingPanelSpots& spots, const std::vector<FloatingPanelDisplay>& displays);
// The saved spot on the last display, pulled onto the screens; none without one.
std::optional<Rect> restoredFrame(Size size, const FloatingPanelSpots& spots, const std::vector<FloatingPanelDisplay>& displays);
// The restored frame, else the last top-left corner pulled onto the screens, else none (the
// caller then uses the default frame).
std::optional<Rect> openingFrame(Size size, const FloatingPanelSpots& spots, const std::vector<FloatingPanelDisplay>& displays);
// Spots from a legacy saved top-left corner.
FloatingPanelSpots migrating(Point topLeft, Size size, const std::vector<FloatingPanelDisplay>& displays);

}  // namespace vorbel::FloatingPanelPlacement
