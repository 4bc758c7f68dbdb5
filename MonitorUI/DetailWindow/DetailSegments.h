#pragma once
// The look of the detail window's own segmented controls (the tile width, the machine switch,
// the history range drawn into an image): segments 2 pt apart on a rounded track, the selected
// one on a rounded fill in the brightest text colour, the others in the secondary colour.
#include "Platform/ViewKit/View.h"

#include <functional>
#include <string>
#include <vector>

namespace vorbel {

// One segment: `label` in the segment's colour, padded `paddingX` each side, 28 pt high.
View detailSegmentLook(View label, bool selected, double paddingX, ColorScheme scheme);

// Segments side by side on the track, held at their ideal size; the arrows pick the segment beside
// the focused one.
View detailSegmentTrack(ViewList segments, ColorScheme scheme);

// A segment that runs `action` when clicked anywhere on it; read as `accessibilityLabel`, with the
// selected trait when selected. It is the keyboard stop named `stop` (unique in the window).
View detailSegmentButton(View label, bool selected, double paddingX, ColorScheme scheme, std::string accessibilityLabel,
                         std::string stop, std::function<void()> action);

// A painted control that takes no input: one segment per title, `selected` (an index, or -1) on
// the fill.
View paintedSegments(const std::vector<std::string>& titles, int selected, double paddingX, ColorScheme scheme);

}  // namespace vorbel
