// The areas a window repaints: overlapping ones merge, far ones stay apart, and there are never
// more than a handful.
#include "Platform/ViewKit/DamageRegion.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

bool covers(const DamageRegion& d, const Rect& r) {
  for (const Rect& a : d.rects())
    if (a.minX() <= r.minX() && a.minY() <= r.minY() && a.maxX() >= r.maxX() && a.maxY() >= r.maxY()) return true;
  return false;
}

TEST(DamageRegion, OverlapsMergeAndFarAreasStayApart) {
  DamageRegion d;
  d.add({{0, 0}, {10, 10}});
  d.add({{100, 100}, {10, 10}});
  d.add({{0, 0}, {0, 10}});  // empty: nothing
  EXPECT_EQ(d.rects().size(), 2u);
  // One that overlaps both takes both in.
  d.add({{5, 5}, {100, 100}});
  EXPECT_EQ(d.rects(), std::vector<Rect>{(Rect{{0, 0}, {110, 110}})});
  EXPECT_EQ(d.bounds(), (Rect{{0, 0}, {110, 110}}));
  EXPECT_FALSE(DamageRegion().bounds());
}

TEST(DamageRegion, ManySmallAreasAreMergedIntoAFewThatCoverThemAll) {
  DamageRegion d;
  std::vector<Rect> added;
  for (int i = 0; i < 20; ++i) {
    added.push_back({{double(i % 5) * 50, double(i / 5) * 50}, {10, 10}});
    d.add(added.back());
  }
  EXPECT_LE(d.rects().size(), DamageRegion::kMaxRects);
  for (const Rect& r : added) EXPECT_TRUE(covers(d, r)) << r.minX() << "," << r.minY();
  for (size_t i = 0; i < d.rects().size(); ++i)
    for (size_t j = i + 1; j < d.rects().size(); ++j) EXPECT_FALSE(d.rects()[i].intersects(d.rects()[j]));
}

}  // namespace
}  // namespace vorbel
