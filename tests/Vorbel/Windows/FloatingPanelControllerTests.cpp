// The floating panel's controller against a fake window and fake screens: where it opens, what
// it remembers, when its rows follow the board and what it asks of the sampler, its menu, the
// launch reopening and the first-run layout choice, with the clock and the main thread driven
// by the test.
#include <gtest/gtest.h>

#include "Vorbel/FedModel.h"
#include "MonitorModel/AppSettings.h"
#include "Platform/Base/TempFolder.h"
#include "Vorbel/Windows/FloatingPanelController.h"
#include "Vorbel/Windows/WindowRouter.h"

namespace vorbel {
namespace {

using namespace testing;
using namespace std::chrono_literals;

// Stands in for the real window: a test changes its public fields to play the user or the desktop,
// and the controller reads them back through the interface.
class FakeFloatingSurface final : public FloatingPanelSurface {
 public:
  // A tiny frame at the origin, unlike any spot the tests expect, so a panel that was never placed
  // cannot pass for one that was.
  Rect frame_{{0, 0}, {1, 1}};
  Size content{300, 100};
  bool visible = false, covered = false, dragging = false;
  // Records each setFrame call. dragTo writes frame_ directly, so a user's move is not counted
  // here as one made by the controller.
  std::vector<Rect> frames;

  Rect frame() const override { return frame_; }
  void setFrame(const Rect& frame) override {
    frame_ = frame;
    frames.push_back(frame);
  }
  Size fittingSize() const override { return content; }
  void show() override { visible = true; }
  void hide() override { visible = false; }
  bool isVisible() const override { return visible; }
  // Visible and seen differ on purpose: a covered panel is still open, and the demand test relies
  // on telling the two apart.
  bool isSeen() const override { return visible && !covered; }
  bool dragStarted() const override { return dragging; }
};

class FakeDetail final : public DetailWindow {
 public:
  std::vector<MachineID> shown;
  void show(const MachineID& machine) override { shown.push_back(machine); }
};

// Y grows upwards, and the expected default spots are measured from the second rectangle: its top
// is 944, not the full 982.
const ScreenInfo mainScreen{"EDID:A:B:1", "main", {{0, 0}, {1512, 982}}, {{0, 0}, {1512, 944}}, 2};
// Begins at x 1512, where the main screen ends, so an x coordinate from 1512 up to 3432 belongs to
// this screen.
const ScreenInfo sideScreen{"EDID:C:D:2", "side", {{1512, 0}, {1920, 1080}}, {{1512, 0}, {1920, 1050}}, 1};

// Holds everything a controller outlives or is rebuilt over. Settings and defaults stay in place
// when the controller is replaced, which is how a test plays a second launch.
class FloatingPanelControllerTest : public ::testing::Test {
 protected:
  FloatingPanelControllerTest() {
    screens.list = {mainScreen};
    // Switched off by default so that the first-run choice cannot change the layout in tests about
    // something else. Tests that want it set it to true before building the controller.
    settings.setFloatingPanelFirstRunPending(false);
  }

  FloatingPanelController& controller(std::vector<std::string> arguments = {"/usr/bin/vorbel"}) {
    // Emplacing destroys any earlier controller first, so at most one is alive at a time. Its
    // stored state in defaults and settings carries over to the new one.
    made.emplace(fed.model, settings, defaults,
                 FloatingPanelController::Services{
                     screens, fed.main, fed.clock, demand, std::move(arguments),
                     [this](FloatingPanelModel&, FloatingPanelHooks given) {
                       // Kept so that tests can call the hooks as the window would. They are empty
                       // until the controller has asked for its surface.
                       hooks = std::move(given);
                       auto surface = std::make_unique<FakeFloatingSurface>();
                       // Ownership goes to the controller with the returned pointer. This raw
                       // pointer only observes, and dangles once that controller is gone.
                       this->surface = surface.get();
                       return surface;
                     },
                     [this](const std::string& line) { statusLines.push_back(line); }});
    made->setRouter(&router);
    return *made;
  }

  // The panel dragged to `frame`: moved while the button is down, saved half a second later.
  void dragTo(const Rect& frame) {
    // Both fields are set before the hook runs, so the controller finds the drag and its new frame
    // already in place. Nothing clears the flag afterwards.
    surface->dragging = true;
    surface->frame_ = frame;
    hooks.moved(true);
  }

