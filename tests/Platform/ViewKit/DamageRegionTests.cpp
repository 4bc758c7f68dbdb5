// The areas a window repaints: overlapping ones merge, so do those whose union adds little, far
// ones stay apart, and there are never more than a handful, the closest joined first.
#include "Platform/ViewKit/DamageRegion.h"

#include <gtest/gtest.h>

#include <algorithm>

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

// Two areas, with room to join those whose union adds at most 100 square points.
TEST(DamageRegion, AreasJoinOnlyWhereTheirUnionAddsLittle) {
  struct Case {
    const char* what;
    Rect first, second;
    std::size_t areas;
  };
  const Case cases[] = {
      {"side by side, a point apart, same rows", {{0, 0}, {10, 10}}, {{11, 0}, {10, 10}}, 1},
      {"side by side, rows a little apart", {{0, 0}, {10, 10}}, {{12, 2}, {10, 10}}, 1},
      {"a still cell's width apart", {{0, 0}, {10, 10}}, {{30, 0}, {10, 10}}, 2},
      {"thin strips at the two ends of a row", {{0, 0}, {10, 2}}, {{200, 0}, {10, 2}}, 2},
      {"one above the other, far apart", {{0, 0}, {10, 10}}, {{0, 40}, {10, 10}}, 2},
      {"touching corners of tall ones", {{0, 0}, {10, 40}}, {{10, 40}, {10, 40}}, 2},
  };
  for (const Case& c : cases) {
    DamageRegion d(100);
    d.add(c.first);
    d.add(c.second);
    EXPECT_EQ(d.rects().size(), c.areas) << c.what;
    EXPECT_TRUE(covers(d, c.first) && covers(d, c.second)) << c.what;
    EXPECT_EQ(d.bounds(), c.first.unionWith(c.second)) << c.what;
  }
}

// Past the handful, the two areas closest to each other are joined, not the newest with
// whichever grows least: a far newcomer stays its own small area.
TEST(DamageRegion, PastTheHandfulTheClosestPairJoins) {
  DamageRegion d;
  const Rect nearA{{0, 0}, {10, 10}}, nearB{{11, 0}, {10, 10}};
  d.add(nearA);
  d.add(nearB);
  for (std::size_t i = 2; i < DamageRegion::kMaxRects; ++i) d.add({{double(i) * 100, 500}, {10, 10}});
  ASSERT_EQ(d.rects().size(), DamageRegion::kMaxRects);
  const Rect newcomer{{5000, 5000}, {10, 10}};
  d.add(newcomer);
  EXPECT_EQ(d.rects().size(), DamageRegion::kMaxRects);
  EXPECT_NE(std::find(d.rects().begin(), d.rects().end(), newcomer), d.rects().end());
  EXPECT_NE(std::find(d.rects().begin(), d.rects().end(), nearA.unionWith(nearB)), d.rects().end());
}

}  // namespace
}  // namespace vorbel
