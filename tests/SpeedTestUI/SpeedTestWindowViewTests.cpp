/*
 * Lays out, draws and operates the speed test window without a screen, against a demo model whose
 * state the tests mostly set by hand. The checks read sizes and labels from the accessibility
 * tree, compare drawn images and send key presses to a view graph. A view keeps a pointer to the
 * model, while a graph shows the state as of its last update, so the graph has to be updated and
 * laid out before its frames are read. Some pictures are also written out as test artifacts.
 */
#include "SpeedTestUI/SpeedTestWindowView.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>

#include "MonitorUI/Controls/AppButton.h"
#include "MonitorUI/PictureSheet.h"
#include "Platform/ViewKit/Interaction.h"
#include "Platform/ViewKit/Rendering.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "SpeedTestUI/SpeedTestCardLook.h"
#include "SpeedTestUI/SpeedTestSample.h"

namespace vorbel {
namespace {

using Kind = SpeedTestWindowModel::Phase::Kind;

// The model list is set directly, so no load has to be waited for. `main` is held by pointer and
// must outlive the returned model.
std::unique_ptr<SpeedTestWindowModel> demoModel(ManualExecutor& main) {
  SpeedTestWindowModel::Setup setup;
  // The demo's pauses return at once, so none of them takes real time.
  setup.demo = SpeedTestService::demo([](Duration, std::stop_token) { return true; });
  setup.isDemo = true;
  setup.main = &main;
  auto model = std::make_unique<SpeedTestWindowModel>(std::move(setup));
  model->models = SpeedTestModels::installed({"model-1"});
  model->selectedModel = std::string("model-1");
  model->reloadHistory();
  return model;
}

QImage picture(SpeedTestWindowModel& model, ColorScheme scheme, const std::string& name) {
  RenderOptions options;
  options.environment.colorScheme = scheme;
  // The third field asks for the form of the view that is meant for a picture.
  const QImage image = renderImage(View(SpeedTestWindowView{&model, {}, true}), options);
  writePng(image, test_support::artifactPath(name));
  return image;
}

TEST(SpeedTestWindowViewTests, WidensForAResultAndTheHistoryPane) {
  ManualExecutor main;
  auto model = demoModel(main);
  // Reused for the width checks below: it reads the model through its pointer, so each change of
  // tab or phase shows in the next contentWidth().
  SpeedTestWindowView view{model.get(), {}, true};
  EXPECT_EQ(view.contentWidth(), 560);
  model->tab = SpeedTestWindowModel::Tab::history;
  EXPECT_EQ(view.contentWidth(), 876);
  model->tab = SpeedTestWindowModel::Tab::test;
  model->phase = SpeedTestWindowModel::Phase::finished(SpeedTestSample::sustained());
  EXPECT_EQ(view.contentWidth(), 876);
  // Pictures have two pixels to the point, hence twice the width.
  EXPECT_EQ(picture(*model, ColorScheme::dark, "speed-test-window-result-dark.png").width(), 2 * 876);

  // Built by hand in the middle of a test, with one of three runs done: that gives 33 percent, and
  // run 2 as the one in progress.
  SpeedTestRunning running("model-1", SpeedTestMode::quick);
  running.apply(SpeedTestProgress::warmingUp());
  running.apply(SpeedTestProgress::measuredRun(1, 3, SpeedTestSample::clean().runs[0]));
  model->phase = SpeedTestWindowModel::Phase::runningWith(running);
  EXPECT_EQ(view.contentWidth(), 560);
  const AccessibilityNode tree = accessibilityTree(View(view));
  EXPECT_NE(tree.outline().find("Run 2 of 3 is running., 33 percent done, Run 1 of 3: 49.2 tok/s"), std::string::npos)
      << tree.outline();
  picture(*model, ColorScheme::light, "speed-test-window-running-light.png");

  model->tab = SpeedTestWindowModel::Tab::history;
  // Two picks, so that the history pane draws its comparison.
  model->select(model->history.get()[0].id);
  model->toggleCompare(model->history.get()[1].id);
  picture(*model, ColorScheme::dark, "speed-test-window-compare-dark.png");
  SpeedTestWindowView window{model.get(), {}, false, 500};
  // A height of 500 leaves a cap 80 lower, at 420; a view that is given no height has a cap of
  // 800.
  EXPECT_EQ(window.heightCap(), 420);
  EXPECT_EQ(SpeedTestWindowView{}.heightCap(), 800);
}

// The row under a result leaves the chosen card look, checkmark and all, as wide as the button
// wants: the save buttons and the gap before them take what is left.
TEST(SpeedTestWindowViewTests, TheChosenCardLookShowsItsWholeTitle) {
  ManualExecutor main;
  auto model = demoModel(main);
  model->phase = SpeedTestWindowModel::Phase::finished(SpeedTestSample::sustained());
  // Each look is tried as the chosen one, since their titles differ and the row has to make room
  // for any of them.
  for (const SpeedTestCardLook look : allCases<SpeedTestCardLook>()) {
    model->cardLook = look;
    ViewGraph window;
    window.update(View(SpeedTestWindowView{model.get(), {}, false, 1000}));
    window.layout({876, 800});
    const std::string name(title(look));
    const AccessibilityNode tree = window.accessibilityTree();
    const AccessibilityNode* chosen = tree.find(name);
    ASSERT_NE(chosen, nullptr) << name;
    // The same button outside any row gives the width it wants. The comparison allows one point,
    // because layout moves the edges to whole points.
    ViewGraph alone;
    alone.update(View(AppButton(name, AppButton::Size::regular, AppButton::Role::plain, std::nullopt, std::nullopt, false,
                                true, false, {})));
    EXPECT_NEAR(chosen->frame.width(), alone.idealSize().width, 1) << name << ", its edges on whole points";
  }
}

// However long the chosen model's name, the model row keeps its label and its run button as
// wide as beside a short name, inside the narrow window: the picker cuts the name instead, live
// and in a picture.
TEST(SpeedTestWindowViewTests, ALongModelNameLeavesTheLabelAndRunButtonWhole) {
  ManualExecutor main;
  auto model = demoModel(main);
  // The short name comes first, so the longer ones are measured against it.
  const std::vector<std::string> names{
      "model-1", "hf.co/SomeVeryLongOrganisationName/Some-Extremely-Long-Model-Name-With-Many-Parts-Instruct-GGUF:Q4_K_M",
      std::string(300, 'm')};
  for (const bool forPicture : {false, true}) {
    // Start empty for each form of the window, so a live width is not compared with one from a
    // picture.
    std::optional<double> labelWidth, runWidth;
    for (const std::string& name : names) {
      model->models = SpeedTestModels::installed({name});
      model->selectedModel = name;
      ViewGraph window;
      window.update(View(SpeedTestWindowView{model.get(), {}, forPicture, 1000}));
      window.layout({SpeedTestWindowView::narrowWidth, 800});
      // The leaves and the found nodes point into this tree, so it has to stay alive until the
      // checks are done.
      const AccessibilityNode tree = window.accessibilityTree();
      const std::vector<const AccessibilityNode*> leaves = tree.leaves();
      // Looks for the plain text, and skips any button that has the same label.
      const auto label = std::ranges::find_if(leaves, [](const AccessibilityNode* n) {
        return n->label == "Model" && !hasTrait(n->traits, AccessibilityTrait::isButton);
      });
      const AccessibilityNode* run = tree.find("Run Test");
      ASSERT_NE(label, leaves.end()) << tree.outline();
      ASSERT_NE(run, nullptr) << tree.outline();
      // Shortened so that a failure does not print a name of 300 letters.
      const std::string context = name.substr(0, 20) + (forPicture ? ", in a picture" : "");
      // Equal widths alone would not notice a button pushed out of the window, so its right edge
      // is checked against the padding too.
      EXPECT_LE(run->frame.maxX(), SpeedTestWindowView::narrowWidth - SpeedTestWindowView::padding) << context;
      // The first name is compared with itself and passes; after that each width must equal the
      // one before it, and so the first.
      EXPECT_DOUBLE_EQ((*label)->frame.width(), labelWidth.value_or((*label)->frame.width())) << context;
      EXPECT_DOUBLE_EQ(run->frame.width(), runWidth.value_or(run->frame.width())) << context;
      labelWidth = (*label)->frame.width();
      runWidth = run->frame.width();
    }
  }
}

// The window's view in a graph, worked from the keyboard; the menus it opens are kept.
struct KeyedWindow : ViewHost {
  static constexpr Size size{876, 800};
  ViewGraph graph;
  std::vector<MenuItem> menu;