  // This machine's live samples, with Ollama answering.
  void runOllama() {
    fed.model.start();
    MetricsSnapshot snapshot = snapshotAt(0);
    // An empty set of stats is enough to count as Ollama answering; the first-run tests depend on
    // that.
    snapshot.ollama = OllamaStats{};
    fed.source->send({MachineID::thisMac(), MachineStatus::live, snapshot});
    runPosted(fed.main);
  }

  void letTimeRun(Duration duration) {
    // Waits until a timer is really pending, because advancing the clock before it is registered
    // would not release it. A failed assertion here leaves only this helper, not the calling test.
    ASSERT_TRUE(fed.clock.waitForSleepers(1));
    fed.clock.advance(duration);
    runPosted(fed.main);
  }

  IOReportParts panelParts() const {
    const auto showing = demand->showing();
    const auto found = showing.find(IOReportDemand::Viewer::floatingPanel);
    // A panel that is not listed as a viewer counts as asking for nothing, so callers need not
    // tell the two cases apart.
    return found == showing.end() ? IOReportParts::none() : found->second;
  }

  std::optional<FloatingPanelSpots> savedSpots() const {
    auto text = defaults.string(FloatingPanelController::spotsKey);
    // Nothing saved and saved text that cannot be read both come back as no spots.
    if (!text) return std::nullopt;
    auto spots = FloatingPanelSpots::fromJson(*text);
    return spots ? std::optional(*spots) : std::nullopt;
  }

