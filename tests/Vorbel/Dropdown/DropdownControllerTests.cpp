#include <gtest/gtest.h>

#include <Qt>

#include <memory>

#include "Vorbel/Dropdown/DropdownFakes.h"
#include "Vorbel/Dropdown/DropdownController.h"

namespace vorbel {
namespace {

using testing::FakeDropdownCards;
using testing::FakeDropdownSurface;

const Rect kItem{{1376, 950}, {24, 24}};  // in a top bar above the visible frame

class DropdownControllerTest : public ::testing::Test {
 protected:
  DropdownControllerTest() {
    // The screen is 982 points tall and its visible frame ends at 944, so kItem at y = 950 lies in
    // the 38-point bar between them.
    screens.list = {ScreenInfo{"EDID:A:B:1", "main", {{0, 0}, {1512, 982}}, {{0, 0}, {1512, 944}}, 2}};
    surface.events = &events;
    cards.events = &events;
    routes.opened = [this] { events.push_back("opened"); };
    // The returned callback holds its own copy of the name, because the parameter is gone by the
    // time a route runs.
    auto route = [this](std::string name) { return [this, name] { events.push_back(name); }; };
    routes.showDetail = [this](const MachineID& id) { events.push_back("detail " + id.rawValue); };
    routes.toggleFloatingPanel = route("floating panel");
    routes.showSettings = route("settings");
    routes.showUpdate = route("update");
    routes.quit = route("quit");
    routes.showAIModelsSettings = route("ai models");
    routes.showSpeedTest = route("speed test");
    routes.openFloatingPanelLayout = [this](const std::string& id) { events.push_back("layout " + id); };
    routes.sendFeedback = route("feedback");
    controller = std::make_unique<DropdownController>(cards, surface, screens, main, routes);
  }

  // Drops the events of the opening itself, so that later expectations list only what followed.
  // Only the list is cleared: surface.frameSets still counts the opening's placement.
  void open() {
    controller->show(kItem);
    events.clear();
  }

