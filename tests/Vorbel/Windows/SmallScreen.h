#pragma once
// A titled window on a screen too small for it: it keeps within the screen's available area,
// and the wheel, sideways and down, brings the far edges of its content into view.
#include <gtest/gtest.h>

#include <QWidget>

#include <string>

#include "Platform/Desktop/Hosting/HostingView.h"
#include "Platform/Desktop/Windows/DesktopWindow.h"
#include "Platform/Desktop/Windows/Screens.h"
#include "tests/Platform/Desktop/QtTestSupport.h"

namespace vorbel::testing {

// 1024 x 600 pixels at a scale factor of 2.
inline constexpr Rect kSmallScreen{{0, 0}, {512, 300}};

// A tall primary screen and, to its right, a short one holding the pointer, where a new window
// opens: what the window takes from a screen it must take from the short one.
struct PointerOnAShortScreen {
  static constexpr Rect shortArea{{1920, 480}, {1024, 570}};
  FakeScreens screens;
  PointerOnAShortScreen() {
    screens.list = {{"tall", "tall", {{0, 0}, {1920, 1080}}, {{0, 0}, {1920, 1050}}},
                    {"short", "short", {{1920, 480}, {1024, 600}}, shortArea}};
    screens.primaryBottom = 1080;
    screens.pointerAt = Point{2400, 700};
  }
};

inline ::testing::AssertionResult reachesAllItsContentOn(DesktopWindow& window, Rect area = kSmallScreen) {
  window.setAvailableArea(area);
  auto* hosting = window.widget()->findChild<HostingView*>();
  if (!hosting) return ::testing::AssertionFailure() << "no hosted content";
  drainEvents();
  hosting->flush();
  const Size shown{double(hosting->width()), double(hosting->height())};
  if (shown.width > area.size.width || shown.height > area.size.height)
    return ::testing::AssertionFailure() << "content " << shown.width << " x " << shown.height << " does not fit";
  // The elements reaching farthest right and farthest down, whole or cut off.
  const AccessibilityNode tree = hosting->graph().accessibilityTree();
  const AccessibilityNode *rightmost = nullptr, *lowest = nullptr;
  for (const AccessibilityNode* e : tree.leaves()) {
    if (e->label.empty()) continue;
    if (!rightmost || e->frame.maxX() > rightmost->frame.maxX()) rightmost = e;
    if (!lowest || e->frame.maxY() > lowest->frame.maxY()) lowest = e;
  }
  if (!rightmost) return ::testing::AssertionFailure() << "nothing labelled";
  if (rightmost->frame.maxX() <= shown.width && lowest->frame.maxY() <= shown.height)
    return ::testing::AssertionFailure() << "the content fits " << shown.width << " x " << shown.height << " already";
  const std::string right = rightmost->label, low = lowest->label;
  // To the far end both ways, over the middle of the window.
  const Point middle{shown.width / 2, shown.height / 2};
  for (Point delta : {Point{1e6, 0}, Point{0, 1e6}})
    hosting->graph().handlePointer({.kind = PointerEvent::Kind::scroll, .location = middle, .scrollDelta = delta});
  hosting->flush();
  const AccessibilityNode scrolled = hosting->graph().accessibilityTree();
  const AccessibilityNode* r = scrolled.find(right);
  const AccessibilityNode* l = scrolled.find(low);
  if (!r || !l) return ::testing::AssertionFailure() << "\"" << right << "\" or \"" << low << "\" went missing";
  const double slack = 0.5;
  if (r->frame.maxX() > shown.width + slack)
    return ::testing::AssertionFailure() << "\"" << right << "\" stays cut off on the right at x " << r->frame.maxX()
                                         << " of " << shown.width;
  if (l->frame.maxY() > shown.height + slack)
    return ::testing::AssertionFailure() << "\"" << low << "\" stays cut off at the bottom at y " << l->frame.maxY()
                                         << " of " << shown.height;
  return ::testing::AssertionSuccess();
}

}  // namespace vorbel::testing