  SpeedTestWindowModel* model;

  // The host is set before the first update. The graph keeps this object's address, so the window
  // must not be moved or copied.
  explicit KeyedWindow(SpeedTestWindowModel& model) : model(&model) {
    graph.setHost(this);
    show();
  }
  // Brings the graph up to date with the model. press() ends with it, so the stops and drawings
  // read afterwards show what the key did.
  void show() {
    graph.update(View(SpeedTestWindowView{model, {}, false, 1000}));
    graph.layout(size);
  }
  void press(Key key, KeyModifiers modifiers = KeyModifiers::none) {
    // Space also carries its character as text, while the other keys are sent with none.
    graph.handleKey({key, key == Key::space ? " " : "", modifiers});
    show();
  }
  std::vector<std::string> stops() const {
    std::vector<std::string> ids;
    for (const FocusStop& stop : graph.focusStops()) ids.push_back(stop.id);
    return ids;
  }
  QImage drawn() {
    QImage image(int(size.width), int(size.height), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Without the fill, two drawings of the same window could
    // differ.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    graph.draw(painter);
    return image;
  }
  void showMenu(const std::vector<MenuItem>& items, Point) override { menu = items; }
  void present(const void*, const Presentation&) override {}
  void dismiss(const void*) override {}
  // Ends the drag at once, so nothing is left waiting for it.
  void startDrag(const std::vector<DragItem>&, std::function<void()> ended) override { ended(); }
};

// Tab reaches every button and the model picker, in reading order, and the focus ring shows
// where it is; Space and Return press; the arrows move along Test and History, Quick and
// Sustained, and the card looks.
TEST(SpeedTestWindowKeys, TabReachesEveryControlAndSpaceReturnAndArrowsWorkThem) {
  ManualExecutor main;
  auto model = demoModel(main);
  KeyedWindow window(*model);
  EXPECT_EQ(window.stops(), (std::vector<std::string>{"Test", "History", "Model", "Run Test", "Quick", "Sustained"}));
  const QImage unfocused = window.drawn();
  window.press(Key::tab);
  EXPECT_EQ(window.graph.focusedId(), "Test");
  // Focus is the one thing that changed between the two drawings.
  EXPECT_NE(window.drawn(), unfocused) << "the focus ring shows";

  // The arrow moves the focus and the choice together, so the tab switches without a press.
  window.press(Key::rightArrow);
  EXPECT_EQ(model->tab.get(), SpeedTestWindowModel::Tab::history);
  EXPECT_EQ(window.graph.focusedId(), "History");
  const std::string first = model->history.get().at(0).id;
  const std::vector<std::string> historyStops = window.stops();
  // A history row offers three stops: the row itself, its Compare and its Delete.
  for (const std::string& stop : {first, first + " Compare", first + " Delete"})
    EXPECT_NE(std::ranges::find(historyStops, stop), historyStops.end()) << stop;
  // From History the next stop is the first row, which Space then selects.
  window.press(Key::tab);
  window.press(Key::space);
  EXPECT_EQ(model->historySelection.get(), std::vector<std::string>{first}) << "Space picks the focused row";
  // Back from the row to History, where the left arrow returns to Test.
  window.press(Key::tab, KeyModifiers::shift);
  window.press(Key::leftArrow);
  EXPECT_EQ(model->tab.get(), SpeedTestWindowModel::Tab::test);
  EXPECT_EQ(window.graph.focusedId(), "Test");

  window.press(Key::tab);
  window.press(Key::tab);
  EXPECT_EQ(window.graph.focusedId(), "Model");
  window.press(Key::space);
  ASSERT_EQ(window.menu.size(), 1u) << "Space opens the model picker";
  EXPECT_EQ(window.menu[0].title, "model-1");
  // Opening the menu left the focus on the picker, so two tabs go past Run Test to Quick.
  window.press(Key::tab);
  window.press(Key::tab);
  EXPECT_EQ(window.graph.focusedId(), "Quick");
  window.press(Key::rightArrow);
  EXPECT_EQ(model->mode.get(), SpeedTestMode::sustained);

  // The arrow left the focus on Sustained, so two steps back pass Quick and reach Run Test.
  window.press(Key::tab, KeyModifiers::shift);
  window.press(Key::tab, KeyModifiers::shift);
  EXPECT_EQ(window.graph.focusedId(), "Run Test");
  window.press(Key::returnKey);
  // The queue of `main` is not pumped in this test, so the run cannot finish by itself before it
  // is cancelled below.
  EXPECT_TRUE(model->isRunning());
  EXPECT_EQ(window.stops(), (std::vector<std::string>{"Test", "History", "Run Test"}))
      << "the picker and the modes wait for the run";
  EXPECT_EQ(window.graph.focusedId(), "Run Test") << "the stop stays as it turns into Cancel";
  // The same stop that started the run now ends it.
  window.press(Key::space);
  EXPECT_EQ(model->phase.get().kind, Kind::stopped);

  // Set directly, because the card looks appear with a finished result.
  model->phase = SpeedTestWindowModel::Phase::finished(SpeedTestSample::sustained());
  window.show();
  const std::vector<std::string> stops = window.stops();
  ASSERT_NE(std::ranges::find(stops, "Dark"), stops.end());
  EXPECT_EQ(*(std::ranges::find(stops, "Dark") + 1), "Light");
  ASSERT_TRUE(window.graph.focus(std::string(title(model->cardLook.get()))));
  const SpeedTestCardLook before = model->cardLook.get();
  // Moves right from Dark and left from any other look, so there is a neighbour to go to whichever
  // look the model starts with.
  window.press(before == SpeedTestCardLook::dark ? Key::rightArrow : Key::leftArrow);
  EXPECT_NE(model->cardLook.get(), before);
}

}  // namespace
}  // namespace vorbel
