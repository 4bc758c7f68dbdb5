// Editing the detail grid besides drag and drop: what each tile offers (moves, the other width,
// Hide), the context menu and the screen reader's actions making those edits, the edit bar's
// width toggle and Hide, the tray bringing a tile back; the machine switch; and the window's
// content filling a window smaller than its usual size, saying where every hidden chart went and
// keeping scrolled tiles clear of the corner button.
#include "MonitorUI/DetailWindow/DetailOptions.h"
#include "MonitorUI/DetailWindow/DetailTheme.h"
#include "MonitorUI/DetailWindow/DetailTileContent.h"
#include "MonitorUI/DetailWindow/DetailTileEdits.h"
#include "MonitorUI/DetailWindow/DetailView.h"
#include "MonitorUI/DetailWindow/MachineSwitch.h"
#include "Platform/ViewKit/Interaction.h"
#include "Platform/ViewKit/ScrollView.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "ZidedezUzar/Snapshot/SleepHolds.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace vorbel {
namespace {

using ID = DetailTileID;
using Edit = DetailTileEdit;

std::shared_ptr<DetailSelection> selectionWith(DetailLayout layout = DetailLayout::standard()) {
  return std::make_shared<DetailSelection>(MachineID::thisMac(), true, std::nullopt, nullptr, DetailChartSize::standard,
                                           std::move(layout), HistoryRange::fiveMinutes);
}

std::vector<ID> order(const DetailLayout& layout) {
  std::vector<ID> ids;
  for (const auto& e : layout.entries) ids.push_back(e.id);
  return ids;
}

// Records the menus a window would show.
struct MenuHost : ViewHost {
  std::vector<MenuItem> menu;
  std::optional<Presentation> popover;
  void showMenu(const std::vector<MenuItem>& items, Point) override { menu = items; }
  void present(const void*, const Presentation& p) override { popover = p; }
  void dismiss(const void*) override { popover.reset(); }
  void startDrag(const std::vector<DragItem>&, std::function<void()> ended) override { ended(); }
};

// The detail view laid out in a window 1000 x 700 (scrolling) or whole (a still render).
struct DetailScreen {
  std::shared_ptr<DetailSelection> selection;
  bool scrolls = true;
  Size windowSize = DetailView::minimumSize;
  MenuHost host;  // outlives the graph, which dismisses what it still presents as it closes
  ViewGraph graph{dark()};

