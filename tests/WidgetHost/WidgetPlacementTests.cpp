// Where widgets go: new ones in columns down from the top right corner of a screen of any size,
// cascaded where no column has room, stored places kept on the screens there are now.
#include <gtest/gtest.h>

#include <QRegion>

#include "WidgetHost/WidgetPlacement.h"

namespace vorbel {
namespace {

// Screen pixels at scale 1. A medium widget is as wide as two small ones with a gap between them:
// 170 + 24 + 170 = 364.
const QSize small(170, 170);
const QSize medium(364, 170);
const QSize large(364, 382);

// The expected points follow from a margin and gap of 24. On the netbook x = 1024 - 24 - 170 =
// 830. Below a large widget y = 24 + 382 + 24 = 430, where a small one would end at 600, past 576,
// so it starts a column at 636 - 24 - 170 = 442. On the screen that is too small the right edge
// keeps its margin and the left runs out: 300 - 24 - 364 = -88.
TEST(WidgetPlacement, NewWidgetsFillColumnsFromTheRightWithoutLeavingTheScreen) {
  const QRect netbook(0, 0, 1024, 600);
  struct Case {
    const char* name;
    QRect area;
    std::vector<QRect> taken;
    QSize size;
    QPoint expected;
  };
  const std::vector<Case> cases{
      {"an empty screen", netbook, {}, small, {830, 24}},
      {"below the one before", QRect(0, 0, 1920, 1080), {QRect(1532, 24, 364, 382)}, small, {1726, 430}},
      {"a new column where it would not fit below", netbook, {QRect(636, 24, 364, 382)}, small, {442, 24}},
      {"a second screen below a panel", QRect(1920, 32, 1280, 768), {}, small, {3006, 56}},
      {"a screen too full for it, a step below the one in the way", QRect(0, 0, 400, 300), {QRect(206, 24, 170, 170)}, small, {206, 72}},
      {"a screen smaller than the widget", QRect(0, 0, 300, 200), {QRect(106, 24, 170, 170)}, large, {-88, 24}},
  };
  for (const Case& c : cases) EXPECT_EQ(nextFreePosition(c.area, c.size, c.taken), c.expected) << c.name;

  // One after another on a small screen, as the host places them.
  const std::vector<std::pair<QSize, QPoint>> placed{
      {large, {636, 24}}, {small, {442, 24}}, {medium, {248, 218}}, {small, {54, 24}}, {small, {54, 218}}};
  std::vector<QRect> taken;
  // Order matters, since each result joins the taken list for the next call. The medium widget
  // lines up with the right edge of the small one above it, 612 - 364 = 248, and the next column
  // starts left of that wider one: 248 - 24 - 170 = 54.
  for (const auto& [size, expected] : placed) {
    const QPoint position = nextFreePosition(netbook, size, taken);
    EXPECT_EQ(position, expected) << "widget " << taken.size() + 1;
    taken.emplace_back(position, size);
  }
}

TEST(WidgetPlacement, WidgetsThatDoNotFitCascadeSoEachCanBeGrabbed) {
  const QRect netbook(0, 0, 1024, 600);
  // The first three fill the columns there is room for; the others are cascaded.
  constexpr std::size_t inColumns = 3;
  std::vector<QRect> taken;
  for (int i = 0; i < 40; ++i) taken.emplace_back(nextFreePosition(netbook, i % 3 ? medium : large, taken), i % 3 ? medium : large);
  // Being on the screen is not enough: forty widgets overlap, so each must also keep some part
  // that no later one covers.
  for (std::size_t i = 0; i < taken.size(); ++i) {
    EXPECT_TRUE(netbook.contains(taken[i])) << "widget " << i + 1;
    // Later widgets show above earlier ones.
    QRegion hidden;
    for (std::size_t later = i + 1; later < taken.size(); ++later) hidden += taken[later];
    EXPECT_FALSE((QRegion(taken[i]) - hidden).isEmpty()) << "widget " << i + 1 << " is out of sight";
    if (i < inColumns) continue;
    // The top right square of the widget, one step wide, must stay wholly uncovered.
    // QRect::right() is left + width - 1, hence the + 1.
    const QRect corner(taken[i].right() + 1 - cascadeStep, taken[i].top(), cascadeStep, cascadeStep);
    EXPECT_TRUE(hidden.intersected(corner).isEmpty()) << "widget " << i + 1 << " at " << taken[i].x() << "," << taken[i].y();
  }
}

// A place is kept while enough of the widget shows, otherwise it moves the shortest way in,
// without the margin new widgets get. At (939, 491) half of 170 shows each way, 85 by 85, and it
// stays; at (900, 500) only 76 rows show, so it goes to 1024 - 170 = 854 and 576 - 170 = 406.
TEST(WidgetPlacement, StoredPlacesOffEveryScreenComeBackToTheNearest) {
  const std::vector<QRect> netbook{QRect(0, 0, 1024, 576)};
  const std::vector<QRect> twoScreens{QRect(0, 0, 1920, 1050), QRect(1920, 0, 1280, 1024)};
  struct Case {
    const char* name;
    std::vector<QRect> areas;
    QPoint stored;
    QSize size;
    QPoint expected;
  };
  const std::vector<Case> cases{
      {"on the screen", netbook, {100, 120}, small, {100, 120}},
      {"half on the screen", netbook, {939, 491}, small, {939, 491}},
      {"mostly below the screen", netbook, {900, 500}, small, {854, 406}},
      {"dragged almost off the screen", netbook, {929, 486}, medium, {660, 406}},
      {"across two screens", twoScreens, {1800, 100}, small, {1800, 100}},
      {"on the second screen", twoScreens, {3000, 900}, small, {3000, 900}},
      {"from a larger screen", netbook, {3500, 1900}, large, {660, 194}},
      {"left of the screen", netbook, {-500, 100}, small, {0, 100}},
      {"below the right of two screens", twoScreens, {3500, 1900}, small, {3030, 854}},
      {"no screens known", {}, {3500, 1900}, small, {3500, 1900}},
      {"edited far past any screen", netbook, {2147483000, -2147483000}, small, {854, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(fittedToScreens(c.stored, c.size, c.areas), c.expected) << c.name;
}

}  // namespace
}  // namespace vorbel
