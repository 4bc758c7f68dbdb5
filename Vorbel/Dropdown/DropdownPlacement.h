#pragma once
// Where the dropdown goes, in the y-up screen space: 408 points wide, 6 points off the tray's
// bar, its right edge under the clicked item and kept 8 points inside the screen's visible
// frame (centred on a frame too narrow for that), as tall as its content up to the room there is.
//
// A top bar (the common case) makes the dropdown hang below it. A tray in a bottom bar makes
// it stand above the bar instead, mirrored, so it never opens off the screen.
#include <optional>

#include "Platform/ViewKit/Geometry.h"

namespace vorbel {

namespace DropdownMetrics {
inline constexpr double width = 408;
inline constexpr double gap = 6;     // between the bar and the panel
inline constexpr double margin = 8;  // kept free at the visible frame's edges
}  // namespace DropdownMetrics

// The edge of the bar the dropdown opens from, and which way it opens.
struct DropdownEdge {
  double y = 0;          // y-up
  bool opensUp = false;  // true for a bar at the bottom of the screen
  bool operator==(const DropdownEdge&) const = default;
};

// `anchor`: the clicked item's frame, or a rectangle of no size at the pointer. An anchor
// above the visible frame (in a top bar) hangs from the frame's top; one below it stands on
// the frame's bottom; an anchor inside it opens down from its bottom edge when it lies in the
// upper half of the frame, else up from its top edge.
DropdownEdge dropdownEdge(const Rect& anchor, const Rect& visibleFrame);

// The height there is for the dropdown's content off that edge; never below 0.
double availableHeight(const DropdownEdge& edge, const Rect& visibleFrame);

// The panel's frame for content of `fittingHeight`.
Rect dropdownFrame(const Rect& anchor, const Rect& visibleFrame, double fittingHeight);

}  // namespace vorbel