  DetailScreen(std::shared_ptr<DetailSelection> s, bool scrolling) : selection(std::move(s)), scrolls(scrolling) {
    graph.setHost(&host);
    show();
  }
  static EnvironmentValues dark() {
    EnvironmentValues env;
    env.colorScheme = ColorScheme::dark;
    return env;
  }
  void show() {
    graph.update(View(DetailView{selection, scrolls}));
    graph.layout(scrolls ? windowSize : Size{1000, graph.sizeThatFits({1000.0, std::nullopt}).height});
  }
  AccessibilityNode tree() const { return graph.accessibilityTree(); }
  void press(Key key, KeyModifiers modifiers = KeyModifiers::none) {
    graph.handleKey({key, key == Key::space ? " " : "", modifiers});
    show();
  }
  // Right-clicks the middle of the element labelled `label`; false when there is none.
  bool rightClick(const std::string& label) {
    const AccessibilityNode t = tree();
    const AccessibilityNode* n = t.find(label);
    if (!n) return false;
    const Point at{n->frame.midX(), n->frame.midY()};
    for (auto kind : {PointerEvent::Kind::press, PointerEvent::Kind::release})
      graph.handlePointer({.kind = kind, .location = at, .button = PointerEvent::Button::secondary});
    return true;
  }
};

std::vector<std::string> actionNames(const AccessibilityNode& n) {
  std::vector<std::string> names;
  for (const auto& a : n.actions) names.push_back(a.name);
  return names;
}

TEST(DetailTileChoices, FollowPositionWidthAndHiding) {
  DetailLayout layout = DetailLayout::standard();
  layout.setWidth(DetailTileWidth::half, ID::memoryUsed);
  layout.hide(ID::sleepHolds);
  struct Case {
    ID id;
    DetailTileChoices expected;
  };
  const std::vector<Case> cases{
      {ID::cpuLoad, {false, true, DetailTileWidth::half}},     // first: only down
      {ID::coreLoadAll, {true, true, std::nullopt}},           // allows only full
      {ID::memoryUsed, {true, true, DetailTileWidth::full}},   // half now: full is the other
      {ID::chipPower, {true, false, DetailTileWidth::half}},   // last shown: the hidden tile after it does not count
      {ID::sleepHolds, {false, false, DetailTileWidth::half}},  // hidden: no moves
  };
  for (const Case& c : cases) EXPECT_EQ(DetailTileChoices::of(layout, c.id), c.expected) << rawValue(c.id);
  EXPECT_EQ(DetailTileChoices::of(DetailLayout{}, ID::network), (DetailTileChoices{false, false, DetailTileWidth::half}))
      << "a tile the layout lacks counts as full width";

  EXPECT_EQ(detailTileAccessibilityEdits(layout, ID::cpuLoad), (std::vector<Edit>{Edit::moveDown, Edit::halfWidth, Edit::hide}));
  EXPECT_EQ(detailTileAccessibilityEdits(layout, ID::coreLoadAll), (std::vector<Edit>{Edit::moveUp, Edit::moveDown, Edit::hide}));
  EXPECT_EQ(detailTileAccessibilityEdits(layout, ID::memoryUsed),
            (std::vector<Edit>{Edit::moveUp, Edit::moveDown, Edit::fullWidth, Edit::hide}));
}

TEST(DetailTileMenus, ListTheEditsInOrderAndMakeThem) {
  auto s = selectionWith();
  auto titles = [&](ID id) {
    std::vector<std::string> out;
    for (const MenuItem& m : detailTileMenu(s, id)) out.push_back(m.separator ? "--" : m.title + (m.enabled ? "" : " (off)"));
    return out;
  };
  EXPECT_EQ(titles(ID::cpuLoad), (std::vector<std::string>{"Move Up (off)", "Move Down", "Half Width", "--", "Hide"}));
  EXPECT_EQ(titles(ID::coreLoadAll), (std::vector<std::string>{"Move Up", "Move Down", "--", "Hide"}));
  EXPECT_EQ(titles(ID::sleepHolds), (std::vector<std::string>{"Move Up", "Move Down (off)", "Half Width", "--", "Hide"}));

  detailTileMenu(s, ID::cpuLoad)[2].action();
  EXPECT_EQ(s->layout().entry(ID::cpuLoad)->width, DetailTileWidth::half);
  EXPECT_EQ(titles(ID::cpuLoad)[2], "Full Width");
  detailTileMenu(s, ID::cpuLoad)[1].action();
  EXPECT_EQ(order(s->layout())[1], ID::cpuLoad);
  detailTileMenu(s, ID::cpuLoad).back().action();
  EXPECT_TRUE(s->layout().entry(ID::cpuLoad)->isHidden);

  // A move away from the standard layout drops a reset's undo point.
  s->resetLayout();
  ASSERT_TRUE(s->layoutBeforeReset());
  applyDetailTileEdit(*s, ID::network, Edit::moveUp, false);
  EXPECT_FALSE(s->layoutBeforeReset());
}

TEST(DetailTileMenus, ARightClickOnACardInTheWindowShowsItsMenuAndAStillRenderHasNone) {
  DetailScreen window(selectionWith(), true);
  ASSERT_TRUE(window.rightClick("GPU active"));
  ASSERT_EQ(window.host.menu.size(), 5u);
  window.host.menu[0].action();
  EXPECT_EQ(order(window.selection->layout()).front(), ID::gpuLoad);

  DetailScreen still(selectionWith(), false);
  ASSERT_TRUE(still.rightClick("GPU active"));
  EXPECT_TRUE(still.host.menu.empty());
}

TEST(DetailTileAccessibility, EveryCardOffersItsEditsWhetherOrNotEditing) {
  for (const bool editing : {false, true}) {
    auto s = selectionWith();
    s->setIsEditingLayout(editing);
    DetailScreen screen(s, false);
    const AccessibilityNode tree = screen.tree();
    const AccessibilityNode* network = tree.find("Network");
    ASSERT_NE(network, nullptr) << editing;
    EXPECT_EQ(actionNames(*network), (std::vector<std::string>{"Move Up", "Move Down", "Half Width", "Hide"})) << editing;
    EXPECT_EQ(actionNames(*tree.find("Core load, all cores")), (std::vector<std::string>{"Move Up", "Move Down", "Hide"}));
    EXPECT_TRUE(network->perform("Move Up"));
    const std::vector<ID> now = order(s->layout());
    EXPECT_EQ(now[9], ID::network) << "swapped with the tile before it";
    EXPECT_EQ(now[10], ID::memoryUsed);
  }
}

TEST(DetailEditBars, TheWidthToggleHideAndTheTrayEditTheLayout) {
  auto s = selectionWith();
  s->setIsEditingLayout(true);
  DetailScreen screen(s, false);
  AccessibilityNode tree = screen.tree();
  ASSERT_NE(tree.find("Hide Network"), nullptr);
  const AccessibilityNode* half = tree.find("Half width");
  ASSERT_NE(half, nullptr) << "the first tile that allows two widths has a toggle";
  EXPECT_TRUE(hasTrait(tree.find("Full width")->traits, AccessibilityTrait::isSelected));
  EXPECT_TRUE(half->perform("press"));
  EXPECT_EQ(s->layout().entry(ID::cpuLoad)->width, DetailTileWidth::half);

  screen.show();
  tree = screen.tree();
  EXPECT_NE(tree.find("Full until a half chart is next to it"), nullptr) << "a half tile alone says why it is full";
  EXPECT_NE(tree.find("Nothing is hidden. A chart's Hide button puts it here."), nullptr);
  EXPECT_TRUE(tree.find("Hide GPU active")->perform("press"));
  screen.show();
  tree = screen.tree();
  const AccessibilityNode* chip = tree.find("Show GPU active");
  ASSERT_NE(chip, nullptr);
  EXPECT_TRUE(chip->perform("press"));
  EXPECT_FALSE(s->layout().entry(ID::gpuLoad)->isHidden);
  EXPECT_EQ(order(s->layout())[1], ID::gpuLoad) << "back in its old place";
}

// A screen too small for the window's usual 1000 x 700 cuts the window down; what it hosts then
// fills it, so the tiles scroll within it rather than running past its edges.
TEST(DetailWindowContent, FillsAWindowSmallerThanItsUsualSize) {
  ViewGraph graph(DetailScreen::dark());
  graph.update(View(DetailWindowRoot{selectionWith(), std::make_shared<ScrollPosition>()}));
  for (const Size window : {Size{1000, 575}, Size{510, 279}, Size{1000, 700}, Size{1400, 900}}) {
    const Size fitted = graph.sizeThatFits(ProposedSize{window.width, window.height});
    EXPECT_EQ(fitted.width, window.width) << window.width << " x " << window.height;
    EXPECT_EQ(fitted.height, window.height) << window.width << " x " << window.height;
  }
}

// With every chart hidden the window says, in its middle, how to bring them back, and the
// options button stays; while editing, the hint and the tray of hidden charts stand there
// instead, and a reset brings the charts back in place of the note.
TEST(DetailWindowContent, SaysHowToBringTheChartsBackWhenAllAreHidden) {
  const std::string note(DetailView::allHiddenNote);
  DetailLayout allHidden = DetailLayout::standard();
  for (const DetailLayoutEntry& e : DetailLayout::standard().entries) allHidden.hide(e.id);
  DetailScreen window(selectionWith(allHidden), true);
  const AccessibilityNode tree = window.tree();
  const AccessibilityNode* shown = tree.find(note);
  ASSERT_NE(shown, nullptr);
  EXPECT_NEAR(shown->frame.midX(), DetailView::minimumSize.width / 2, 1);
  EXPECT_NEAR(shown->frame.midY(), DetailView::minimumSize.height / 2, 1);
  EXPECT_NE(tree.find("View options"), nullptr);
  EXPECT_NE(DetailScreen(selectionWith(allHidden), false).tree().find(note), nullptr) << "a still render";

  window.selection->setIsEditingLayout(true);
  window.show();
  EXPECT_EQ(window.tree().find(note), nullptr) << "editing shows the tray instead";
  window.selection->setIsEditingLayout(false);
  window.selection->resetLayout();
  window.show();
  EXPECT_EQ(window.tree().find(note), nullptr) << "the charts are back";
  EXPECT_EQ(DetailScreen(selectionWith(), true).tree().find(note), nullptr);
}

// A still render of the grid (a picture of the window) holds every tile whole at the height it
// measured, each tile no taller than it is on its own, as in the scrolling window.
TEST(DetailWindowContent, AStillRenderHoldsEveryTileAtItsOwnHeight) {
  auto selection = selectionWith();
  selection->setSleepHolds(SleepHolds{{{1, "Video Editor", std::nullopt, {SleepHolds::Kind::macAwake}},
                                       {2, "Terminal", std::nullopt, {SleepHolds::Kind::macAwake}}},
                                      true});
  DetailScreen still(selection, false);
  DetailScreen window(selection, true);
  window.windowSize = {1000, 20000};
  window.show();
  const double height = still.graph.sizeThatFits({1000.0, std::nullopt}).height;
  const AccessibilityNode stillTree = still.tree(), windowTree = window.tree();
  std::size_t tiles = 0;
  for (const auto& tile : stillTree.children) {
    if (tile.label.empty() || tile.children.empty()) continue;
    ++tiles;
    EXPECT_LE(tile.frame.maxY(), height) << tile.label;
    const AccessibilityNode* own = windowTree.find(tile.label);
    ASSERT_TRUE(own) << tile.label;
    EXPECT_NEAR(tile.frame.height(), own->frame.height(), 0.5) << tile.label;
  }
  EXPECT_EQ(tiles, DetailLayout::standard().rows().size());
}

// The corner button floats over the grid; scrolled tiles and their edit bars pass below its
// strip, never under it: above the scrolled grid the window shows only its background and the
// button, whether the button is Done or the options.
TEST(DetailWindowContent, ScrolledTilesStayClearOfTheCornerButton) {
  for (const bool editing : {true, false}) {
    const auto selection = selectionWith();
    selection->setIsEditingLayout(editing);
    const auto position = std::make_shared<ScrollPosition>();
    ViewGraph graph(DetailScreen::dark());
    graph.update(View(DetailView{selection, true, position}));
    graph.layout(DetailView::minimumSize);
    position->scrollTo(400);
    graph.layout(DetailView::minimumSize);
    ASSERT_EQ(position->offset(), 400);
    const AccessibilityNode tree = graph.accessibilityTree();
    const AccessibilityNode* button = tree.find(editing ? "Done" : "View options");
    ASSERT_NE(button, nullptr) << editing;
    QImage image(int(DetailView::minimumSize.width), int(DetailView::minimumSize.height), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    graph.draw(painter);
    painter.end();
    const Rect buttonWithEdge = button->frame.insetBy(-2, -2);  // its glass edge spills a pixel
    const QColor background = image.pixelColor(0, 0);
    int covered = 0;
    for (int y = 0; y < int(Theme::Spacing::detailTopInset) - 1; ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (buttonWithEdge.contains({x + 0.5, y + 0.5})) continue;
        const QColor c = image.pixelColor(x, y);
        if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                std::abs(c.blue() - background.blue()) > 6)
          ++covered;
      }
    }
    EXPECT_EQ(covered, 0) << (editing ? "Done" : "options");
  }
}

