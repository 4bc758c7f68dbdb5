// The alert rules editor, the floating panel header and the name edit of the floating panel
// page, driven by synthetic keys; the preview's measuring; the focus stops the settings
// self-check looks for; pictures of the pages.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "MonitorModel/Settings/AlertRuleEdits.h"
#include "MonitorUI/Settings/FloatingPanelHeader.h"
#include "MonitorUI/Settings/MenuBarPage.h"
#include "Platform/ViewKit/Interaction.h"
#include "tests/MonitorUI/MachineFixtures.h"
#include "tests/MonitorUI/PictureSheet.h"
#include "tests/MonitorUI/Settings/SettingsFixture.h"

namespace vorbel {
namespace {

using test_support::HostedSettings;
using test_support::SettingsFixture;

bool hasStop(const SettingsNavigation& navigation, const std::string& id) {
  const auto order = navigation.focusOrder();
  return std::find(order.begin(), order.end(), id) != order.end();
}

// This machine, live, running these apps, the first also the busiest.
MachineBoard boardWithApps(const std::vector<AlertApp>& busiestFirst) {
  MetricsSnapshot snapshot = test_support::snapshotAt(0);
  ProcessStats processes;
  if (!busiestFirst.empty()) {
    const AlertApp& busiest = busiestFirst.front();
    processes.topByCPU.push_back({.pid = 1, .name = busiest.name, .bundleID = busiest.bundleID});
  }
  processes.allApps = busiestFirst;
  snapshot.processes = processes;
  return test_support::boardOf({test_support::liveEntry(snapshot)});
}

// "Builder" (the busiest) and then "Tool 1" and on, `count` apps in all.
std::vector<AlertApp> builderAndTools(int count) {
  std::vector<AlertApp> all{{"Builder", "org.example.builder"}};
  for (int i = 1; i < count; ++i) all.push_back({"Tool " + std::to_string(i), std::nullopt});
  return all;
}

struct AlertsWindow {
  SettingsFixture f;
  std::vector<bool> told;
  MachineBoard board;
  std::unique_ptr<HostedSettings> window;

