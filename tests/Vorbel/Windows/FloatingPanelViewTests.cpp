// The floating panel's content: its grabber, rows and the hairlines between them, or a line
// saying how to fill a layout that shows nothing.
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

// A blank layout that also hides the names would leave the panel with nothing but its grabber:
// one quiet line in a row's height says how to fill it, in place of the blank rows.
TEST(FloatingPanelViewTest, ALayoutThatShowsNothingSaysHowToFillIt) {
  const std::string hint(FloatingPanelView::emptyLayoutHint);
  const FloatingPanelLayout general = definition(FloatingPanelBuiltIn::general);
  const auto blank = [&](bool showsName, FloatingPanelShape shape = FloatingPanelShape::row) {
    FloatingPanelLayout layout = general;
    layout.items.clear();
    layout.showsName = showsName;
    layout.shape = shape;
    layout.size = FloatingPanelSize(150);
    return layout;
  };
  FloatingPanelLayout namesHidden = general;
  namesHidden.showsName = false;
  const struct {
    const char* name;
    std::vector<MachineCardModel> rows;
    FloatingPanelLayout layout;
    bool hints;
  } cases[] = {
      {"blank, names hidden", twoRows(), blank(false), true},
      {"blank column, names hidden", twoRows(), blank(false, FloatingPanelShape::column), true},
      {"blank, names shown", twoRows(), blank(true), false},
      {"cells, names hidden", twoRows(), namesHidden, false},
      {"no machines", {}, blank(false), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ViewGraph graph;
    graph.update(View(FloatingPanelView{c.rows, c.layout, {}, {}, [](const MachineID&) {}}));
    const Size size = graph.idealSize();
    graph.layout(size);
    const AccessibilityNode tree = graph.accessibilityTree();
    EXPECT_EQ(tree.find(hint) != nullptr, c.hints);
    EXPECT_EQ(graph.frameOf("row this-mac").has_value(), !c.hints && !c.rows.empty());
  }
  // In a line of the row's height, as a row that shows only its names is.
  const auto heightWith = [](const FloatingPanelLayout& layout) {
    ViewGraph graph;
    graph.update(View(FloatingPanelView{panelRows({}), layout, {}, {}, [](const MachineID&) {}}));
    return graph.idealSize().height;
  };
  EXPECT_EQ(heightWith(blank(false)), heightWith(blank(true)));
}

}  // namespace
}  // namespace vorbel