TEST(MachineSwitches, PickOnlyEnabledMachines) {
  const std::vector<DetailMachineOption> machines{{MachineID::thisMac(), "This computer", "laptopcomputer", std::nullopt},
                                                  {MachineID{"studio"}, "Studio", "desktopcomputer", std::nullopt},
                                                  {MachineID{"server"}, "Server", "desktopcomputer", "Offline"}};
  EXPECT_EQ(DetailMachineOption::selection(MachineID{"studio"}, machines), MachineID{"studio"});
  EXPECT_EQ(DetailMachineOption::selection(MachineID{"server"}, machines), MachineID::thisMac()) << "disabled: the first enabled";
  EXPECT_EQ(DetailMachineOption::selection(MachineID{"gone"}, machines), MachineID::thisMac());
  EXPECT_EQ(DetailMachineOption::selection(MachineID{"gone"}, {machines[2]}), MachineID{"gone"}) << "none enabled: unchanged";

  MachineID picked = MachineID::thisMac();
  ViewGraph g;
  auto show = [&] {
    g.update(MachineSwitch{machines, Binding<MachineID>([&] { return picked; }, [&](MachineID m) { picked = std::move(m); })});
    g.layout(g.idealSize());
    return g.accessibilityTree();
  };
  AccessibilityNode tree = show();
  EXPECT_TRUE(hasTrait(tree.find("This computer")->traits, AccessibilityTrait::isSelected));
  EXPECT_FALSE(hasTrait(tree.find("Studio")->traits, AccessibilityTrait::isSelected));
  EXPECT_TRUE(tree.find("Studio")->perform("press"));
  EXPECT_EQ(picked, MachineID{"studio"});
  tree = show();
  EXPECT_TRUE(hasTrait(tree.find("Studio")->traits, AccessibilityTrait::isSelected));
  const AccessibilityNode* server = tree.find("Server");
  ASSERT_NE(server, nullptr);
  EXPECT_FALSE(server->isEnabled);
  server->perform("press");
  EXPECT_EQ(picked, MachineID{"studio"}) << "a machine with a note cannot be picked";

  // The options show the switch only for two or more machines.
  auto s = selectionWith();
  ViewGraph one, three;
  one.update(DetailOptionsPopover{s, false});
  three.update(DetailOptionsPopover{s, false, machines});
  EXPECT_EQ(one.accessibilityTree().find("Machine"), nullptr);
  EXPECT_EQ(one.accessibilityTree().leaves().front()->label, "Time");
  EXPECT_EQ(three.accessibilityTree().leaves().front()->label, "Machine");
  EXPECT_NE(three.accessibilityTree().find("Studio"), nullptr);
}


