// Elements built alone come out as QPainterPath builds them, whatever its rules drop, replace or
// add along the way.
#include "Platform/ViewKit/Layers/PathElements.h"

#include <QPainterPath>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vorbel {
namespace {

// Runs each list of drawing steps on a QPainterPath and on a PathElements, then compares the two
// element by element. No expected values are written out: whatever Qt holds after the steps is the
// reference. Each case runs twice, on new objects and on ones that were filled and cleared first.
struct Case {
  std::string name;
  std::function<void(QPainterPath&)> onPath;
  std::function<void(PathElements&)> onElements;
};

// The same steps on both kinds.
template <class F>
Case both(std::string name, F steps) {
  // Each lambda keeps its own copy of `steps`, whose `auto&` parameter is instantiated once per
  // class, so a case can use only calls that compile on both.
  return {std::move(name), [steps](QPainterPath& p) { steps(p); }, [steps](PathElements& p) { steps(p); }};
}

TEST(PathElements, AreTheElementsQPainterPathHoldsAfterTheSameSteps) {
  // Far above the spacing of doubles near 1 (about 2.2e-16), so 1 + hair is still a different
  // number from 1.
  constexpr double hair = 1e-13;
  const Case cases[] = {
      both("a line to where the path stands, or a hair from it", [](auto& p) {
        p.moveTo({1, 2});
        p.lineTo({1, 2});
        p.lineTo({1 + hair, 2});
        // Beside zero a tolerance relative to the values shrinks away, so this is a different test
        // from the hair beside 1.
        p.lineTo({0, hair});
        p.lineTo({0, 0});
        p.lineTo({4, 2});
      }),
      both("a curve of one point, and one that ends where it starts", [](auto& p) {
        p.moveTo({3, 3});
        p.cubicTo({3, 3}, {3, 3}, {3, 3});
        p.cubicTo({4, 3}, {4, 4}, {3, 3});
      }),
      both("moves in a row", [](auto& p) {
        p.moveTo({1, 1});
        p.moveTo({2, 5});
        p.lineTo({6, 5});
      }),
      both("a subpath closed a hair from its start, and one closed far from it", [](auto& p) {
        p.moveTo({2, 3});
        p.lineTo({9, 3});
        p.lineTo({2, 3 + hair});
        p.closeSubpath();
        p.moveTo({20, 20});
        p.lineTo({25, 20});
        p.lineTo({25, 24});
        p.closeSubpath();
      }),
      both("lines and curves after a close go on from where it ended", [](auto& p) {
        p.moveTo({1, 1});
        p.lineTo({5, 1});
        p.closeSubpath();
        p.lineTo({5, 6});
        p.closeSubpath();
        p.cubicTo({7, 1}, {7, 6}, {9, 9});
      }),
      both("a start moved after it was laid, then closed on", [](auto& p) {
        p.moveTo({0, 4});
        // The only element so far is the start, at index 0, which goes from (0, 4) to (0, 2). A
        // start remembered from moveTo would now be out of date.
        p.setElementPositionAt(p.elementCount() - 1, 0, 2);
        p.lineTo({0, 2});
        p.lineTo({6, 2});
        p.lineTo({6, 8});
        p.closeSubpath();
      }),
      both("closing an empty path", [](auto& p) { p.closeSubpath(); }),
  };
  for (const Case& c : cases) {
    for (const bool cleared : {false, true}) {
      QPainterPath path;
      PathElements elements;
      if (cleared) {  // as a path kept for its room is used again
        const auto triangle = [](auto& p) {
          p.moveTo({0, 0});
          p.lineTo({3, 0});
          p.lineTo({3, 3});
          p.closeSubpath();
          p.clear();
        };
        triangle(path);
        triangle(elements);
      }
      c.onPath(path);
      c.onElements(elements);
      const std::string name = c.name + (cleared ? ", cleared" : "");
      // Stops here on a mismatch, as the loop below indexes both by the path's count.
      ASSERT_EQ(elements.elementCount(), path.elementCount()) << name;
      for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element a = path.elementAt(i), b = elements.elementAt(i);
        // Coordinates are compared as plain doubles, because QPointF's own == is fuzzy and would
        // let a hair's difference pass.
        EXPECT_TRUE(a.type == b.type && a.x == b.x && a.y == b.y) << name << ", element " << i;
      }
    }
  }
}

}  // namespace
}  // namespace vorbel
