// The Widgets page's catalogue: a bundled picture per widget size, in the user's temperature
// unit, a dash of the same height where one is missing.
#include "MonitorUI/Settings/SettingsPages.h"
#include "MonitorUI/Theme/ResourceFolder.h"
#include "Platform/ViewKit/BitmapImage.h"
#include "Platform/ViewKit/ResourceDirectory.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "tests/Support/FixtureTree.h"
#include "ZidedezUzar/Snapshot/TemperatureUnit.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

constexpr double kWideEnough = 700;  // the Machines row at full size

// The height is asked for at the fixed width with the height left open, then used for the layout.
// The layout has to come before the tree is read, because the tests compare the frames it sets.
AccessibilityNode laidOut(const View& view) {
  ViewGraph graph;
  graph.update(view);
  graph.layout({kWideEnough, graph.sizeThatFits({kWideEnough, std::nullopt}).height});
  return graph.accessibilityTree();
}

// Points the view kit at an empty resource folder for the life of the value.
struct WithoutPictures {
  // Declared first so that the folder exists before the constructor body points the view kit at
  // it, and is still there when the destructor body puts the saved directory back.
  testing::FixtureTree empty;
  // The comma runs resourceFolder() first and drops its result, so the directory saved is the one
  // in force after that call.
  std::string saved = (resourceFolder(), resourceDirectory());
  WithoutPictures() { setResourceDirectory(empty.root().string()); }
  ~WithoutPictures() { setResourceDirectory(saved); }
};

TEST(WidgetsPage, EveryPictureItNamesIsBundled) {
  // Called for its effect alone, before the first picture is looked up.
  resourceFolder();
  for (const auto& style : WidgetsPage::styles())
    for (const auto& picture : style.pictures) EXPECT_TRUE(bitmapImageExists(picture.file)) << picture.file;
}

TEST(WidgetsPage, MachinesShowsItsThreeSizesSideBySideOnOneBaseLine) {
  const AccessibilityNode tree = laidOut(View(WidgetsPage{}));
  const AccessibilityNode* small = tree.find("Machines, small");
  const AccessibilityNode* medium = tree.find("Machines, medium");
  const AccessibilityNode* large = tree.find("Machines, large");
  // Stops the test here if a picture is not found, since the lines below dereference all three
  // pointers.
  ASSERT_TRUE(small && medium && large);
  EXPECT_NEAR(small->frame.height(), 120, 0.5);
  EXPECT_NEAR(medium->frame.height(), 120, 0.5);
  EXPECT_NEAR(large->frame.height(), 134, 0.5);
  // Widths follow each widget's own shape.
  EXPECT_NEAR(small->frame.width(), 120, 0.5);
  // The height is fixed and the width follows the widget's proportions: 120 * 364 / 170 is about
  // 256.9, and 134 * 364 / 382 about 127.7. With the small one and two gaps of 10, the row takes
  // about 525 of the 700 available.
  EXPECT_NEAR(medium->frame.width(), 120 * 364.0 / 170, 0.5);
  EXPECT_NEAR(large->frame.width(), 134 * 364.0 / 382, 0.5);
  EXPECT_NEAR(medium->frame.minX() - small->frame.maxX(), 10, 0.5);
  EXPECT_NEAR(large->frame.minX() - medium->frame.maxX(), 10, 0.5);
  // The large picture is 14 taller than the others, so only the maxY edges can line up; the tops
  // differ.
  EXPECT_NEAR(small->frame.maxY(), large->frame.maxY(), 0.5);
  EXPECT_NEAR(medium->frame.maxY(), large->frame.maxY(), 0.5);
  EXPECT_TRUE(tree.find("Heat, medium"));
}

// A user who reads Celsius sees the widgets that show temperatures drawn in Celsius; the others
// have one picture for both units.
TEST(WidgetsPage, ThePicturesFollowTheTemperatureUnit) {
  // Rows that name the same file twice are the widgets with a single picture for both units.
  const struct {
    const char* picture;
    const char* fahrenheit;
    const char* celsius;
  } cases[] = {
      {"Machines, small", "widget-small", "widget-small-celsius"},
      {"Machines, medium", "widget-medium", "widget-medium-celsius"},
      {"Machines, large", "widget-large", "widget-large-celsius"},
      {"Rings, small", "widget-rings", "widget-rings-celsius"},
      {"Pick a stat, small", "widget-stat", "widget-stat-celsius"},
      {"Heat, small", "widget-heat-small", "widget-heat-small-celsius"},
      {"Heat, medium", "widget-heat-medium", "widget-heat-medium-celsius"},
      {"Cores, medium", "widget-cores", "widget-cores"},
      {"Chip power, small", "widget-power", "widget-power"},
      {"Memory, small", "widget-memory-small", "widget-memory-small"},
      {"Memory, medium", "widget-memory-medium", "widget-memory-medium"},
  };
  for (const TemperatureUnit unit : {TemperatureUnit::fahrenheit, TemperatureUnit::celsius}) {
    // The scope must be open before the page is built and laid out, because the choice of file is
    // made from the unit in force then. It closes at the end of each pass.
    TemperatureUnitScope scope(unit);
    const AccessibilityNode tree = laidOut(View(WidgetsPage{}));
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.picture) + " in " + std::string(symbol(unit)));
      const AccessibilityNode* shown = tree.find(c.picture);
      ASSERT_TRUE(shown);
      const std::string file = unit == TemperatureUnit::celsius ? c.celsius : c.fahrenheit;
      // The picture's identifier carries its file name, which shows which variant was chosen
      // although the label is the same in both units.
      EXPECT_EQ(shown->identifier, file);
      EXPECT_TRUE(bitmapImageExists(file));
    }
  }
}

TEST(WidgetsPage, AMissingPictureLeavesADashOfItsHeight) {
  for (const auto& [file, size, height] : {std::tuple{"widget-small", "Small", 120.0}, {"widget-large", "Large", 134.0}}) {
    SCOPED_TRACE(file);
    const WidgetsPage::Style style{"Machines", "", {{file, size}}};
    // Each call builds a fresh graph, so nothing measured with the picture present can carry over
    // to the measurement without it.
    const auto heightOf = [&] {
      ViewGraph graph;
      graph.update(WidgetsPage::widgetPicture(style, style.pictures[0]));
      return graph.idealSize().height;
    };
    EXPECT_EQ(heightOf(), height);
    // Lives to the end of the loop pass, so the next file is again measured first with its picture
    // and the page below starts with the bundled folder restored.
    WithoutPictures without;
    EXPECT_EQ(heightOf(), height);
  }
  ViewGraph bundled;
  bundled.update(View(WidgetsPage{}));
  // Taken before the folder is swapped out; it is the height the page of dashes has to match
  // exactly.
  const double pageHeight = bundled.sizeThatFits({kWideEnough, std::nullopt}).height;
  WithoutPictures without;
  const AccessibilityNode tree = laidOut(View(WidgetsPage{}));
  // The picture's label goes away with the picture, and an en dash stands in its place.
  EXPECT_FALSE(tree.find("Machines, small"));
  EXPECT_TRUE(tree.find("\u2013"));
  ViewGraph dashes;
  dashes.update(View(WidgetsPage{}));
  EXPECT_EQ(dashes.sizeThatFits({kWideEnough, std::nullopt}).height, pageHeight);
}

}  // namespace
}  // namespace vorbel