std::vector<std::string> stopsOf(const ViewGraph& graph) {
  std::vector<std::string> ids;
  for (const FocusStop& stop : graph.focusStops()) ids.push_back(stop.id);
  return ids;
}

bool hasStop(const ViewGraph& graph, const std::string& id) {
  const std::vector<std::string> ids = stopsOf(graph);
  return std::ranges::find(ids, id) != ids.end();
}

// The options button is the window's stop; its popover's range, chart size and commands are
// stops worked by Space and the arrows.
TEST(DetailKeys, TheOptionsAndThePopoverAreWorkedFromTheKeyboard) {
  auto s = selectionWith();
  DetailScreen window(s, true);
  EXPECT_EQ(stopsOf(window.graph), std::vector<std::string>{"View options"});
  window.press(Key::tab);
  window.press(Key::space);
  ASSERT_TRUE(window.host.popover) << "Space opens the options";

  ViewGraph popover(DetailScreen::dark());
  const auto show = [&] {
    popover.update(window.host.popover->content);
    popover.layout(popover.idealSize());
  };
  const auto press = [&](Key key) {
    popover.handleKey({key, key == Key::space ? " " : "", KeyModifiers::none});
    show();
  };
  show();
  const std::vector<std::string> stops = stopsOf(popover);
  ASSERT_FALSE(stops.empty());
  EXPECT_EQ(stops.front(), "History range: 5 min");
  EXPECT_EQ(stops.back(), "Edit layout") << "Reset layout waits for a change";
  press(Key::tab);
  press(Key::rightArrow);
  EXPECT_EQ(s->range(), HistoryRange::hour);
  ASSERT_TRUE(popover.focus("Chart size"));
  press(Key::rightArrow);
  press(Key::upArrow);
  EXPECT_EQ(s->chartSize().percent(), 120);
  press(Key::leftArrow);
  EXPECT_EQ(s->chartSize().percent(), 110);
  press(Key::tab);
  EXPECT_EQ(popover.focusedId(), "Edit layout");
  press(Key::space);
  EXPECT_TRUE(s->isEditingLayout());
}

