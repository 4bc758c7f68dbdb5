// The detail window controller over a fed app model: showing feeds the selection this
// machine's entry and history and asks for every IOReport part; closing stops the charts, drops
// the demand and ends the editing session; chart size and layout follow the settings both ways.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "MonitorModel/ModelFakes.h"
#include "Platform/Base/TempFolder.h"
#include "Platform/Desktop/Hosting/HostingView.h"
#include "Vorbel/FedModel.h"
#include "Vorbel/LoadedReview.h"
#include "MonitorUI/DetailWindow/RunDetailRoot.h"
#include "Vorbel/Windows/DetailWindowController.h"
#include "tests/Vorbel/Windows/SmallScreen.h"

namespace vorbel {
namespace {

using testing::TempFolder;

class DetailWindowControllerTest : public ::testing::Test, protected testing::FedModel {
 protected:
  TempFolder folder;
  DefaultsStore defaults{"com.kelmora.vorbel", folder.path()};
  AppSettings settings{defaults, {"/usr/bin/vorbel"}, "en_US"};
  std::shared_ptr<IOReportDemand> ioReport = std::make_shared<IOReportDemand>();
  DetailWindowController controller{model, settings, ioReport, nullptr, clock, main};
};

TEST_F(DetailWindowControllerTest, ShowingFeedsTheShownMachineAndClosingStopsIt) {
  model.start();
  source->sendLive(1);
  testing::runPosted(main);
  EXPECT_FALSE(controller.window()) << "no window before the first show";
  controller.show(MachineID::thisMac());
  ASSERT_TRUE(controller.window());
  const auto& selection = *controller.selection();
  EXPECT_TRUE(selection.isVisible());
  ASSERT_TRUE(selection.shownEntry());
  EXPECT_EQ(selection.shownEntry()->info.id, MachineID::thisMac());
  EXPECT_TRUE(selection.shownHistory());
  EXPECT_EQ(ioReport->showing().at(IOReportDemand::Viewer::detailWindow), IOReportParts::all());

  controller.selection()->setIsEditingLayout(true);
  controller.windowWillClose();
  EXPECT_FALSE(selection.isVisible());
  EXPECT_FALSE(selection.shownHistory());
  EXPECT_FALSE(selection.isEditingLayout());
  EXPECT_FALSE(ioReport->showing().contains(IOReportDemand::Viewer::detailWindow));
  model.stop();
}

// Counts the paint events a widget receives.
struct PaintCounter : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// The charts fill the window with their own background: a new sample repaints them and nothing
// beneath them, where the window's own background fill would be painted over at once.
TEST_F(DetailWindowControllerTest, ANewSampleRepaintsTheChartsWithNothingBeneathThem) {
  model.start();
  source->sendLive(1);
  testing::runPosted(main);
  controller.show(MachineID::thisMac());
  QWidget* window = controller.window()->widget();
  auto* hosting = window->findChild<HostingView*>();
  ASSERT_TRUE(hosting);
  hosting->flush();
  QCoreApplication::processEvents();
  const int paints = hosting->paintCount();
  PaintCounter beneath;
  window->installEventFilter(&beneath);

  source->sendLive(2);
  testing::runPosted(main);
  hosting->flush();
  QCoreApplication::processEvents();
  EXPECT_GT(hosting->paintCount(), paints);
  EXPECT_EQ(beneath.paints, 0);
  model.stop();
}

// What the window shows of its grid: each element's label and where it stands, top to bottom.
std::vector<std::string> rowsInView(HostingView& hosting) {
  const double height = hosting.height();
  std::vector<std::string> shown;
  const AccessibilityNode tree = hosting.graph().accessibilityTree();
  for (const AccessibilityNode* leaf : tree.leaves())
    if (leaf->frame.maxY() > 0 && leaf->frame.minY() < height)
      shown.push_back(leaf->label + " @" + std::to_string(std::lround(leaf->frame.minY())));
  return shown;
}

TEST_F(DetailWindowControllerTest, TheGridOpensWhereItWasLeftAfterHidingAndClosing) {
  model.start();
  source->sendLive(1);
  testing::runPosted(main);
  EXPECT_FALSE(controller.scrollPosition()) << "no grid before the first show";
  controller.show(MachineID::thisMac());
  auto* hosting = controller.window()->widget()->findChild<HostingView*>();
  ASSERT_TRUE(hosting);
  hosting->flush();
  ASSERT_TRUE(controller.scrollPosition());
  EXPECT_EQ(*controller.scrollPosition(), 0);
  const double reach = controller.scrollableHeight();
  EXPECT_GT(reach, 1000) << "thirteen tiles reach far below 700 pt";

  controller.scrollTo(100);
  EXPECT_EQ(controller.scrollPosition(), 100.0) << "counts at once";
  hosting->flush();
  EXPECT_EQ(controller.scrollPosition(), 100.0);
  controller.scrollTo(reach + 500);
  hosting->flush();
  EXPECT_NEAR(*controller.scrollPosition(), controller.scrollableHeight(), 0.5) << "no further than the content reaches";
  controller.scrollTo(100);
  hosting->flush();

  // Closed for a while, it lets its views go; made anew, it opens at the rows the user left,
  // near the top and deep down, where rows above were never laid out in the new tree.
  for (const double offset : {100.0, reach * 0.7}) {
    SCOPED_TRACE(offset);
    const auto settled = [&] {  // the tiles in view have read their history
      hosting->flush();
      main.runUntilIdle();
      hosting->flush();
      return rowsInView(*hosting);
    };
    controller.scrollTo(offset);
    const std::vector<std::string> left = settled();
    ASSERT_FALSE(left.empty());
    controller.windowWillClose();
    controller.window()->hide();
    QCoreApplication::processEvents();
    EXPECT_FALSE(hosting->holdsTree());
    controller.show(MachineID::thisMac());
    EXPECT_EQ(settled(), left);
    EXPECT_NEAR(*controller.scrollPosition(), offset, 0.5);
  }
  model.stop();
}

// Recorded requests loaded in the review show in this window in place of the charts, chosen
// with its picker; the notice that a clicked request is gone shows above either, until
// dismissed.
TEST_F(DetailWindowControllerTest, TheReviewShowsInPlaceOfTheChartsAndItsNoticeAboveThem) {
  testing::LoadedReview loaded(main);
  DetailWindowController window{model, settings, ioReport, nullptr, clock, main, &loaded.review};
  window.show(MachineID::thisMac());
  auto* hosting = window.window()->widget()->findChild<HostingView*>();
  ASSERT_TRUE(hosting);
  const auto shows = [&](const std::string& text) {
    main.runUntilIdle();
    hosting->flush();
    return hosting->graph().accessibilityTree().find(text) != nullptr;
  };
  const std::string notice(RunDetailRoot::unavailableNotice);
  EXPECT_FALSE(shows("Recorded requests")) << "no picker without a recording";
  EXPECT_TRUE(window.scrollPosition()) << "the charts";

  loaded.importRates({40, 41});
  EXPECT_TRUE(shows("Request 2 of 2")) << "a fresh review shows the loaded requests";
  EXPECT_FALSE(window.scrollPosition());
  ASSERT_TRUE(hosting->graph().performAccessibilityAction("System monitor", "press"));
  EXPECT_FALSE(shows("Request 2 of 2"));
  EXPECT_TRUE(window.scrollPosition());
  ASSERT_TRUE(hosting->graph().performAccessibilityAction("Recorded requests", "press"));
  EXPECT_TRUE(shows("Request 2 of 2"));

  // The same from the keyboard: the picker's choices, the review's buttons and Dismiss are stops.
  const auto key = [&](Key k) {
    hosting->graph().handleKey({k, k == Key::space ? " " : "", KeyModifiers::none});
    main.runUntilIdle();
    hosting->flush();
  };
  const auto stops = [&] {
    std::vector<std::string> ids;
    for (const FocusStop& stop : hosting->graph().focusStops()) ids.push_back(stop.id);
    return ids;
  };
  const std::vector<std::string> reviewStops = stops();
  ASSERT_FALSE(reviewStops.empty());
  EXPECT_EQ(reviewStops.front(), "Details: System monitor");
  EXPECT_NE(std::ranges::find(reviewStops, "Previous request"), reviewStops.end());
  ASSERT_TRUE(hosting->graph().focus("Details: Recorded requests"));
  key(Key::leftArrow);
  EXPECT_FALSE(shows("Request 2 of 2"));
  EXPECT_EQ(hosting->graph().focusedId(), "Details: System monitor");
  key(Key::rightArrow);
  EXPECT_TRUE(shows("Request 2 of 2"));
  ASSERT_TRUE(hosting->graph().focus("Previous request"));
  key(Key::space);
  EXPECT_TRUE(shows("Request 1 of 2"));

  loaded.review.showRequest("gone");
  EXPECT_TRUE(shows(notice));
  ASSERT_FALSE(stops().empty());
  EXPECT_EQ(stops().front(), "Dismiss");
  EXPECT_TRUE(window.scrollPosition()) << "the charts under the notice";
  ASSERT_TRUE(hosting->graph().performAccessibilityAction("Dismiss", "press"));
  EXPECT_FALSE(shows(notice));
  EXPECT_FALSE(loaded.review.unavailableNotice());

  // Closed, the window lets its views go; reopened, the review shows the sample the user left.
  ASSERT_TRUE(hosting->graph().performAccessibilityAction("Recorded requests", "press"));
  EXPECT_TRUE(shows("Request 1 of 2"));
  ASSERT_TRUE(hosting->graph().performAccessibilityAction("Next sample", "press"));
  EXPECT_TRUE(shows("Sample 2 of 2"));
  window.windowWillClose();
  window.window()->hide();
  QCoreApplication::processEvents();
  EXPECT_FALSE(hosting->holdsTree());
  window.show(MachineID::thisMac());
  EXPECT_TRUE(shows("Request 1 of 2"));
  EXPECT_TRUE(shows("Sample 2 of 2"));
}

TEST_F(DetailWindowControllerTest, ChartSizeAndLayoutFollowTheSettingsBothWays) {
  controller.selection()->setChartSize(DetailChartSize(140));
  main.runUntilIdle();
  EXPECT_EQ(settings.detailChartSize(), DetailChartSize(140)) << "a change in the window is saved";
  settings.setDetailChartSize(DetailChartSize(60));
  main.runUntilIdle();
  EXPECT_EQ(controller.selection()->chartSize(), DetailChartSize(60)) << "a change in the settings reaches the window";

  DetailLayout layout = DetailLayout::standard();
  layout.hide(DetailTileID::network);
  controller.selection()->setLayout(layout);
  main.runUntilIdle();
  EXPECT_EQ(settings.detailLayout(), layout);
}

// Only the five-minute charts slide: at the longer ranges the window keeps no copy of its
// picture to find slid pixels in.
TEST_F(DetailWindowControllerTest, TheWindowMovesSlidPixelsOnlyWhileItsChartsSlide) {
  controller.show(MachineID::thisMac());
  auto* hosting = controller.window()->widget()->findChild<HostingView*>();
  ASSERT_TRUE(hosting);
  const struct {
    HistoryRange range;
    bool moves;
  } cases[] = {{HistoryRange::fiveMinutes, true}, {HistoryRange::day, false}, {HistoryRange::hour, false},
               {HistoryRange::fiveMinutes, true}, {HistoryRange::month, false}};
  for (const auto& c : cases) {
    controller.selection()->setRange(c.range);
    main.runUntilIdle();
    EXPECT_EQ(hosting->movesSlidPixels(), c.moves) << minutesOf(c.range) << " minutes";
  }
  controller.windowWillClose();
}

// On a screen too small for its usual 1000 x 700 the window fits the available area and can
// still be made smaller than the screen, its content filling it.
TEST_F(DetailWindowControllerTest, OnASmallScreenTheWindowFitsAndCanBeMadeSmaller) {
  model.start();
  source->sendLive(1);
  testing::runPosted(main);
  controller.show(MachineID::thisMac());
  DesktopWindow& window = *controller.window();
  window.setAvailableArea(testing::kSmallScreen);
  testing::drainEvents();
  const Rect frame = window.frame(), area = testing::kSmallScreen;
  EXPECT_TRUE(frame.minX() >= area.minX() && frame.maxX() <= area.maxX() && frame.minY() >= area.minY() &&
              frame.maxY() <= area.maxY());
  QWidget& widget = *window.widget();
  const QSize smallest = widget.minimumSize(), largest = widget.maximumSize();
  EXPECT_LT(smallest.width(), largest.width());
  EXPECT_LT(smallest.height(), largest.height());
  widget.resize(smallest);
  testing::drainEvents();
  auto* hosting = widget.findChild<HostingView*>();
  ASSERT_TRUE(hosting);
  hosting->flush();
  EXPECT_EQ(hosting->size(), smallest);
  const AccessibilityNode tree = hosting->graph().accessibilityTree();
  const AccessibilityNode* options = tree.find("View options");
  ASSERT_TRUE(options);
  EXPECT_LE(options->frame.maxX(), smallest.width()) << "the top right corner is the window's";
  model.stop();
}

}  // namespace
}  // namespace vorbel
