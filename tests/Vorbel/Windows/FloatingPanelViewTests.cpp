// The floating panel's content: its grabber, rows and the hairlines between them.
#include <gtest/gtest.h>

#include "MonitorUI/FloatingPanel/FloatingPanelView.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "Vorbel/Screenshots/FloatingPanelSheets.h"

namespace vorbel {
namespace {

using namespace FloatingPanelScreenshots;

// The demo machine and a second, not yet set up.
std::vector<MachineCardModel> twoRows() {
  std::vector<MachineCardModel> rows = panelRows({});
  MachineCardModel other = rows.front();
  other.id = MachineID{"studio"};
  other.presence = MachineCardModel::Presence::notSetUp;
  rows.push_back(other);
  return rows;
}

TEST(FloatingPanelViewTest, AGrabberThenRowsWithAHairlineBetweenFillTheWidth) {
  FloatingPanelView view{twoRows(), definition(FloatingPanelBuiltIn::general), {}, {}, [](const MachineID&) {}};
  ViewGraph graph;
  graph.update(View(view));
  const Size size = graph.idealSize();
  graph.layout(size);
  const Rect grabber = *graph.frameOf("grabber");
  const Rect first = *graph.frameOf("row this-mac");
  const Rect divider = *graph.frameOf("divider 1");
  const Rect second = *graph.frameOf("row studio");
  EXPECT_NEAR(grabber.minX() + grabber.size.width / 2, size.width / 2, 0.5);
  EXPECT_LE(divider.size.height, 1);  // half a point, snapped to the pixel grid
  EXPECT_NEAR(divider.size.width, size.width - 32, 0.5);
  EXPECT_LT(grabber.minY(), first.minY());
  EXPECT_LT(first.minY(), divider.minY());
  EXPECT_LT(divider.minY(), second.minY());
}

}  // namespace
}  // namespace vorbel