  explicit AlertsWindow(int apps) : board(boardWithApps(builderAndTools(apps))) {
    f.navigation.show(SettingsPage::alerts);
    window = std::make_unique<HostedSettings>(root());
  }
  View root() {
    SettingsView view = f.view();
    view.board = [this] { return board; };
    view.appPickerOpened = [this](bool open) { told.push_back(open); };
    return View(view);
  }
  // A new sample: the window is drawn again from it.
  void sample(const std::vector<AlertApp>& busiestFirst) {
    board = boardWithApps(busiestFirst);
    window->graph.update(root());
    window->settle();
  }
  void press(const std::string& id) {
    f.navigation.focus(id);
    window->settle();
    window->key(Key::space);
  }
  // The names of the apps the open picker of `rule` lists, in order.
  std::vector<std::string> listed(const std::string& rule) const {
    std::vector<std::string> names;
    const std::string prefix = rule + ".app.";
    for (const std::string& stop : f.navigation.focusOrder()) {
      if (stop.starts_with(prefix) && stop != prefix + "open" && stop != prefix + "search")
        names.push_back(stop.substr(prefix.size()));
    }
    return names;
  }
  // An app rule with its picker open.
  std::string openAppRule() {
    press("alertRules.add");
    const std::string rule = AlertRuleEdits::prefix(f.settings.alertRules().back().id);
    press(rule + ".stat.App");
    press(rule + ".app.open");
    return rule;
  }
};

TEST(AlertRulesKeys, AddAnAppRulePickAnAppAndEscapeClosesThePicker) {
  AlertsWindow w(12);
  w.press("alertRules.add");
  ASSERT_EQ(w.f.settings.alertRules().size(), 1u);
  const std::string rule = AlertRuleEdits::prefix(w.f.settings.alertRules()[0].id);
  for (const char* suffix : {".stat.CPU", ".direction.Above", ".value.less", ".value.value", ".value.more",
                             ".seconds.less", ".seconds.value", ".seconds.more", ".remove.button"}) {
    EXPECT_TRUE(hasStop(w.f.navigation, rule + suffix)) << suffix;
  }
  EXPECT_FALSE(hasStop(w.f.navigation, rule + ".app.open")) << "a CPU rule names no app";

  w.press(rule + ".seconds.more");
  EXPECT_EQ(w.f.settings.alertRules()[0].seconds, 15);
  w.press(rule + ".stat.App");
  EXPECT_EQ(w.f.settings.alertRules()[0].title(), "App CPU is above 100%");

  w.press(rule + ".app.open");
  EXPECT_EQ(w.told, std::vector<bool>{true});
  EXPECT_EQ(w.f.navigation.focused(), rule + ".app.search") << "the search field takes the keyboard";
  w.window->graph.handleKey(KeyPress::typed("1"));
  w.window->settle();
  EXPECT_TRUE(hasStop(w.f.navigation, rule + ".app.Tool 1"));
  EXPECT_TRUE(hasStop(w.f.navigation, rule + ".app.Tool 11"));
  EXPECT_FALSE(hasStop(w.f.navigation, rule + ".app.org.example.builder"));

  w.press(rule + ".app.Tool 11");
  EXPECT_EQ(w.f.settings.alertRules()[0].app, (AlertApp{"Tool 11", std::nullopt}));
  EXPECT_TRUE(hasStop(w.f.navigation, rule + ".app.Tool 1")) << "the picker and its search stay";

  EXPECT_TRUE(w.f.navigation.stepBack());
  w.window->settle();
  EXPECT_FALSE(hasStop(w.f.navigation, rule + ".app.search"));
  EXPECT_EQ(w.told, (std::vector<bool>{true, false}));

  w.press(rule + ".app.open");  // opened again, the search starts empty
  EXPECT_TRUE(hasStop(w.f.navigation, rule + ".app.org.example.builder"));
}

TEST(AlertRulesKeys, EightRulesTakeAddAwayAndRemovingOneBringsItBack) {
  AlertsWindow w(3);
  for (int i = 0; i < 8; ++i) w.press("alertRules.add");
  EXPECT_EQ(w.f.settings.alertRules().size(), 8u);
  EXPECT_FALSE(hasStop(w.f.navigation, "alertRules.add"));
  w.press(AlertRuleEdits::prefix(w.f.settings.alertRules()[2].id) + ".remove.button");
  EXPECT_EQ(w.f.settings.alertRules().size(), 7u);
  EXPECT_TRUE(hasStop(w.f.navigation, "alertRules.add"));
}

TEST(AlertRulesKeys, ASmallListHasNoSearchField) {
  AlertsWindow w(11);
  w.press("alertRules.add");
  const std::string rule = AlertRuleEdits::prefix(w.f.settings.alertRules()[0].id);
  w.press(rule + ".stat.App");
  w.press(rule + ".app.open");
  EXPECT_FALSE(hasStop(w.f.navigation, rule + ".app.search"));
  EXPECT_TRUE(hasStop(w.f.navigation, rule + ".app.Tool 10"));
}

// The busiest app changes from sample to sample; the open list keeps its order, so a click
// lands on the app it was aimed at. New apps join at the end; one that ended keeps its place.
TEST(AlertRulesKeys, TheOpenPickersRowsKeepTheirPlacesFromSampleToSample) {
  AlertsWindow w(3);
  const std::string rule = w.openAppRule();
  const std::vector<std::string> opened{"org.example.builder", "Tool 1", "Tool 2"};
  ASSERT_EQ(w.listed(rule), opened);
  w.sample({{"Tool 2", std::nullopt}, {"Tool 3", std::nullopt}, {"Builder", "org.example.builder"}});
  EXPECT_EQ(w.listed(rule), (std::vector<std::string>{"org.example.builder", "Tool 1", "Tool 2", "Tool 3"}));
  w.sample({{"Tool 4", std::nullopt}, {"Tool 3", std::nullopt}, {"Tool 2", std::nullopt}});
  EXPECT_EQ(w.listed(rule), (std::vector<std::string>{"org.example.builder", "Tool 1", "Tool 2", "Tool 3", "Tool 4"}));

  w.press(rule + ".app.open");  // closed, then opened on the newest sample's order
  w.press(rule + ".app.open");
  EXPECT_EQ(w.listed(rule), (std::vector<std::string>{"Tool 4", "Tool 3", "Tool 2"}));
}

// Space on Rename puts the active layout's name into an edit field.
void startRename(SettingsFixture& f, HostedSettings& window) {
  f.navigation.focus("floatingPanel.renameButton");
  window.settle();
  window.key(Key::space);
}

// The focus is on `id`, in the navigation and in the control that takes the keys, and the next
// Tab goes on to `afterTab`.
void expectKeysOnThenTabTo(SettingsFixture& f, HostedSettings& window, const std::string& id, const std::string& afterTab) {
  EXPECT_EQ(f.navigation.focused(), id);
  EXPECT_EQ(window.graph.focusedId(), id) << "the control itself takes the keys";
  f.navigation.moveFocus(false);
  window.settle();
  EXPECT_EQ(f.navigation.focused(), afterTab);
}

TEST(FloatingPanelPageKeys, RenameCommitsOnReturnAndEscapeKeepsTheName) {
  SettingsFixture f;
  f.settings.changeFloatingPanelLayouts([](FloatingPanelLayouts& l) { l.add({}, "Mine", "mine"); });
  f.navigation.show(SettingsPage::floatingPanel);
  HostedSettings window(View(f.view()));
  startRename(f, window);
  EXPECT_EQ(f.navigation.focused(), "floatingPanel.rename");
  EXPECT_FALSE(hasStop(f.navigation, "floatingPanel.picker")) << "the name field takes the picker's place";
  window.graph.handleKey(KeyPress::typed("s"));
  window.key(Key::returnKey);
  EXPECT_EQ(f.settings.floatingPanelLayouts().active().name, "Mines");
  EXPECT_TRUE(hasStop(f.navigation, "floatingPanel.picker"));

  startRename(f, window);
  window.graph.handleKey(KeyPress::typed("x"));
  window.settle();
  EXPECT_TRUE(f.navigation.stepBack());
  window.settle();
  EXPECT_EQ(f.settings.floatingPanelLayouts().active().name, "Mines");
  EXPECT_TRUE(hasStop(f.navigation, "floatingPanel.picker"));
  EXPECT_FALSE(f.navigation.stepBack());
}

// Return and Escape end the edit with the keys back on Rename, so Tab goes on from there; Tab out
// of the field leaves the focus where Tab put it.
TEST(FloatingPanelPageKeys, EndingANameEditLeavesTheFocusOnAControl) {
  struct Case {
    const char* name;
    std::function<void(SettingsFixture&, HostedSettings&)> end;
    std::string layoutName;
    std::string focused;
    std::string afterTab;
  };
  const Case cases[] = {
      {"Return", [](SettingsFixture&, HostedSettings& w) { w.key(Key::returnKey); }, "Minex",
       "floatingPanel.renameButton", "floatingPanel.delete"},
      {"Escape", [](SettingsFixture& f, HostedSettings&) { EXPECT_TRUE(f.navigation.stepBack()); }, "Mine",
       "floatingPanel.renameButton", "floatingPanel.delete"},
      {"Tab", [](SettingsFixture& f, HostedSettings&) { f.navigation.moveFocus(false); }, "Minex", "floatingPanel.new",
       "floatingPanel.duplicate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsFixture f;
    f.settings.changeFloatingPanelLayouts([](FloatingPanelLayouts& l) { l.add({}, "Mine", "mine"); });
    f.navigation.show(SettingsPage::floatingPanel);
    HostedSettings window(View(f.view()));
    startRename(f, window);
    window.graph.handleKey(KeyPress::typed("x"));
    c.end(f, window);
    window.settle();
    EXPECT_EQ(f.settings.floatingPanelLayouts().active().name, c.layoutName);
    expectKeysOnThenTabTo(f, window, c.focused, c.afterTab);
  }
}

// A list closed with the keys on one of its choices, by Escape or by a pick, hands them back to
// the button that opened it, so Tab goes on from there.
TEST(FloatingPanelPageKeys, ClosingAListGivesTheKeysBackToItsButton) {
  struct Case {
    const char* name;
    std::string opener;
    std::string choice;
    bool picks;  // Space on the choice; else Escape
    std::string afterTab;
  };
  const Case cases[] = {
      {"Escape on a layout", "floatingPanel.picker", "floatingPanel.layout.mine", false, "floatingPanel.new"},
      {"a layout picked", "floatingPanel.picker", "floatingPanel.layout.mine", true, "floatingPanel.new"},
      {"Escape on a starter", "floatingPanel.new", "floatingPanel.starter.blank", false, "floatingPanel.duplicate"},
      {"a starter picked", "floatingPanel.new", "floatingPanel.starter.blank", true, "floatingPanel.duplicate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsFixture f;
    f.settings.changeFloatingPanelLayouts([](FloatingPanelLayouts& l) { l.add({}, "Mine", "mine"); });
    f.navigation.show(SettingsPage::floatingPanel);
    HostedSettings window(View(f.view()));
    f.navigation.focus(c.opener);
    window.settle();
    window.key(Key::space);
    f.navigation.focus(c.choice);
    window.settle();
    ASSERT_EQ(window.graph.focusedId(), c.choice);
    if (c.picks)
      window.key(Key::space);
    else
      EXPECT_TRUE(f.navigation.stepBack());
    window.settle();
    EXPECT_FALSE(hasStop(f.navigation, c.choice)) << "the list is closed";
    expectKeysOnThenTabTo(f, window, c.opener, c.afterTab);
  }
}

// The floating panel page in a window, with the frames of its focus stops and the bottom of
// its pinned header (the preview's caption), under which the page scrolls.
struct FloatingPanelWindow {
  SettingsFixture f;
  std::unique_ptr<HostedSettings> window;

  FloatingPanelWindow() {
    f.settings.changeFloatingPanelLayouts([](FloatingPanelLayouts& l) { l.add({}, "Mine", "mine"); });
    f.navigation.show(SettingsPage::floatingPanel);
    window = std::make_unique<HostedSettings>(View(f.view()));
  }
  Rect frameOf(const std::string& id) const {
    for (const FocusStop& stop : window->graph.focusStops())
      if (stop.id == id) return stop.frame;
    return Rect{};
  }
  double headerBottom() const {
    std::function<const AccessibilityNode*(const AccessibilityNode&)> caption = [&](const AccessibilityNode& node) {
      if (node.label.starts_with("Preview at real size")) return &node;
      for (const AccessibilityNode& child : node.children)
        if (const AccessibilityNode* found = caption(child)) return found;
      return static_cast<const AccessibilityNode*>(nullptr);
    };
    const AccessibilityNode tree = window->graph.accessibilityTree();
    const AccessibilityNode* headerEnd = caption(tree);
    return headerEnd ? headerEnd->frame.maxY() : 0;
  }
  bool shownWhole(const std::string& id) const {
    const Rect frame = frameOf(id);
    return frame.minY() >= headerBottom() && frame.maxY() <= window->height;
  }
  void scrollBy(double points) {
    const Rect picker = frameOf("floatingPanel.picker");
    window->graph.handlePointer(
        {.kind = PointerEvent::Kind::scroll, .location = {picker.midX(), window->height - 20}, .scrollDelta = {0, points}});
    window->settle();
  }
};

// The name field that Rename puts in the picker's place shows whole below the pinned header,
// though the page was scrolled to put the picker under it.
TEST(FloatingPanelPageKeys, TheNameFieldShowsWholeBelowTheHeader) {
  FloatingPanelWindow page;
  ASSERT_GT(page.headerBottom(), 0);
  page.scrollBy(45);
  ASSERT_LT(page.frameOf("floatingPanel.picker").minY(), page.headerBottom()) << "scrolled under the header";
  startRename(page.f, *page.window);
  ASSERT_EQ(page.f.navigation.focused(), "floatingPanel.rename");
  const std::string field = page.window->graph.focusedId().value_or("none");
  EXPECT_GT(page.frameOf(field).minY(), page.headerBottom());
}

// The list of layouts and the starters set their choices side by side at the page's width.
TEST(FloatingPanelPageLists, ChoicesStandSideBySide) {
  for (const std::string opener : {"floatingPanel.picker", "floatingPanel.new"}) {
    SCOPED_TRACE(opener);
    FloatingPanelWindow page;
    page.f.navigation.focus(opener);
    page.window->settle();
    page.window->key(Key::space);
    std::vector<Rect> choices;
    for (const FocusStop& stop : page.window->graph.focusStops())
      if (stop.id.starts_with("floatingPanel.layout.") || stop.id.starts_with("floatingPanel.starter."))
        choices.push_back(stop.frame);
    ASSERT_GE(choices.size(), 2u);
    EXPECT_EQ(choices[1].minY(), choices[0].minY());
    EXPECT_GE(choices[1].minX() - choices[0].maxX(), 6);
  }
}

// Opened for editing layouts (the panel's Edit Layouts…), the page shows its layout controls
// though it was shown already, scrolled down to its stat list; each time it is asked.
TEST(FloatingPanelPageScrolling, ShownFromTheTopItShowsTheLayoutControls) {
  FloatingPanelWindow page;
  const std::vector<std::string> layoutControls{"floatingPanel.picker", "floatingPanel.new", "floatingPanel.duplicate",
                                                "floatingPanel.renameButton"};
  for (int time = 1; time <= 2; ++time) {
    page.scrollBy(1e6);
    for (const std::string& id : layoutControls) ASSERT_FALSE(page.shownWhole(id)) << id << ", scrolled away";
    page.f.navigation.showFromTop(SettingsPage::floatingPanel);
    page.window->settle();
    for (const std::string& id : layoutControls) EXPECT_TRUE(page.shownWhole(id)) << id << ", time " << time;
  }
}

TEST(FloatingPanelHeaderKeys, SpaceOnShowPanelAsksToOpenIt) {
  SettingsFixture f;
  f.navigation.show(SettingsPage::floatingPanel);
  std::vector<bool> asked;
  SettingsView root = f.view();
  root.floatingPanelIsOpen = [] { return false; };
  root.setFloatingPanelOpen = [&](bool open) { asked.push_back(open); };
  HostedSettings window{View(root)};
  EXPECT_EQ(f.navigation.focusOrder().at(8), "floatingPanel.show") << "the header comes before the page";
  f.navigation.focus("floatingPanel.show");
  window.settle();
  window.key(Key::space);
  EXPECT_EQ(asked, std::vector<bool>{true});
}

TEST(PanelPreviewFit, BoxHeightCutsAndCaption) {
  struct Case {
    Size content;
    double room;
    double height;
    bool sideways;
    bool bottom;
    std::string caption;
  };
  const Case cases[] = {
      {{0, 0}, 500, 90, false, false, "Preview at real size."},
      {{300, 80}, 500, 104, false, false, "Preview at real size. This panel is 300 \u00D7 80 points."},
      {{640, 80}, 520, 104, true, false,
       "Preview at real size, cut off at the edge. This panel is 640 \u00D7 80 points."},
      {{640, 80}, 0, 104, false, false, "Preview at real size. This panel is 640 \u00D7 80 points."},
      {{200, 200}, 500, 130, false, true,
       "Preview at real size, cut off at the edge. This panel is 200 \u00D7 200 points."},
      {{200, 106}, 500, 130, false, false, "Preview at real size. This panel is 200 \u00D7 106 points."},
      {{300.5, 79.4}, 500, 103.4, false, false, "Preview at real size. This panel is 301 \u00D7 79 points."},
  };
  for (const Case& c : cases) {
    const PanelPreviewFit fit{c.content, c.room};
    EXPECT_DOUBLE_EQ(fit.boxHeight(), c.height) << c.caption;
    EXPECT_EQ(fit.cutSideways(), c.sideways) << c.caption;
    EXPECT_EQ(fit.cutAtBottom(), c.bottom) << c.caption;
    EXPECT_EQ(fit.caption("en_US"), c.caption);
  }
  EXPECT_EQ((PanelPreviewFit{{1234, 80}, 2000}.caption("de_DE")),
            "Preview at real size. This panel is 1.234 \u00D7 80 points.");
  // Arabic-Indic numbers would read height first without a left-to-right mark after the width.
  EXPECT_EQ((PanelPreviewFit{{477, 66}, 2000}.caption("ar_EG")),
            "Preview at real size. This panel is \u0664\u0667\u0667\u200E \u00D7 \u0666\u0666 points.");
}

// Laid out at the column's width until nothing is left to run again; the refreshes it took.
int refreshesToSettle(ViewGraph& graph, double width) {
  int refreshes = 0;
  for (; refreshes < 8; ++refreshes) {
    graph.layout(Size{width, 400});
    if (!graph.needsRefresh()) break;
    graph.refresh();
  }
  return refreshes;
}

TEST(PanelPreviewMeasuring, SettlesWithinTwoPassesAndFollowsTheMeasuredSizes) {
  const MachineBoard board = test_support::boardOf({test_support::liveEntry(test_support::snapshotAt(0))});
  const auto rows = FloatingPanelHeader::rows(board, true, Instant(), LastSeenFormat{});
  ASSERT_EQ(rows.size(), 1u);
  for (FloatingPanelShape shape : {FloatingPanelShape::column, FloatingPanelShape::row}) {
    FloatingPanelLayout layout = FloatingPanelLayouts::defaultLayouts().active();
    layout.shape = shape;
    ViewGraph graph;
    graph.update(View(PanelPreview{rows, layout}));
    EXPECT_LE(refreshesToSettle(graph, 472), 2) << rawValue(shape);
    const Size panel = graph.idealSize();
    EXPECT_GT(panel.height, 90) << "the caption sits under a box sized to the measured panel";
    // The same panel in a box far too narrow: laid out again once more at most.
    EXPECT_LE(refreshesToSettle(graph, 120), 2) << rawValue(shape);
  }
  ViewGraph empty;
  empty.update(View(PanelPreview{{}, FloatingPanelLayouts::defaultLayouts().active()}));
  EXPECT_LE(refreshesToSettle(empty, 472), 2);
}

bool outlineHas(const ViewGraph& graph, const std::string& words) {
  return graph.accessibilityTree().outline().find(words) != std::string::npos;
}

TEST(PanelPreviewMeasuring, TheCaptionTellsTheMeasuredSizeAndTheCut) {
  const MachineBoard board = test_support::boardOf({test_support::liveEntry(test_support::snapshotAt(0))});
  FloatingPanelLayout small = FloatingPanelLayouts::defaultLayouts().active();
  small.items = {FloatingPanelItem::stat(MenuBarItem::cpuLoad)};
  ViewGraph graph;
  graph.update(View(PanelPreview{FloatingPanelHeader::rows(board, true, Instant(), LastSeenFormat{}), small}));
  graph.layout(Size{472, 400});
  EXPECT_TRUE(outlineHas(graph, "Preview at real size."));
  EXPECT_FALSE(outlineHas(graph, "This panel is")) << "nothing measured yet";
  refreshesToSettle(graph, 472);
  EXPECT_TRUE(outlineHas(graph, "Preview at real size. This panel is ")) << graph.accessibilityTree().outline();
  refreshesToSettle(graph, 60);
  EXPECT_TRUE(outlineHas(graph, "Preview at real size, cut off at the edge."));
}

// The documentation pictures draw a mock notch with its warning; the live page, on screens
// without a notch, shows neither.
TEST(MenuBarHeaderMeasuring, TheNotchWarningFollowsTheMeasuredStripWithinTwoPasses) {
  for (const auto& [wide, showsNotch] : {std::pair{false, true}, {true, true}, {false, false}, {true, false}}) {
    SCOPED_TRACE(std::string(wide ? "wide" : "narrow") + (showsNotch ? ", picture" : ", live"));
    SettingsFixture f;
    MenuBarLayout layout = MenuBarLayout::defaultLayout();
    if (wide) {
      layout = layout.showingAtEnd(MenuBarItem::gpuTemp)
                   .setting(MenuBarItem::power, MenuBarForm::number)
                   .showingAtEnd(MenuBarItem::power)
                   .showingAtEnd(MenuBarItem::networkDown)
                   .showingAtEnd(MenuBarItem::everyCore);
    }
    ASSERT_LE(layout.shown().size(), 8u);
    f.settings.setMenuBarLayout(layout);
    const MachineBoard board = test_support::boardOf({test_support::liveEntry(test_support::snapshotAt(0))});
    ViewGraph graph;
    graph.update(View(
        MenuBarHeader{&f.settings, [board] { return board; }, nullptr, [] { return false; }, "UTC", "en_US", nullptr, showsNotch}));
    graph.layout(Size{472, 400});
    EXPECT_FALSE(outlineHas(graph, "notch. Show fewer")) << "nothing measured yet";
    EXPECT_LE(refreshesToSettle(graph, 472), 2);
    EXPECT_EQ(outlineHas(graph, "notch. Show fewer"), wide && showsNotch);
    EXPECT_EQ(outlineHas(graph, "right of the notch"), showsNotch);
  }
}

// In a square tray the icon shows the strip's first reading alone, so the labels choice and the
// rest of the strip show only in the preview and the tooltip: the header says so there, and
// only there.
TEST(MenuBarHeaderTray, ASquareTraysIconIsExplained) {
  const MachineBoard board = test_support::boardOf({test_support::liveEntry(test_support::snapshotAt(0))});
  const struct {
    const char* name;
    std::function<bool()> trayShowsOneReading;
    bool said;
  } trays[] = {{"a square tray", [] { return true; }, true},
               {"a tray wide enough for the strip", [] { return false; }, false},
               {"a picture of the page", nullptr, false}};
  for (const auto& tray : trays) {
    SettingsFixture f;
    MenuBarHeader header{&f.settings, [board] { return board; }, nullptr, [] { return false; }, "UTC"};
    header.trayShowsOneReading = tray.trayShowsOneReading;
    ViewGraph graph;
    graph.update(View(header));
    graph.layout(Size{472, 400});
    EXPECT_EQ(outlineHas(graph, std::string(MenuBarHeader::trayNote)), tray.said) << tray.name;
  }
}

// Within the Tab presses the settings self-check allows, each page offers the stops it looks for.
TEST(SettingsSelfCheckStops, EachPageOffersTheStopsTheCheckLooksFor) {
  using Rule = std::function<bool(const std::string&)>;
  const auto begins = [](std::string text) { return Rule([text](const std::string& id) { return id.starts_with(text); }); };
  const auto ends = [](std::string text) { return Rule([text](const std::string& id) { return id.ends_with(text); }); };
  const auto is = [](std::string text) { return Rule([text](const std::string& id) { return id == text; }); };
  struct Case {
    SettingsPage page;
    std::size_t tabs;
    std::vector<Rule> rules;
  };
  const Case cases[] = {
      {SettingsPage::menuBar, 50, {begins("Labels."), ends(".form"), ends(".up"), ends(".remove"), ends(".add")}},
      {SettingsPage::floatingPanel,
       76,
       {is("floatingPanel.show"), is("floatingPanel.picker"), is("floatingPanel.size"), begins("floatingPanel.shape."),
        begins("floatingPanel.labels."), begins("floatingPanel.heatFilter."), ends(".up"), ends(".remove"),
        ends(".add")}},
      {SettingsPage::alerts, 60, {ends(".less"), ends(".value"), ends(".more"), is("alertRules.add")}},
  };
  for (const Case& c : cases) {
    SettingsFixture f;
    f.settings.changeAlertRules([](std::vector<AlertRule>& rules) { AlertRuleEdits::add(rules, Uuid::random()); });
    f.navigation.show(c.page);
    HostedSettings window(View(f.view()));
    auto order = f.navigation.focusOrder();
    EXPECT_TRUE(hasStop(f.navigation, "page.alerts"));
    if (order.size() > c.tabs) order.resize(c.tabs);
    for (std::size_t i = 0; i < c.rules.size(); ++i) {
      EXPECT_TRUE(std::any_of(order.begin(), order.end(), c.rules[i])) << rawValue(c.page) << " rule " << i;
    }
  }
}

// A screen reader works the floating panel page: its switches are toggles it can press, the
// size is a slider with a number, and each stat it may add is a named row.
TEST(FloatingPanelPageAccessibility, SwitchesSliderAndRowsReadAsWhatTheyAre) {
  SettingsFixture f;
  f.navigation.show(SettingsPage::floatingPanel);
  HostedSettings window(View(f.view()));
  const AccessibilityNode tree = window.graph.accessibilityTree();

  const AccessibilityNode* showName = tree.find("Show name");
  ASSERT_NE(showName, nullptr);
  EXPECT_TRUE(hasTrait(showName->traits, AccessibilityTrait::isToggle));
  EXPECT_EQ(showName->value, "1") << "on, as the kit's toggles say it";
  EXPECT_TRUE(showName->isFocusable);
  EXPECT_TRUE(showName->perform("press"));
  EXPECT_FALSE(f.settings.floatingPanelLayouts().active().showsName);

  const AccessibilityNode* size = tree.find("sizeSlider.slider");
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->label, "Size");
  EXPECT_TRUE(hasTrait(size->traits, AccessibilityTrait::isAdjustable));
  ASSERT_TRUE(size->number.has_value());
  EXPECT_EQ(size->value, fmt::format("{} percent", size->number->value));
  EXPECT_EQ(size->number->step, 10);

  const AccessibilityNode* notShown = tree.find("CPU temp");
  ASSERT_NE(notShown, nullptr);
  EXPECT_FALSE(notShown->children.empty()) << "the row holding the stat's name and its add button is named";
}

View bothSchemes(const View& window) {
  return test_support::schemesSideBySide([window](ColorScheme) { return window; }, 0);
}

TEST(FeatureSettingsPictures, AlertRulesAndFloatingPanelHeader) {
  {
    SettingsFixture f;
    f.navigation.show(SettingsPage::alerts);
    f.settings.setAlertRules({AlertRule::make(Uuid::random(), AlertRule::Stat::cpuLoad, std::nullopt, std::nullopt, 90, 10),
                              AlertRule::make(Uuid::random(), AlertRule::Stat::appCPU, AlertApp{"Builder", "org.example.builder"},
                                              std::nullopt, 200, 30)});
    SettingsView root = f.view(true);
    root.board = [board = boardWithApps(builderAndTools(14))] { return board; };
    root.picturePicker = AlertRulesGroup::PicturePicker{f.settings.alertRules()[1].id, "tool 1"};
    EXPECT_FALSE(test_support::writePicture(bothSchemes(View(root)), "settings-alert-rules-picker.png").isNull());
  }
  {
    SettingsFixture f;
    f.navigation.show(SettingsPage::floatingPanel);
    SettingsView root = f.view(true);
    root.board = [] { return test_support::boardOf({test_support::liveEntry(test_support::snapshotAt(0))}); };
    EXPECT_FALSE(test_support::writePicture(bothSchemes(View(root)), "settings-floating-panel-header.png").isNull());
  }
}

}  // namespace
}  // namespace vorbel
