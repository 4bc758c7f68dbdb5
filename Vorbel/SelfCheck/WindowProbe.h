#pragma once
// What the self-checks see of the application's windows: top-level windows found by title or
// by kind, their frames in the y-up screen space, the view graph a window shows, and the live
// views in it. Main thread only.
#include <QWidget>

#include <string_view>

#include "Platform/Desktop/Windows/ScreenSpace.h"

namespace vorbel {

class HostingView;

namespace WindowProbe {

// The first visible top-level window with exactly this title, or none.
QWidget* visibleWindowTitled(std::string_view title);
// The first visible top-level window of this kind (its object name), or none.
QWidget* visibleWindowOfKind(std::string_view kind);
// The first hosted view in the window (the window itself included), or none.
HostingView* hostedContent(QWidget* window);

Rect frame(const QWidget& window, const ScreenSpace& space);
// Rolling numbers and live level views the window's hosted views draw now; 0 without a window.
std::size_t rollingNumbers(QWidget* window);
std::size_t liveLevels(QWidget* window);

}  // namespace WindowProbe
}  // namespace vorbel
