/*
 * Picks the screen area for a window and fits the window to it. A new window is centred on
 * openingArea; one that exists passes through bringOntoScreens, which show runs first. The screens
 * are asked for anew on each call, so a changed set of monitors is seen.
 */
#include "Vorbel/Windows/WindowPlacement.h"

#include <vector>

#include "MonitorUI/FloatingPanel/FloatingPanelPlacement.h"

namespace vorbel {

namespace {

std::vector<Rect> visibleFrames(const std::vector<ScreenInfo>& screens) {
  std::vector<Rect> frames;
  for (const ScreenInfo& screen : screens) frames.push_back(screen.visibleFrame);
  return frames;
}

}  // namespace

std::optional<Rect> WindowPlacement::openingArea() const {
  if (!screens_) return std::nullopt;
  const std::vector<ScreenInfo> screens = screens_->screens();
  if (screens.empty()) return std::nullopt;
  std::optional<Rect> origin = origin_ ? origin_() : std::nullopt;
  if (!origin) {
    if (const auto pointer = screens_->pointer()) origin = Rect{*pointer, {}};
  }
  if (!origin) return screens.front().visibleFrame;
  std::vector<Rect> frames;
  for (const ScreenInfo& screen : screens) frames.push_back(screen.frame);
  // Matched against full frames but answered with the visible one: the anchor may lie in a strip,
  // such as a taskbar, that the visible frame leaves out.
  return screens[*FloatingPanelPlacement::anchorScreen(*origin, frames)].visibleFrame;
}

void WindowPlacement::placeNew(DesktopWindow& window) const {
  if (const auto area = openingArea()) {
    window.centerOn(*area);
  } else {
    window.centerOnScreen();
  }
}

void WindowPlacement::bringOntoScreens(DesktopWindow& window) const {
  if (!screens_) return;
  const std::vector<Rect> areas = visibleFrames(screens_->screens());
  if (const auto target = FloatingPanelPlacement::screenToKeepOn(window.frame(), areas)) window.fitInto(areas[*target]);
}

void WindowPlacement::show(DesktopWindow& window) const {
  bringOntoScreens(window);
  window.show();
}

}  // namespace vorbel
