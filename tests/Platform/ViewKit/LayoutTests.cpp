#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/ViewGraph.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

TEST(Layout, Smoke) {
  ViewGraph g;
  g.update(HStack(0, {Rectangle().frame({.width = 10}).accessibilityIdentifier("a"), Spacer()}));
  g.layout({100, 20});
  EXPECT_EQ(g.frameOf("a"), (Rect{{0, 0}, {10, 20}}));
}

}  // namespace
}  // namespace vorbel
