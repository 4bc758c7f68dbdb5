#pragma once
// The frame every memory tile sits in, and the one-line state text the list tiles show in
// place of rows.
#include "Platform/ViewKit/View.h"

#include <string>

namespace vorbel {

// A leading column, padded on every edge, as wide as offered, on the chart well's rounded
// rectangle.
View tileWell(ViewList children, double spacing, double padding, const EnvironmentValues& environment);

// "Offline", "No app data" and the like: 13 pt medium in `color`, in a frame 34 pt high.
View tileStateLine(std::string text, Color color, bool centered);

}  // namespace vorbel
