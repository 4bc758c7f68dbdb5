#include "Vorbel/Dropdown/DropdownPlacement.h"

#include <algorithm>

namespace vorbel {

using namespace DropdownMetrics;

DropdownEdge dropdownEdge(const Rect& anchor, const Rect& visibleFrame) {
  if (anchor.minY() >= visibleFrame.maxY()) return {visibleFrame.maxY(), false};
  if (anchor.maxY() <= visibleFrame.minY()) return {visibleFrame.minY(), true};
  if (anchor.midY() >= visibleFrame.midY()) return {anchor.minY(), false};
  return {anchor.maxY(), true};
}

double availableHeight(const DropdownEdge& edge, const Rect& visibleFrame) {
  const double room = edge.opensUp ? visibleFrame.maxY() - margin - (edge.y + gap)
                                   : edge.y - gap - visibleFrame.minY() - margin;
  return std::max(room, 0.0);
}

Rect dropdownFrame(const Rect& anchor, const Rect& visibleFrame, double fittingHeight) {
  const DropdownEdge edge = dropdownEdge(anchor, visibleFrame);
  const double height = std::min(fittingHeight, availableHeight(edge, visibleFrame));
  double x = std::max(anchor.maxX() - width, visibleFrame.minX() + margin);
  x = std::min(x, visibleFrame.maxX() - margin - width);
  // A frame too narrow for the panel and both margins centres it: the margins shrink evenly,
  // and past them the panel's own padding takes the overhang, so no reading is cut off.
  if (visibleFrame.width() < width + 2 * margin) x = visibleFrame.midX() - width / 2;
  const double y = edge.opensUp ? edge.y + gap : edge.y - gap - height;
  return {{x, y}, {width, height}};
}

}  // namespace vorbel
