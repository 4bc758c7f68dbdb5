/*
 * Checks the dropdown and status pictures without drawing pixels: a scene's view is turned into
 * its accessibility outline and searched for text, or laid out and measured. Other tests look at
 * the models behind the pictures, where a scene or a forced row decides presence, sample time,
 * pill word and name. Pictures are picked by their index in entries(), so inserting or moving an
 * entry there means renumbering the cases here.
 */
#include <gtest/gtest.h>

#include "Platform/ViewKit/Rendering.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "Vorbel/Screenshots/DropdownScreenshots.h"
#include "Vorbel/Screenshots/ScreenshotExport.h"

namespace vorbel {
namespace {

using namespace DropdownScreenshots;

std::string outline(const View& view) {
  return accessibilityTree(view, RenderOptions{.environment = screenshotEnvironment()}).outline();
}

// The graph must be given the view before it is asked for its size. The environment is the
// export's own, so the width is in points as the picture lays out.
double idealWidth(const View& view) {
  ViewGraph graph(screenshotEnvironment());
  graph.update(view);
  return graph.idealSize().width;
}

TEST(DropdownScreenshotsTest, TheOfflineSceneEndsHalfAMinuteEarlyAndKeepsItsCardExpanded) {
  struct Case {
    DropdownScene scene;
    MachineCardModel::Presence presence;
    std::chrono::seconds lastSampleBefore;
  };
  // An offline machine keeps its last sample, here 30 seconds older than the reference date, while
  // the live one ends exactly on it.
  const Case cases[] = {
      {{}, MachineCardModel::Presence::live, std::chrono::seconds(0)},
      {{.offline = true, .expanded = true}, MachineCardModel::Presence::offline, std::chrono::seconds(30)},
  };
  for (const Case& c : cases) {
    const DropdownSheet sheet = dropdownSheet(c.scene);
    ASSERT_EQ(sheet.cards.size(), 1u);
    const MachineCardModel& card = sheet.cards.front();
    EXPECT_EQ(card.presence, c.presence);
    ASSERT_TRUE(card.entry.snapshot);
    EXPECT_EQ(card.entry.snapshot->timestamp, MockHistory::referenceDate() - c.lastSampleBefore);
    EXPECT_EQ(sheet.expanded.contains(MachineID::thisMac()), c.scene.expanded);
    EXPECT_TRUE(sheet.history);
  }
}

TEST(DropdownScreenshotsTest, EachDropdownPictureShowsItsScene) {
  struct Case {
    std::size_t entry;
    std::vector<std::string> shows;
    std::vector<std::string> lacks;
  };
  const Case cases[] = {
      {0, {"More {button}", "Graphs: last 5 min", "(Open the floating panel)"}, {"Less", "Ready"}},
      {1, {"Less {button}", "Neural Engine"}, {"More {button}"}},
      {2, {"Offline", "Last seen 3:20\u202FPM", "Less {button}"}, {"MacBook · M5 Pro"}},
      {3, {"Update 1.1.0 Ready"}, {"Graphs: last 5 min"}},
      {4, {"(Close the floating panel)"}, {"(Open the floating panel)"}},
  };
  for (const Case& c : cases) {
    const ScreenshotEntry& entry = entries().at(c.entry);
    SCOPED_TRACE(entry.filename);
    const std::string said = outline(entry.view);
    for (const std::string& text : c.shows) EXPECT_NE(said.find(text), std::string::npos) << text << "\n" << said;
    for (const std::string& text : c.lacks) EXPECT_EQ(said.find(text), std::string::npos) << text << "\n" << said;
  }
}

TEST(DropdownScreenshotsTest, EachStatusCauseRowForcesItsStateOnTheMachine) {
  // Paired with the rows by index, which is why the sizes are asserted equal before the loop. Two
  // different rows lead to the same word, Thermal pressure.
  const std::vector<std::string> words{"Calm",           "Memory tight",     "Memory critical",
                                       "Thermal pressure", "Thermal pressure", "Hot"};
  const std::vector<StatusCausesSheet::Row>& rows = StatusCausesSheet::rows();
  ASSERT_EQ(rows.size(), words.size());
  for (bool longName : {false, true}) {
    const StatusCausesSheet sheet{MockHistory(MockHistory::standardSeed), longName};
    for (std::size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(rows[i].caption);
      const MachineCardModel card = sheet.card(rows[i]);
      ASSERT_TRUE(card.pill);
      EXPECT_EQ(card.pill->word(), words[i]);
      EXPECT_EQ(card.name, longName ? StatusCausesSheet::longMachineName : MachineInfo::demo().name);
    }
  }
}

TEST(DropdownScreenshotsTest, CardsKeepTheirWidthsAndOnlyTheNameFitCardsExpand) {
  struct Case {
    std::size_t entry;
    double width;  // the margins and the cards' frames
    std::size_t moreButtons;
  };
  // The sums run from left margin to right margin: 32 + 408 + 32 is 472 for one card, 32 + 376 +
  // 24 + 364 + 32 is 828 for two columns. Each fitted name is expected to give two More buttons,
  // one per column.
  const Case cases[] = {
      {0, 32 + 408 + 32, 1},
      {5, 32 + 376 + 24 + 364 + 32, 0},
      {7, 32 + 376 + 24 + 364 + 32, 0},
      {8, 32 + 376 + 24 + 376 + 32, 2 * NameFitSheet::names().size()},
  };
  for (const Case& c : cases) {
    const ScreenshotEntry& entry = entries().at(c.entry);
    SCOPED_TRACE(entry.filename);
    EXPECT_EQ(idealWidth(entry.view), c.width);
    const std::string said = outline(entry.view);
    std::size_t count = 0;
    // Resumes one character past each hit, so the search moves on and ends with npos after the
    // last button.
    for (auto at = said.find("More {button}"); at != std::string::npos; at = said.find("More {button}", at + 1)) ++count;
    EXPECT_EQ(count, c.moreButtons);
  }
}

}  // namespace
}  // namespace vorbel