  std::vector<std::string> events;
  FakeScreens screens;
  FakeDropdownSurface surface;
  FakeDropdownCards cards;
  ManualExecutor main;
  DropdownRoutes routes;
  // Declared last and so destroyed first, while the fakes and the executor it was built with still
  // exist.
  std::unique_ptr<DropdownController> controller;
};

TEST_F(DropdownControllerTest, ShowingCountsTheOpeningOpensTheCardsPlacesThenShows) {
  controller->show(kItem);
  EXPECT_EQ(events, (std::vector<std::string>{"opened", "open", "frame", "show"}));
  // The right edges line up: the item ends at 1376 + 24 = 1400, and 1400 - 408 gives x = 992. The
  // top hangs 6 below the visible frame, at 938, and 938 - 300 gives y = 638.
  EXPECT_EQ(surface.shownFrame, (Rect{{992, 638}, {408, 300}}));
  EXPECT_TRUE(controller->isVisible());
}

TEST_F(DropdownControllerTest, ClosingHidesThePanelAndClosesTheCards) {
  open();
  controller->close();
  EXPECT_EQ(events, (std::vector<std::string>{"hide", "closed"}));
  EXPECT_FALSE(controller->isVisible());
  // Nothing to place without an anchor.
  controller->place();
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(DropdownControllerTest, EscapeWithAnyModifiersAndControlWAloneClose) {
  struct Case {
    PanelKeyPress key;
    bool closes;
  };
  // The flags after the key begin with Control, Shift and Alt. Escape closes whatever is held,
  // while W needs Control and nothing else.
  const Case cases[] = {
      {{Qt::Key_Escape}, true},
      {{Qt::Key_Escape, true, true, true, true}, true},
      {{Qt::Key_W, true}, true},
      {{Qt::Key_W, true, true}, false},         // Control-Shift-W
      {{Qt::Key_W, true, false, true}, false},  // Control-Alt-W
      {{Qt::Key_W, true, false, false, true}, false},
      {{Qt::Key_W}, false},
      {{Qt::Key_Q, true}, false},
      {{Qt::Key_Return}, false},
  };
  for (const Case& c : cases) {
    open();
    ASSERT_TRUE(surface.onKey);
    // The answer tells whether the key was taken, and it must agree with what happened to the
    // cards: a key that is not taken leaves them open.
    EXPECT_EQ(surface.onKey(c.key), c.closes) << c.key.key;
    EXPECT_EQ(cards.open, !c.closes) << c.key.key;
    controller->close();
  }
}

TEST_F(DropdownControllerTest, ADismissalByTheDesktopClosesOnce) {
  open();
  surface.dismiss();
  EXPECT_FALSE(cards.open);
  // The panel is already hidden when the controller hears of the dismissal, so only the closing of
  // the cards is counted here.
  EXPECT_EQ(std::count(events.begin(), events.end(), "closed"), 1);
}

TEST_F(DropdownControllerTest, EveryActionButExpandingAndQuittingClosesBeforeItActs) {
  const DropdownActions& actions = controller->actions();
  struct Case {
    std::function<void()> run;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {[&] { actions.showDetail(MachineID::thisMac()); }, {"hide", "closed", "detail this-mac"}},
      {[&] { actions.showFloatingPanel(); }, {"hide", "closed", "floating panel"}},
      {[&] { actions.showSettings(); }, {"hide", "closed", "settings"}},
      {[&] { actions.showUpdate(); }, {"hide", "closed", "update"}},
      {[&] { actions.showAIModelsSettings(); }, {"hide", "closed", "ai models"}},
      {[&] { actions.showSpeedTest(); }, {"hide", "closed", "speed test"}},
      {[&] { actions.showFloatingPanelLayout("heat"); }, {"hide", "closed", "layout heat"}},
      {[&] { actions.sendFeedback(); }, {"hide", "closed", "feedback"}},
      {[&] { actions.quit(); }, {"quit"}},
      {[&] { actions.toggleExpanded(MachineID{"studio"}); }, {}},
  };
  // Each case opens afresh, since most actions close the dropdown; the close at the end gives the
  // next case the same start after quitting or expanding.
  for (const Case& c : cases) {
    open();
    c.run();
    EXPECT_EQ(events, c.events);
    controller->close();
  }
  // The fake cards keep toggles in this list and not among the events, which is why the expanding
  // case expects no events.
  EXPECT_EQ(cards.toggled, (std::vector<MachineID>{{"studio"}}));
}

TEST_F(DropdownControllerTest, ActionsOutlivingTheControllerStillTakeTheirRoute) {
  // Held by value, so that the actions are still there once the controller is gone.
  const DropdownActions actions = controller->actions();
  controller.reset();
  events.clear();
  actions.showSettings();
  actions.toggleExpanded(MachineID::thisMac());
  actions.contentResized();
  // The route runs without a hide or a close before it, as no controller is left to do them, and
  // the resize posts no placement.
  EXPECT_EQ(events, (std::vector<std::string>{"settings"}));
  EXPECT_EQ(main.pendingCount(), 0u);
}

TEST_F(DropdownControllerTest, SizeChangesWithinOneTurnLeadToOnePlacement) {
  open();
  surface.contentHeight = 500;
  surface.onResized();
  controller->actions().contentResized();
  // One notice came from the surface and one from the actions, yet they share a single posted
  // placement.
  EXPECT_EQ(main.pendingCount(), 1u);
  main.runUntilIdle();
  EXPECT_EQ(events, (std::vector<std::string>{"frame"}));
  EXPECT_EQ(surface.shownFrame.height(), 500);

  // The same frame again is not set; a hidden panel is not placed.
  surface.onResized();
  main.runUntilIdle();
  controller->close();
  surface.contentHeight = 200;
  surface.onResized();
  main.runUntilIdle();
  // One set is from the opening and one from the height of 500. The repeated frame and the resize
  // after closing add none.
  EXPECT_EQ(surface.frameSets, 2);
}

TEST_F(DropdownControllerTest, TheAnchorsScreenGivesTheVisibleFrameElseTheNearestOne) {
  // Hides the fixture's executor of the same name within this test.
  const Rect main{{0, 0}, {1512, 944}};
  const Rect side{{1512, 0}, {1920, 1050}};
  // A side monitor at twice the scale: 1280 x 1024 pixels make 640 x 512 points, and an item
  // at its right end is told partly past that edge.
  const Rect doubled{{1512, 470}, {640, 488}};
  struct Case {
    const char* name;
    std::vector<ScreenInfo> extra;
    Rect anchor;
    std::optional<Rect> expected;
  };
  // In the last case the anchor spans x = 2145 to 2167 while its screen ends at 1512 + 640 = 2152.
  // Its middle, 2156, is thus on no screen, and the side screen must still be chosen.
  const Case cases[] = {
      {"on the side screen", {{"EDID:C:D:2", "side", {{1512, 0}, {1920, 1080}}, side, 1}}, {{2000, 1060}, {20, 20}}, side},
      {"off every screen: the nearest", {}, {{-500, -500}, {0, 0}}, main},
      {"past the edge of a screen at twice the scale",
       {{"EDID:C:D:2", "side", {{1512, 470}, {640, 512}}, doubled, 2}},
       {{2145, 958}, {22, 22}},
       doubled},
  };
  const std::vector<ScreenInfo> primaryOnly = screens.list;
  for (const Case& c : cases) {
    // Starts again from the primary screen, or the extra screens of earlier cases would pile up.
    screens.list = primaryOnly;
    screens.list.insert(screens.list.end(), c.extra.begin(), c.extra.end());
    EXPECT_EQ(controller->visibleFrame(c.anchor), c.expected) << c.name;
  }
  screens.list.clear();
  EXPECT_EQ(controller->visibleFrame(kItem), std::nullopt);
}

TEST_F(DropdownControllerTest, AScreenChangeClosesAnOpenDropdown) {
  // Called before the opening, so that the empty list shows a change does nothing while closed.
  controller->screensChanged();
  EXPECT_TRUE(events.empty());
  open();
  controller->screensChanged();
  EXPECT_EQ(events, (std::vector<std::string>{"hide", "closed"}));
  EXPECT_FALSE(controller->isVisible());
}

TEST_F(DropdownControllerTest, TheRouteOfAnActionKnowsTheItemTheDropdownHungFrom) {
  std::optional<Rect> seen;
  // Looks up the controller when the route runs, and so asks the one built on the next line.
  routes.showSettings = [&] { seen = controller->actionAnchor(); };
  controller = std::make_unique<DropdownController>(cards, surface, screens, main, routes);
  open();
  controller->actions().showSettings();
  // Settings closes the dropdown before its route runs, so the anchor has to outlast the closing.
  // It is gone again once the action has returned.
  EXPECT_EQ(seen, kItem);
  EXPECT_EQ(controller->actionAnchor(), std::nullopt);
}

}  // namespace
}  // namespace vorbel