// While the layout is edited, every edit a drag, a right click or the edit bar makes is a stop:
// a chart's name moves it up and down with the arrows, the width toggle, Hide and the hidden
// charts' chips are pressed with Space or Return, and the options button, now Done, ends it.
TEST(DetailKeys, TheLayoutIsEditedFromTheKeyboard) {
  auto s = selectionWith();
  s->setIsEditingLayout(true);
  DetailScreen window(s, true);
  window.windowSize.height = 20000;  // every chart and the tray of hidden ones in view
  window.show();
  const ID second = order(s->layout())[1];
  ASSERT_TRUE(window.graph.focus(title(second)));
  window.press(Key::upArrow);
  EXPECT_EQ(order(s->layout()).front(), second);
  EXPECT_EQ(window.graph.focusedId(), title(second)) << "the focus moves with the chart";
  window.press(Key::downArrow);
  EXPECT_EQ(order(s->layout())[1], second);

  ASSERT_TRUE(window.graph.focus(title(ID::cpuLoad) + " Full width"));
  window.press(Key::leftArrow);
  EXPECT_EQ(s->layout().entry(ID::cpuLoad)->width, DetailTileWidth::half);
  ASSERT_TRUE(window.graph.focus("Hide " + title(ID::gpuLoad)));
  window.press(Key::space);
  EXPECT_TRUE(s->layout().entry(ID::gpuLoad)->isHidden);
  ASSERT_TRUE(window.graph.focus("Show " + title(ID::gpuLoad)));
  window.press(Key::returnKey);
  EXPECT_FALSE(s->layout().entry(ID::gpuLoad)->isHidden);

  EXPECT_TRUE(hasStop(window.graph, "View options"));
  ASSERT_TRUE(window.graph.focus("View options"));
  window.press(Key::space);
  EXPECT_FALSE(s->isEditingLayout()) << "Done";
  EXPECT_FALSE(hasStop(window.graph, title(second))) << "names are stops only while editing";
}

