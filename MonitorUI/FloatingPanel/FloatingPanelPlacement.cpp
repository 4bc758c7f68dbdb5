/*
 * Works out panel frames by plain rectangle arithmetic, with y growing upward, so maxY is a top
 * edge and an origin is a bottom-left corner. Saving goes through recording, which stores an
 * offset from the display's top-left corner plus the global corner; opening tries the offset first
 * and the global corner second. Both opening paths end in keptOnScreen, which pulls a stray frame
 * back. Screens are chosen by overlap, then by distance between centres.
 */
#include "MonitorUI/FloatingPanel/FloatingPanelPlacement.h"

#include <algorithm>
#include <iterator>

namespace vorbel::FloatingPanelPlacement {
namespace {

bool contains(const Rect& r, Point p) { return r.minX() <= p.x && p.x <= r.maxX() && r.minY() <= p.y && p.y <= r.maxY(); }

bool isEmptyRect(const Rect& r) { return r.width() <= 0 || r.height() <= 0; }

double overlapArea(const Rect& a, const Rect& b) {
  // Negative or zero means the rectangles are apart or only touch. Spans of 0 to 100 and 80 to 200
  // give a width of 20.
  const double w = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
  const double h = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
  return (w > 0 && h > 0) ? w * h : 0;
}

double centreDistanceSquared(const Rect& a, const Rect& b) {
  const double dx = a.midX() - b.midX();
  const double dy = a.midY() - b.midY();
  return dx * dx + dy * dy;
}

// The origin is the bottom-left corner, so the height is taken off: a top-left of (100, 800) with
// a height of 200 gives an origin of (100, 600).
Rect withTopLeft(Point topLeft, Size size) { return {{topLeft.x, topLeft.y - size.height}, size}; }

std::vector<Rect> nonEmpty(const std::vector<Rect>& frames) {
  std::vector<Rect> out;
  std::copy_if(frames.begin(), frames.end(), std::back_inserter(out), [](const Rect& r) { return !isEmptyRect(r); });
  return out;
}

std::vector<Rect> visibleFrames(const std::vector<FloatingPanelDisplay>& displays) {
  std::vector<Rect> out;
  for (const auto& d : displays) out.push_back(d.visibleFrame);
  return out;
}

}  // namespace

Rect defaultFrame(Size size, const Rect& visible) {
  // A 300 by 200 panel on a visible frame of 1440 by 900 at the origin lands at (1124, 684). On a
  // screen too small for the margins, the next step pulls it back.
  Rect spot{{visible.maxX() - defaultMargin - size.width, visible.maxY() - defaultMargin - size.height}, size};
  return keptOnScreen(spot, {visible});
}

Rect keptOnScreen(const Rect& f, const std::vector<Rect>& visibleFrames) {
  const std::optional<std::size_t> target = screenToKeepOn(f, visibleFrames);
  if (!target) return f;
  const Rect& t = visibleFrames[*target];
  // On a screen from 0 to 1440, a 300 wide frame at 1300 moves to 1140. If the frame is wider than
  // the screen, the upper limit falls back to the screen's left edge, so the left side stays
  // visible.
  const double x = std::min(std::max(t.minX(), f.minX()), std::max(t.minX(), t.maxX() - f.width()));
  // A frame taller than the screen is lined up at the top and hangs out below: with the top at 900
  // and a height of 1000, y is -100.
  const double y = f.height() > t.height() ? t.maxY() - f.height()
                                           : std::min(std::max(t.minY(), f.minY()), std::max(t.minY(), t.maxY() - f.height()));
  return {{x, y}, f.size};
}

Rect fittedOnScreen(const Rect& f, const std::vector<Rect>& visibleFrames) {
  // Empty frames are removed first because nearestScreen does not skip them and could pick one by
  // distance.
  const std::vector<Rect> screens = nonEmpty(visibleFrames);
  const std::optional<std::size_t> target = nearestScreen(f, screens);
  if (!target) return f;
  const Size room = screens[*target].size;
  const Size size{std::min(f.width(), room.width), std::min(f.height(), room.height)};
  return keptOnScreen(withTopLeft({f.minX(), f.maxY()}, size), screens);
}

// Corners may lie on different screens, so a panel across two neighbouring screens stays where it
// is.
std::optional<std::size_t> screenToKeepOn(const Rect& f, const std::vector<Rect>& visibleFrames) {
  std::vector<Rect> screens;
  std::vector<std::size_t> indices;
  for (std::size_t i = 0; i < visibleFrames.size(); ++i) {
    if (isEmptyRect(visibleFrames[i])) continue;
    screens.push_back(visibleFrames[i]);
    indices.push_back(i);
  }
  if (screens.empty()) return std::nullopt;
  const Point corners[] = {{f.minX(), f.minY()}, {f.maxX(), f.minY()}, {f.minX(), f.maxY()}, {f.maxX(), f.maxY()}};
  const bool allOnScreen = std::all_of(std::begin(corners), std::end(corners), [&](Point p) {
    return std::any_of(screens.begin(), screens.end(), [&](const Rect& s) { return contains(s, p); });
  });
  if (allOnScreen) return std::nullopt;
  // The position in the filtered list is mapped back to the caller's: with an empty frame first
  // and a usable one second, 0 becomes 1. The dereference relies on the check for an empty list
  // above.
  return indices[*nearestScreen(f, screens)];
}

std::optional<std::size_t> nearestScreen(const Rect& frame, const std::vector<Rect>& screens) {
  if (screens.empty()) return std::nullopt;
  std::size_t best = 0;
  double bestArea = 0;
  for (std::size_t i = 0; i < screens.size(); ++i) {
    const double area = overlapArea(frame, screens[i]);
    // The strict comparison lets the earlier screen win a tie.
    if (area > bestArea) {
      bestArea = area;
      best = i;
    }
  }
  if (bestArea > 0) return best;
  // Reached only without any overlap, which includes a frame of no size. Squared distances are
  // enough for comparing.
  double bestDistance = centreDistanceSquared(frame, screens[0]);
  for (std::size_t i = 1; i < screens.size(); ++i) {
    const double d = centreDistanceSquared(frame, screens[i]);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

std::optional<std::size_t> anchorScreen(const Rect& anchor, const std::vector<Rect>& screenFrames) {
  // A point has no overlap, and distance alone can mislead: with screens spanning 0 to 3000 and
  // 3000 to 4000, a point at 2800 is 1300 from the first centre but 700 from the second.
  if (auto holding = screenIndex({anchor.midX(), anchor.midY()}, screenFrames)) return holding;
  return nearestScreen(anchor, screenFrames);
}

std::optional<std::size_t> screenIndex(Point point, const std::vector<Rect>& screenFrames) {
  for (std::size_t i = 0; i < screenFrames.size(); ++i) {
    if (contains(screenFrames[i], point)) return i;
  }
  return std::nullopt;
}

bool isDrag(Point from, Point to) {
  const double dx = from.x - to.x;
  const double dy = from.y - to.y;
  // Compares squares and counts the threshold itself: a move of (3, 0) gives 9 and is a drag, (2,
  // 2) gives 8 and is not.
  return dx * dx + dy * dy >= dragThreshold * dragThreshold;
}

Point offset(const Rect& panel, const Rect& display) { return {panel.minX() - display.minX(), display.maxY() - panel.maxY()}; }

// Undoes offset. If the size has changed since the spot was saved, the top-left corner stays and
// the panel grows down and to the right.
Rect frame(Size size, Point o, const Rect& display) {
  return {{display.minX() + o.x, display.maxY() - o.y - size.height}, size};
}

std::optional<FloatingPanelDisplay> display(const Rect& panel, const std::vector<FloatingPanelDisplay>& displays) {
  std::vector<Rect> frames;
  for (const auto& d : displays) frames.push_back(d.frame);
  auto best = nearestScreen(panel, frames);
  if (!best) return std::nullopt;
  return displays[*best];
}

FloatingPanelSpots recording(const Rect& panel, const FloatingPanelSpots& spots, const std::vector<FloatingPanelDisplay>& displays) {
  FloatingPanelSpots out = spots;
  if (auto d = display(panel, displays)) {
    // Only this display's offset is replaced; those saved for other displays remain.
    out.offsets[d->id] = offset(panel, d->frame);
    out.lastDisplayID = d->id;
  }
  out.lastTopLeft = Point{panel.minX(), panel.maxY()};
  return out;
}

std::optional<Rect> restoredFrame(Size size, const FloatingPanelSpots& spots, const std::vector<FloatingPanelDisplay>& displays) {
  if (!spots.lastDisplayID) return std::nullopt;
  auto saved = spots.offsets.find(*spots.lastDisplayID);
  if (saved == spots.offsets.end()) return std::nullopt;
  auto d = std::find_if(displays.begin(), displays.end(), [&](const auto& x) { return x.id == *spots.lastDisplayID; });
  if (d == displays.end()) return std::nullopt;
  // The offset is applied to the display's present frame, so the spot follows a display that was
  // rearranged. The result is then held against the visible frames of all displays.
  return keptOnScreen(frame(size, saved->second, d->frame), visibleFrames(displays));
}

std::optional<Rect> openingFrame(Size size, const FloatingPanelSpots& spots, const std::vector<FloatingPanelDisplay>& displays) {
  if (auto restored = restoredFrame(size, spots, displays)) return restored;
  if (!spots.lastTopLeft) return std::nullopt;
  return keptOnScreen(withTopLeft(*spots.lastTopLeft, size), visibleFrames(displays));
}

FloatingPanelSpots migrating(Point topLeft, Size size, const std::vector<FloatingPanelDisplay>& displays) {
  const bool onADisplay = std::any_of(displays.begin(), displays.end(), [&](const auto& d) { return contains(d.frame, topLeft); });
  if (onADisplay) return recording(withTopLeft(topLeft, size), FloatingPanelSpots::empty(), displays);
  // A corner outside the displays is kept as a global point with no display id, so openingFrame
  // skips the restored spot and uses the corner.
  FloatingPanelSpots spots;
  spots.lastTopLeft = topLeft;
  return spots;
}

}  // namespace vorbel::FloatingPanelPlacement