  FedModel fed;
  TempFolder folder;
  DefaultsStore defaults{"com.kelmora.vorbel", folder.path()};
  AppSettings settings{defaults, {}, "en_US"};
  FakeScreens screens;
  std::shared_ptr<IOReportDemand> demand = std::make_shared<IOReportDemand>();
  FakeDetail detail;
  WindowRouter router{settings, nullptr, {nullptr, &detail}};
  FloatingPanelHooks hooks;
  FakeFloatingSurface* surface = nullptr;
  std::vector<std::string> statusLines;
  // Declared last, so it is destroyed first, while the model, settings, router and hooks above
  // still exist.
  std::optional<FloatingPanelController> made;
};

TEST_F(FloatingPanelControllerTest, AFirstOpeningGoesToTheTopRightOfTheScreenUnderThePointer) {
  screens.list = {mainScreen, sideScreen};
  struct Case {
    const char* name;
    std::optional<Point> pointer;
    Rect expected;
  };
  // The panel sits 16 points in from the right and top of the usable area. On the main screen x is
  // 1512 - 16 - 300 = 1196 and y is 944 - 16 - 100 = 828; on the side screen x is 3432 - 316 =
  // 3116 and y is 1050 - 116 = 934.
  for (const Case& c : {Case{"no pointer: the primary screen", std::nullopt, {{1196, 828}, {300, 100}}},
                        Case{"pointer on the side screen", Point{2000, 500}, {{3116, 934}, {300, 100}}}}) {
    SCOPED_TRACE(c.name);
    screens.pointerAt = c.pointer;
    FloatingPanelController& panel = controller();
    panel.open();
    EXPECT_EQ(surface->frame_, c.expected);
    EXPECT_TRUE(panel.isOpen());
    EXPECT_EQ(defaults.boolValue(FloatingPanelController::wasOpenKey), true);
    made.reset();
  }
}

TEST_F(FloatingPanelControllerTest, ALegacyCornerIsMigratedOnceAndKept) {
  // The old format stores the top-left corner, so with a height of 100 a y of 800 gives a frame
  // whose origin is at 700.
  defaults.set(FloatingPanelController::legacyTopLeftKey, DefaultsStore::Dictionary{{"x", 100}, {"y", 800}});
  controller().open();
  EXPECT_EQ(surface->frame_, (Rect{{100, 700}, {300, 100}}));
  ASSERT_TRUE(savedSpots());
  EXPECT_EQ(savedSpots()->lastTopLeft, (Point{100, 800}));
  // The old entry stays in place after its corner has been copied into the new spots.
  EXPECT_TRUE(defaults.object(FloatingPanelController::legacyTopLeftKey));
}

TEST_F(FloatingPanelControllerTest, UnreadableSpotsOrCornersCountAsNone) {
  for (auto store : std::vector<std::function<void()>>{
           [&] { defaults.set(FloatingPanelController::spotsKey, "not json"); },
           [&] { defaults.set(FloatingPanelController::legacyTopLeftKey, DefaultsStore::Dictionary{{"x", "a"}, {"y", 1}}); },
       }) {
    store();
    controller().open();
    EXPECT_EQ(surface->frame_, (Rect{{1196, 828}, {300, 100}}));
    // The controller goes before the keys do, and both keys are removed so that each case meets
    // just its own bad value.
    made.reset();
    defaults.remove(FloatingPanelController::spotsKey);
    defaults.remove(FloatingPanelController::legacyTopLeftKey);
  }
}

TEST_F(FloatingPanelControllerTest, ADragIsSavedHalfASecondAfterItsLastMoveOnItsDisplay) {
  screens.list = {mainScreen, sideScreen};
  FloatingPanelController& panel = controller();
  panel.open();
  // The panel opened on the main screen; x 1600 lies past 1512, so the save must name the side
  // screen instead.
  dragTo({{1600, 500}, {300, 100}});
  EXPECT_FALSE(savedSpots());
  letTimeRun(500ms);
  ASSERT_TRUE(savedSpots());
  EXPECT_EQ(savedSpots()->lastDisplayID, sideScreen.id);
  EXPECT_FALSE(panel.hasPendingDragSave());

  // The next launch opens it there again.
  made.reset();
  controller().open();
  EXPECT_EQ(surface->frame_, (Rect{{1600, 500}, {300, 100}}));
}

TEST_F(FloatingPanelControllerTest, MovesByCodeAreNotSavedAndQuittingFlushesAPendingDrag) {
  FloatingPanelController& panel = controller();
  panel.open();
  // False means the move did not come from the user, so no save is scheduled.
  hooks.moved(false);
  EXPECT_FALSE(panel.hasPendingDragSave());
  dragTo({{400, 300}, {300, 100}});
  // The clock is never advanced here, so only the flush at quitting can have written the spot. Its
  // top is 300 + 100 = 400.
  panel.appWillTerminate();
  ASSERT_TRUE(savedSpots());
  EXPECT_EQ(savedSpots()->lastTopLeft, (Point{400, 400}));
}

TEST_F(FloatingPanelControllerTest, ClosingRemembersAndTheNextLaunchReopensOnlyWhenItWasOpen) {
  struct Case {
    const char* name;
    bool closeFirst;
    std::vector<std::string> arguments;
    bool reopened;
  };
  for (const Case& c : std::vector<Case>{
           {"open at quit", false, {"/usr/bin/vorbel"}, true},
           {"closed from the menu", true, {"/usr/bin/vorbel"}, false},
           {"closed, but asked for", true, {"/usr/bin/vorbel", "-openFloatingPanel"}, true},
       }) {
    SCOPED_TRACE(c.name);
    controller().open();
    // Without this step the controller is simply destroyed, as at quitting, and the remembered
    // open state must survive that.
    if (c.closeFirst) hooks.closeFromMenu();
    made.reset();
    surface = nullptr;
    // The fixture's own router has no panel to open, so the launch needs one that knows this
    // controller. The controller is reset before this router leaves scope.
    WindowRouter launching(settings, nullptr, {&controller(c.arguments), &detail});
    made->setRouter(&launching);
    made->openAfterLaunch();
    fed.main.runUntilIdle();
    EXPECT_EQ(made->isVisible(), c.reopened);
    made.reset();
  }
}

TEST_F(FloatingPanelControllerTest, AskingForThePanelWritesItsStatusLineASecondLater) {
  WindowRouter launching(settings, nullptr, {&controller({"/usr/bin/vorbel", "-openFloatingPanel"}), &detail});
  made->setRouter(&launching);
  made->openAfterLaunch();
  fed.main.runUntilIdle();
  // The panel has been asked for by now, but the line must wait for the clock.
  EXPECT_TRUE(statusLines.empty());
  letTimeRun(1s);
  EXPECT_EQ(statusLines,
            std::vector<std::string>{"floating panel open: true, frame (1196.0, 828.0, 300.0, 100.0), level 3\n"});
}

TEST_F(FloatingPanelControllerTest, TheRowsFollowAndTheSamplerIsAskedOnlyWhileSeenAndNeeded) {
  FloatingPanelController& panel = controller();
  settings.changeFloatingPanelLayouts([](FloatingPanelLayouts& layouts) { layouts.select("heat"); });
  panel.open();
  EXPECT_TRUE(panel.rows().isLive());

  // Changed while the panel is open, so the demand has to follow the new layout without a
  // reopening.
  settings.changeFloatingPanelLayouts([](FloatingPanelLayouts& layouts) { layouts.select("localAI"); });
  fed.main.runUntilIdle();
  EXPECT_TRUE(panelParts().contains(IOReportParts::powerAndGPU()));

  // Covering leaves the panel open but unseen: its rows stop and its demand is withdrawn until it
  // shows again.
  surface->covered = true;
  hooks.seenChanged();
  EXPECT_FALSE(panel.rows().isLive());
  EXPECT_TRUE(panelParts().isEmpty());

  surface->covered = false;
  hooks.seenChanged();
  EXPECT_TRUE(panelParts().contains(IOReportParts::powerAndGPU()));
  panel.close(true);
  EXPECT_TRUE(panelParts().isEmpty());
  EXPECT_FALSE(panel.rows().isLive());
}

TEST_F(FloatingPanelControllerTest, GrowingContentKeepsTheTopLeftCornerAndResizesOncePerTurn) {
  FloatingPanelController& panel = controller();
  panel.open();
  const std::size_t before = surface->frames.size();
  surface->content = {300, 160};
  // Two reports in the same turn must lead to a single setFrame call once the main thread runs.
  hooks.sizeChanged();
  hooks.sizeChanged();
  fed.main.runUntilIdle();
  EXPECT_EQ(surface->frames.size(), before + 1);
  // The top stays at 828 + 100 = 928, so the taller panel grows downwards to y 928 - 160 = 768.
  EXPECT_EQ(surface->frame_, (Rect{{1196, 768}, {300, 160}}));
}

// A fresh panel opens at the top right with the wider default layout; the first-run choice then
// narrows it. Until the user drags it, it keeps that top-right corner.
TEST_F(FloatingPanelControllerTest, ANewWidthKeepsTheDefaultSpotsTopRightCornerUntilADrag) {
  struct Case {
    const char* name;
    std::optional<Rect> draggedTo;
    Rect expected;
  };
  // At the default spot the right edge stays at 1496, so x becomes 1496 - 200 = 1296. After a drag
  // the left edge stays at 400 instead.
  for (const Case& c : {Case{"at the default spot", std::nullopt, {{1296, 828}, {200, 100}}},
                        Case{"dragged", Rect{{400, 300}, {300, 100}}, {{400, 300}, {200, 100}}}}) {
    SCOPED_TRACE(c.name);
    controller().open();
    ASSERT_EQ(surface->frame_, (Rect{{1196, 828}, {300, 100}}));
    if (c.draggedTo) dragTo(*c.draggedTo);
    surface->content = {200, 100};
    hooks.sizeChanged();
    fed.main.runUntilIdle();
    EXPECT_EQ(surface->frame_, c.expected);
    made.reset();
  }
}

TEST_F(FloatingPanelControllerTest, TheMenuPicksLayoutsOpensDetailsAndCloses) {
  fed.model.start();
  fed.source->sendLive(0);
  runPosted(fed.main);
  FloatingPanelController& panel = controller();
  panel.open();
  fed.main.runUntilIdle();

  FloatingPanelMenu menu = hooks.menu();
  EXPECT_TRUE(menu.canOpenDetails);
  ASSERT_FALSE(menu.layouts.empty());
  hooks.pickLayout("heat");
  EXPECT_EQ(settings.floatingPanelLayouts().activeID(), "heat");
  // An unknown id leaves the current choice alone.
  hooks.pickLayout("no such layout");
  EXPECT_EQ(settings.floatingPanelLayouts().activeID(), "heat");

  hooks.openDetails();
  EXPECT_EQ(detail.shown, std::vector<MachineID>{MachineID::thisMac()});
  hooks.closeFromMenu();
  EXPECT_FALSE(panel.isOpen());
  EXPECT_EQ(defaults.boolValue(FloatingPanelController::wasOpenKey), false);
}

TEST_F(FloatingPanelControllerTest, TheFirstRunChoiceFallsBackToGeneralAfterTenUndecidedTries) {
  settings.setFloatingPanelFirstRunPending(true);
  FloatingPanelController& panel = controller();
  panel.open();
  fed.main.runUntilIdle();
  // No samples are sent, so every try stays undecided. The choice must still be pending before
  // each second passes and be settled after the last.
  for (int second = 0; second < FloatingPanelController::firstRunTries; ++second) {
    EXPECT_TRUE(settings.floatingPanelFirstRunPending());
    letTimeRun(1s);
  }
  EXPECT_FALSE(settings.floatingPanelFirstRunPending());
  EXPECT_FALSE(panel.isChoosingFirstRunLayout());
  EXPECT_EQ(settings.floatingPanelLayouts().activeID(), "general");
}

TEST_F(FloatingPanelControllerTest, ALocalAIVerdictReplacesOnlyTheGeneralLayout) {
  runOllama();
  for (const char* chosen : {"general", "heat"}) {
    SCOPED_TRACE(chosen);
    // Selected before the controller exists, so it is the starting layout rather than a change the
    // controller sees being made.
    settings.changeFloatingPanelLayouts([&](FloatingPanelLayouts& layouts) { layouts.select(chosen); });
    settings.setFloatingPanelFirstRunPending(true);
    controller().open();
    fed.main.runUntilIdle();
    EXPECT_FALSE(settings.floatingPanelFirstRunPending());
    // The verdict settles the choice in both cases, but only General gives way to it; Heat is left
    // as it was.
    EXPECT_EQ(settings.floatingPanelLayouts().activeID(), std::string(chosen) == "general" ? "localAI" : chosen);
    made.reset();
  }
}

TEST_F(FloatingPanelControllerTest, ALayoutTheUserPickedOrEditedBeforeTheFirstOpeningIsKept) {
  const auto select = [this](const char* id) {
    settings.changeFloatingPanelLayouts([id](FloatingPanelLayouts& l) { l.select(id); });
  };
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"edited General",
       [this] { settings.changeFloatingPanelLayouts([](FloatingPanelLayouts& l) { l.setShape(FloatingPanelShape::column); }); }},
      {"picked Heat, then General again",
       [select] {
         // Ends on the layout it started from, so comparing ids alone would miss that the user has
         // chosen.
         select("heat");
         select("general");
       }},
      {"picked Heat", [select] { select("heat"); }},
  };
  runOllama();
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    // Restored before the controller is built, so that this reset is not itself taken for the
    // user's change.
    settings.changeFloatingPanelLayouts([](FloatingPanelLayouts& l) { l = FloatingPanelLayouts::defaultLayouts(); });
    settings.setFloatingPanelFirstRunPending(true);
    FloatingPanelController& panel = controller();
    // Made after the controller is built but before the panel opens; the change alone must end the
    // pending choice.
    change();
    const std::string chosen = settings.floatingPanelLayouts().activeID();
    fed.main.runUntilIdle();
    EXPECT_FALSE(settings.floatingPanelFirstRunPending());
    panel.open();
    fed.main.runUntilIdle();
    // Ollama is answering, which would move an untouched General to localAI, so keeping the id
    // shows that the user's choice won.
    EXPECT_EQ(settings.floatingPanelLayouts().activeID(), chosen);
    made.reset();
  }
}

TEST_F(FloatingPanelControllerTest, APickFromThePanelMenuWhileTheChoiceWaitsEndsIt) {
  settings.setFloatingPanelFirstRunPending(true);
  FloatingPanelController& panel = controller();
  panel.open();
  fed.main.runUntilIdle();
  // No machine has reported yet, so the choice is still waiting when the menu is used.
  ASSERT_TRUE(panel.isChoosingFirstRunLayout());
  hooks.pickLayout("heat");
  // Returning to General leaves the active id unchanged overall, yet the picks still count as a
  // decision.
  hooks.pickLayout("general");
  fed.main.runUntilIdle();
  EXPECT_FALSE(panel.isChoosingFirstRunLayout());
  EXPECT_FALSE(settings.floatingPanelFirstRunPending());

  // Ollama answering at the next opening no longer moves the user.
  runOllama();
  panel.close(true);
  panel.open();
  fed.main.runUntilIdle();
  EXPECT_EQ(settings.floatingPanelLayouts().activeID(), "general");
}

}  // namespace
}  // namespace vorbel