// A chart moved with the arrows stays in view: the grid scrolls by as little as shows its whole
// card, below the strip of the corner button, and its name keeps the focus.
TEST(DetailKeys, AChartMovedWithTheArrowsStaysInView) {
  auto s = selectionWith();
  s->setIsEditingLayout(true);
  DetailScreen window(s, true);
  ASSERT_TRUE(window.graph.focus(title(ID::cpuLoad)));
  const double top = Theme::Spacing::detailTopInset, bottom = window.windowSize.height;
  struct Step {
    KeyPress key;
    double wheelFirst;               // points the grid is scrolled by before the key
    std::size_t place;               // where the chart is then in the layout
    std::optional<double> cardEdge;  // its top or bottom edge, where the least scroll puts it
  };
  const std::vector<Step> steps{{{Key::downArrow}, 0, 1, bottom},
                                {{Key::downArrow, "", KeyModifiers::option}, 0, 2, bottom},
                                {{Key::downArrow}, 0, 3, bottom},
                                {{Key::upArrow}, 0, 2, std::nullopt},  // shown whole where it lands
                                {{Key::upArrow}, 400, 1, top}};
  for (const Step& step : steps) {
    window.graph.handlePointer({.kind = PointerEvent::Kind::scroll, .location = {500, 400}, .scrollDelta = {0, step.wheelFirst}});
    window.press(step.key.key, step.key.modifiers);
    ASSERT_EQ(order(s->layout())[step.place], ID::cpuLoad);
    EXPECT_EQ(window.graph.focusedId(), title(ID::cpuLoad)) << "at place " << step.place;
    const AccessibilityNode t = window.tree();
    const AccessibilityNode* card = t.find(title(ID::cpuLoad));
    ASSERT_NE(card, nullptr) << "at place " << step.place;
    EXPECT_GE(card->frame.minY(), top - 0.5) << "at place " << step.place;
    EXPECT_LE(card->frame.maxY(), bottom + 0.5) << "at place " << step.place;
    if (step.cardEdge) {
      EXPECT_NEAR(*step.cardEdge == top ? card->frame.minY() : card->frame.maxY(), *step.cardEdge, 0.5)
          << "at place " << step.place;
    }
  }
}

// Ending editing from the keyboard while a chart's name holds the focus hands it to the corner
// button, which the window keeps: the keys never land nowhere.
TEST(DetailKeys, EndingEditingFromAChartsNameFocusesTheCornerButton) {
  for (const Key end : {Key::escape, Key::returnKey}) {
    auto s = selectionWith();
    s->setIsEditingLayout(true);
    DetailScreen window(s, true);
    ASSERT_TRUE(window.graph.focus(title(ID::gpuLoad)));
    window.press(end);
    EXPECT_FALSE(s->isEditingLayout()) << int(end);
    EXPECT_EQ(window.graph.focusedId(), "View options") << int(end);
  }
}

// What the edit hint says a right click does, the Menu key or Shift+F10 does on a chart's name:
// the chart's menu opens, and its items move the chart.
TEST(DetailKeys, TheMenuKeyOpensAChartsMenuFromItsName) {
  for (const KeyModifiers modifiers : {KeyModifiers::none, KeyModifiers::shift}) {
    auto s = selectionWith();
    s->setIsEditingLayout(true);
    DetailScreen window(s, true);
    ASSERT_TRUE(window.graph.focus(title(ID::cpuLoad)));
    window.press(modifiers == KeyModifiers::shift ? Key::f10 : Key::menu, modifiers);
    std::vector<std::string> titles;
    for (const MenuItem& m : window.host.menu) titles.push_back(m.separator ? "--" : m.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Move Up", "Move Down", "Half Width", "--", "Hide"}));
    ASSERT_GE(window.host.menu.size(), 2u);
    window.host.menu[1].action();
    EXPECT_EQ(order(s->layout())[1], ID::cpuLoad);
  }
}

}  // namespace
}  // namespace vorbel
