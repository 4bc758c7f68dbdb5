/*
 * Checks the token sheet by what comes out of it: the labels in its accessibility tree, the pixels
 * of its rendered picture and its ideal width. The readings come from a seeded mock generator, so
 * the expected texts can be written out as literals. The temperature unit is state of the whole
 * process, so the test that changes it sets it back at its end.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "MockSource/MockGenerator.h"
#include "MockSource/MockHistory.h"
#include "Platform/ViewKit/Rendering.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "Vorbel/Screenshots/ScreenshotExport.h"
#include "Vorbel/Screenshots/TokenSheet.h"

namespace vorbel {
namespace {

MetricsSnapshot mockSnapshot() {
  // The same seed and the same moment each time: two calls give equal snapshots, which the literal
  // readings below rely on.
  MockGenerator generator(MachineID::thisMac(), false, MockHistory::standardSeed);
  return generator.next(WallTime{});
}

// What a screen reader finds after the "Values" title.
std::vector<std::string> values(const TokenSheet& sheet) {
  const AccessibilityNode tree = accessibilityTree(sheet, RenderOptions{.environment = screenshotEnvironment()});
  const std::vector<const AccessibilityNode*> leaves = tree.leaves();
  // Without the title the list stays empty, so the comparison fails instead of walking past the
  // end.
  auto title = std::find_if(leaves.begin(), leaves.end(), [](auto* n) { return n->label == "Values"; });
  std::vector<std::string> labels;
  if (title != leaves.end()) {
    for (auto it = title + 1; it != leaves.end(); ++it) labels.push_back((*it)->label);
  }
  return labels;
}

TEST(TokenSheetTest, TheValuesFollowTheSnapshotAndTheProcessUnit) {
  MetricsSnapshot cold = mockSnapshot();
  cold.temperatures.reset();
  cold.fans.reset();
  cold.cpu.reset();
  cold.memory.reset();
  cold.thermalPressure.reset();
  struct Case {
    const char* name;
    MetricsSnapshot snapshot;
    TemperatureUnit unit;
    std::vector<std::string> values;
  };
  // The two units agree after rounding: 101 °C is 213.8 °F, shown as 214. That second figure stays
  // even when the snapshot has no temperatures, so it does not come from them.
  const Case cases[] = {
      {"mock", mockSnapshot(), TemperatureUnit::fahrenheit,
       {"124 °F", "214 °F", "2,104 rpm", "18 %", "No reading", "status: Calm"}},
      // The levels compare degrees Fahrenheit, so the words do not change with the unit.
      {"celsius", mockSnapshot(), TemperatureUnit::celsius,
       {"51 °C", "101 °C", "2,104 rpm", "18 %", "No reading", "status: Calm"}},
      {"nothing to judge", cold, TemperatureUnit::fahrenheit,
       {"No reading", "214 °F", "No reading", "No reading", "No reading", "status: none"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the sheet is built and read, since its texts follow the process's unit.
    setCurrentTemperatureUnit(c.unit);
    EXPECT_EQ(values(TokenSheet{c.snapshot}), c.values);
  }
  // A failed EXPECT does not leave the test, so this is reached even then.
  setCurrentTemperatureUnit(TemperatureUnit::fahrenheit);
}

// The row's missing temperature is the one drawn in the hot colour: a reddish dash, not the grey
// every live missing figure takes.
TEST(TokenSheetTest, TheMissingTemperatureIsDrawnInTheHotColour) {
  const TokenSheet sheet{mockSnapshot()};
  // At scale 1 a point is a pixel, so frames from the tree can index the picture directly.
  const RenderOptions options{.scale = 1, .environment = screenshotEnvironment()};
  const auto tree = accessibilityTree(sheet, options);  // the leaves point into it
  const std::vector<const AccessibilityNode*> leaves = tree.leaves();
  auto title = std::find_if(leaves.begin(), leaves.end(), [](auto* n) { return n->label == "Values"; });
  // Makes title + 5 a valid leaf, and also stops here when the title was not found, as the
  // distance is then 0.
  ASSERT_GE(leaves.end() - title, 6);
  const Rect dash = (*(title + 5))->frame;
  ASSERT_EQ((*(title + 5))->label, "No reading");
  const QImage picture = renderImage(sheet, options);
  int reddish = 0;
  for (int y = int(dash.minY()); y < int(dash.maxY()); ++y) {
    for (int x = int(dash.minX()); x < int(dash.maxX()); ++x) {
      const QColor pixel = picture.pixelColor(x, y);
      // Grey has equal channels and never passes the margin of 80; the alpha limit leaves out
      // faint edge pixels.
      if (pixel.alpha() > 200 && pixel.red() > pixel.green() + 80) ++reddish;
    }
  }
  EXPECT_GT(reddish, 10);
}

TEST(TokenSheetTest, TheSheetIsAlwaysTheSameWidth) {
  // A snapshot without readings has other texts to lay out, yet must not change the width.
  for (const MetricsSnapshot& snapshot : {mockSnapshot(), MetricsSnapshot{}}) {
    ViewGraph graph(screenshotEnvironment());
    graph.update(TokenSheet{snapshot});
    EXPECT_EQ(graph.idealSize().width, TokenSheet::width);
  }
}

}  // namespace
}  // namespace vorbel
