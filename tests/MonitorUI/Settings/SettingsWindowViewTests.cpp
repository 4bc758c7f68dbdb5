// The settings window's content driven by synthetic keys and clicks: focus stops and Tab
// order, Space on a focused control, and pictures of the general pages.
#include <gtest/gtest.h>

#include <functional>

#include <QImage>
#include <QPainter>
#include <QRectF>

#include "MonitorUI/Settings/NumberStepperRow.h"
#include "MonitorUI/Settings/SettingsControls.h"
#include "MonitorUI/Settings/SettingsFocusKeys.h"
#include "MonitorUI/Settings/SettingsSidebar.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "Platform/Base/DeadlineQueue.h"
#include "Platform/Base/FakeClock.h"
#include "Platform/Base/MainExecutor.h"
#include "Platform/ViewKit/Interaction.h"
#include "tests/MonitorUI/PictureSheet.h"
#include "tests/MonitorUI/Settings/SettingsFixture.h"
#include "tests/Platform/ViewKit/FakeClipboard.h"
#include "tests/Support/ScopedEnvironment.h"
#include "ZidedezUzar/Snapshot/TemperatureUnit.h"

namespace vorbel {
namespace {

using test_support::HostedSettings;
using test_support::SettingsFixture;
using Zone = SettingsFocusStop::Zone;

std::vector<std::string> stopIds(const SettingsNavigation& navigation) {
  std::vector<std::string> ids;
  for (const auto& stop : navigation.focusStops()) ids.push_back(stop.id);
  return ids;
}

// A copy button writes to the clipboard its views are given (the desktop's in the app) and says
// it copied for two seconds after the last click; a button gone meanwhile leaves no wait behind.
TEST(SettingsCopyButtonTest, CopiesToTheViewsClipboardAndSaysSoForTwoSecondsAfterTheLastClick) {
  using namespace std::chrono_literals;
  testing::FakeClipboard clipboard;
  FakeClock clock;
  ManualExecutor main;
  EnvironmentValues environment;
  environment.set<ClipboardKey>(&clipboard);
  environment.set<ContinuousClockKey>(&clock);
  ViewGraph graph(environment);
  graph.setMainExecutor(&main);
  const auto show = [&](View view) {
    graph.update(std::move(view));
    graph.layout({200, 60});
  };
  const auto says = [&](const std::string& label) { return graph.accessibilityTree().find(label) != nullptr; };
  const auto press = [&](const std::string& label) {
    ASSERT_TRUE(graph.performAccessibilityAction(label, "press"));
    graph.refresh();
    graph.layout({200, 60});
  };
  const std::string command = "OLLAMA_HOST=127.0.0.1:11434 ollama serve";
  const View button(SettingsCopyButton{command, "command.copy"});
  show(button);
  const std::string desktopBefore = Clipboard::system().text();
  const Instant firstClick = clock.now();
  press("Copy");
  EXPECT_EQ(clipboard.held, command);
  EXPECT_EQ(Clipboard::system().text(), desktopBefore) << "the desktop's clipboard is left alone";
  EXPECT_TRUE(says("Copied"));

  // Clicked again a second later: the first click's two seconds pass with nothing to do.
  ASSERT_TRUE(clock.waitForSleepers(1));
  clock.advance(1s);
  press("Copied");
  clock.set(firstClick + 2s + DeadlineQueue::defaultTolerance);
  ASSERT_TRUE(clock.waitForSleeps(2));
  EXPECT_EQ(main.pendingCount(), 0u);
  EXPECT_TRUE(says("Copied"));
  clock.set(firstClick + 3s + DeadlineQueue::defaultTolerance);
  ASSERT_TRUE(main.waitForWork());
  main.runUntilIdle();
  graph.refresh();
  EXPECT_TRUE(says("Copy"));

  press("Copy");
  EXPECT_EQ(graph.deadlineQueue(clock).pendingCount(), 1u);
  show(EmptyView());
  EXPECT_EQ(graph.deadlineQueue(clock).pendingCount(), 0u) << "the wait ends with the button";
}

TEST(SettingsWindowFocus, StopsFollowTheScreenAndTabWalksThem) {
  SettingsFixture f;
  HostedSettings window(View(f.view()));
  const std::vector<std::string> general{"search", "page.general", "page.menuBar", "page.floatingPanel",
                                         "page.aiModels", "page.alerts", "page.widgets", "page.about",
                                         "openAtLogin", "Temperature.\u00B0F", "Temperature.\u00B0C"};
  EXPECT_EQ(f.navigation.focusOrder(), general);

  f.navigation.setFocused("page.about");
  f.navigation.moveFocus(false);
  window.settle();
  EXPECT_EQ(f.navigation.focused(), "openAtLogin");

  // Space on the focused switch flips the login item.
  window.key(Key::space);
  EXPECT_TRUE(f.loginItem.isOn());

  f.navigation.moveFocus(false);
  window.settle();
  f.navigation.moveFocus(false);
  window.settle();
  EXPECT_EQ(f.navigation.focused(), "Temperature.\u00B0C");
  window.key(Key::space);
  EXPECT_EQ(f.settings.temperatureUnit(), TemperatureUnit::celsius);
  setCurrentTemperatureUnit(TemperatureUnit::fahrenheit);  // the process-wide unit the choice set

  f.navigation.moveFocus(false);  // wraps to the first stop
  window.settle();
  EXPECT_EQ(f.navigation.focused(), "search");
}

// Tab keeps the control it lands on in sight on pages taller than the window: the page scrolls
// it up from below the bottom edge, and back down when Tab wraps around to the top.
TEST(SettingsWindowFocus, TabKeepsTheFocusedControlInSight) {
  for (SettingsPage page : {SettingsPage::menuBar, SettingsPage::floatingPanel, SettingsPage::aiModels}) {
    SCOPED_TRACE(std::string(rawValue(page)));
    SettingsFixture f;
    f.navigation.show(page);
    HostedSettings window(View(f.view()));
    const auto stops = window.graph.focusStops();
    ASSERT_TRUE(std::any_of(stops.begin(), stops.end(), [&window](const FocusStop& s) { return s.frame.maxY() > window.height; }))
        << "some stops start out of sight";
    for (size_t i = 0; i <= stops.size(); ++i) {
      f.navigation.moveFocus(false);
      window.settle();
      // The focused stop, when its id tells it apart (a stepper's field has none of its own).
      const std::string focused = window.graph.focusedId().value_or("none");
      std::vector<Rect> frames;
      for (const FocusStop& stop : window.graph.focusStops())
        if (stop.id == focused) frames.push_back(stop.frame);
      if (frames.size() != 1) continue;
      EXPECT_GE(frames[0].minY(), 0) << focused;
      EXPECT_LE(frames[0].maxY(), window.height) << focused;
    }
  }
}

// A focused field wears the settings' ring around its whole box, drawn outside it; the box's
// inside, above and below the text, looks as it does unfocused (no second ring in it).
TEST(SettingsWindowFocus, AFocusedFieldWearsOneRing) {
  SettingsFixture f;
  HostedSettings window(View(f.view()));
  auto picture = [&] {
    QImage image(int(SettingsView::width), 720, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    window.graph.draw(painter);
    return image;
  };
  f.navigation.setFocused("page.general");
  window.settle();
  const QImage unfocused = picture();
  f.navigation.setFocused("search");
  window.settle();
  ASSERT_TRUE(window.graph.focus("Search"));  // the field itself has the keyboard
  window.settle();
  const QImage focused = picture();
  const AccessibilityNode tree = window.graph.accessibilityTree();
  const AccessibilityNode* field = tree.find("Search settings");
  ASSERT_TRUE(field);
  const QRect text = QRectF(field->frame.minX(), field->frame.minY(), field->frame.width(), field->frame.height()).toAlignedRect();
  int differing = 0;
  for (int x = text.left(); x <= text.right(); ++x) {
    for (int dy = 1; dy <= 4; ++dy) {
      differing += focused.pixel(x, text.top() - dy) != unfocused.pixel(x, text.top() - dy);
      differing += focused.pixel(x, text.bottom() + dy) != unfocused.pixel(x, text.bottom() + dy);
    }
  }
  EXPECT_EQ(differing, 0);
}

TEST(SettingsWindowFocus, SearchingSwapsThePageRowsForResults) {
  SettingsFixture f;
  HostedSettings window(View(f.view()));
  f.navigation.setQuery("hot chip");
  window.settle();
  const auto stops = f.navigation.focusOrder();
  ASSERT_GE(stops.size(), 2u);
  EXPECT_EQ(stops[1], "result.hotChip");
  EXPECT_EQ(std::count_if(stops.begin(), stops.end(), [](auto& id) { return id.starts_with("page."); }), 0);
  f.navigation.pickSelected();
  window.settle();
  EXPECT_EQ(f.navigation.page(), SettingsPage::alerts);
  EXPECT_EQ(f.navigation.ringed(), "hotChip");
  const auto alerts = stopIds(f.navigation);
  EXPECT_NE(std::find(alerts.begin(), alerts.end(), "panelWarningAlert.onBattery"), alerts.end());
  EXPECT_EQ(std::find(alerts.begin(), alerts.end(), "panelWarningAlert.heat"), alerts.end());
}

// A picked row is kept in sight only until the user acts on the page: the layout list that
// opens above the ringed Size row, by keys or by a click, pushes the row down instead of
// scrolling the picker that opened it out of sight.
TEST(SettingsWindowFocus, APickedRowLetsTheUserTakeThePageOver) {
  const auto pickerFrame = [](HostedSettings& window) {
    for (const FocusStop& stop : window.graph.focusStops())
      if (stop.id == "floatingPanel.picker") return std::optional(stop.frame);
    return std::optional<Rect>();
  };
  const std::vector<std::pair<std::string, std::function<void(HostedSettings&)>>> ways{
      {"Tab to the picker, then Space",
       [](HostedSettings& window) {
         for (int tabs = 0; tabs < 20 && window.graph.focusedId() != "floatingPanel.picker"; ++tabs) window.key(Key::tab);
         window.key(Key::space);
       }},
      {"a click on the picker",
       [&pickerFrame](HostedSettings& window) {
         const Point middle{pickerFrame(window)->midX(), pickerFrame(window)->midY()};
         window.graph.handlePointer({.kind = PointerEvent::Kind::press, .location = middle});
         window.graph.handlePointer({.kind = PointerEvent::Kind::release, .location = middle});
         window.settle();
       }},
  };
  for (const auto& [way, act] : ways) {
    SCOPED_TRACE(way);
    SettingsFixture f;
    HostedSettings window(View(f.view()));
    f.navigation.setQuery("size");
    window.settle();
    f.navigation.pickSelected();
    window.settle();
    ASSERT_EQ(f.navigation.ringed(), SettingsEntry::floatingPanelSize().id);
    const std::optional<Rect> before = pickerFrame(window);
    ASSERT_TRUE(before);
    act(window);
    const auto order = f.navigation.focusOrder();
    ASSERT_TRUE(std::any_of(order.begin(), order.end(), [](const std::string& id) { return id.starts_with("floatingPanel.layout."); }))
        << "the list is open";
    const std::optional<Rect> after = pickerFrame(window);
    ASSERT_TRUE(after);
    EXPECT_DOUBLE_EQ(after->minY(), before->minY());
  }
}

TEST(SettingsWindowFocus, SwitchingAnAlertWritesItsSetting) {
  SettingsFixture f;
  f.navigation.show(SettingsPage::alerts);
  HostedSettings window(View(f.view()));
  const bool before = f.settings.alertsHotChip();
  f.navigation.focus("hotChip");
  window.settle();
  window.key(Key::space);
  EXPECT_EQ(f.settings.alertsHotChip(), !before);
  f.navigation.focus("localAIAlert.twoRunners");
  window.settle();
  const bool twoRunners = f.settings.alertsLocalAI().contains(LocalAIAlert::twoRunners);
  window.key(Key::space);
  EXPECT_EQ(f.settings.alertsLocalAI().contains(LocalAIAlert::twoRunners), !twoRunners);
}

std::vector<MenuBarItem> shownItems(const AppSettings& settings) {
  std::vector<MenuBarItem> items;
  for (const auto& entry : settings.menuBarLayout().shown()) items.push_back(entry.item);
  return items;
}

TEST(StatListEditorDrag, ADraggedRowReordersTheStripAsItEntersOtherRows) {
  SettingsFixture f;
  f.settings.setMenuBarLayout(MenuBarLayout({{MenuBarItem::cpuTemp, MenuBarForm::number, true},
                                             {MenuBarItem::cpuLoad, MenuBarForm::number, true},
                                             {MenuBarItem::gpuLoad, MenuBarForm::number, true}}));
  f.navigation.show(SettingsPage::menuBar);
  HostedSettings window(View(f.view()));
  const auto centre = [&](const std::string& id) {
    const Rect frame = *window.graph.frameOf(id);
    return Point{frame.midX(), frame.midY()};
  };
  using Kind = PointerEvent::Kind;
  const Point start = centre("menuBar.cpuTemp.handle");
  const Point gpu = centre("menuBar.gpuLoad.handle");
  window.graph.handlePointer({.kind = Kind::press, .location = start});
  window.graph.handlePointer({.kind = Kind::move, .location = {start.x, start.y + 5}});
  window.graph.handlePointer({.kind = Kind::move, .location = centre("menuBar.cpuLoad.handle")});
  window.settle();
  EXPECT_EQ(shownItems(f.settings), (std::vector<MenuBarItem>{MenuBarItem::cpuLoad, MenuBarItem::cpuTemp, MenuBarItem::gpuLoad}));
  window.graph.handlePointer({.kind = Kind::move, .location = gpu});
  window.settle();
  window.graph.handlePointer({.kind = Kind::release, .location = gpu});
  window.settle();
  EXPECT_EQ(shownItems(f.settings), (std::vector<MenuBarItem>{MenuBarItem::cpuLoad, MenuBarItem::gpuLoad, MenuBarItem::cpuTemp}));
}

TEST(StatListEditorKeys, FormChoicesOpenOnSpaceAndEscapeClosesThem) {
  SettingsFixture f;
  f.settings.setMenuBarLayout(MenuBarLayout({{MenuBarItem::cpuLoad, MenuBarForm::bar, true}}));
  f.navigation.show(SettingsPage::menuBar);
  HostedSettings window(View(f.view()));
  f.navigation.focus("menuBar.cpuLoad.form");
  window.settle();
  window.key(Key::space);
  window.settle();
  EXPECT_EQ(f.navigation.focused(), "menuBar.cpuLoad.form.bar");
  f.navigation.moveFocus(true);
  window.settle();
  EXPECT_EQ(f.navigation.focused(), "menuBar.cpuLoad.form.number");
  window.key(Key::space);
  window.settle();
  EXPECT_EQ(f.settings.menuBarLayout().shown().at(0).form, MenuBarForm::number);
  EXPECT_EQ(f.navigation.focused(), "menuBar.cpuLoad.form");

  // Opened again, Escape closes the choices first, then the step is gone.
  window.key(Key::space);
  EXPECT_TRUE(f.navigation.stepBack());
  window.settle();
  EXPECT_EQ(f.navigation.focused(), "menuBar.cpuLoad.form");
  EXPECT_FALSE(f.navigation.stepBack());
}

// Space on a moved row's arrow moves it on; at the top the focus passes to its other arrow, which
// moves it back. On both pages that edit a list of stats.
TEST(StatListEditorKeys, AnArrowKeepsTheFocusAsItsRowMoves) {
  struct Page {
    SettingsPage page;
    std::string stops;
    std::function<void(AppSettings&)> show;  // cpuLoad, cpuTemp, gpuLoad
    std::function<std::vector<std::string>(const AppSettings&)> order;
  };
  const std::vector<MenuBarItem> stats{MenuBarItem::cpuLoad, MenuBarItem::cpuTemp, MenuBarItem::gpuLoad};
  const Page pages[] = {
      {SettingsPage::floatingPanel, "floatingPanel.item",
       [&](AppSettings& s) {
         std::vector<FloatingPanelItem> items;
         for (MenuBarItem stat : stats) items.push_back(FloatingPanelItem::stat(stat));
         s.changeFloatingPanelLayouts([&](FloatingPanelLayouts& l) { l.add(items, "Mine", "mine"); });
       },
       [](const AppSettings& s) {
         std::vector<std::string> ids;
         for (const auto& item : s.floatingPanelLayouts().active().items) ids.emplace_back(item.id());
         return ids;
       }},
      {SettingsPage::menuBar, "menuBar",
       [&](AppSettings& s) {
         std::vector<MenuBarEntry> entries;
         for (MenuBarItem stat : stats) entries.push_back({stat, MenuBarForm::number, true});
         s.setMenuBarLayout(MenuBarLayout(entries));
       },
       [](const AppSettings& s) {
         std::vector<std::string> ids;
         for (MenuBarItem item : shownItems(s)) ids.emplace_back(rawValue(item));
         return ids;
       }},
  };
  for (const Page& p : pages) {
    SCOPED_TRACE(p.stops);
    SettingsFixture f;
    p.show(f.settings);
    f.navigation.show(p.page);
    HostedSettings window(View(f.view()));
    f.navigation.focus(p.stops + ".gpuLoad.up");
    window.settle();
    window.key(Key::space);
    EXPECT_EQ(p.order(f.settings), (std::vector<std::string>{"cpuLoad", "gpuLoad", "cpuTemp"}));
    window.key(Key::space);
    EXPECT_EQ(p.order(f.settings), (std::vector<std::string>{"gpuLoad", "cpuLoad", "cpuTemp"}));
    EXPECT_EQ(f.navigation.focused(), p.stops + ".gpuLoad.down");
    window.key(Key::space);
    EXPECT_EQ(p.order(f.settings), (std::vector<std::string>{"cpuLoad", "gpuLoad", "cpuTemp"}));
    f.navigation.moveFocus(false);
    window.settle();
    EXPECT_EQ(f.navigation.focused(), p.stops + ".gpuLoad.remove") << "Tab goes on from where the focus is";
  }
}

TEST(NumberStepper, CommitsOnlyAWholeNumberThatDiffers) {
  const std::pair<std::string, std::optional<std::int64_t>> cases[] = {
      {"42", 42},           {" 7\t", 7},          {"-3", -3},          {"+5", 5},
      {"40", std::nullopt}, {"7a", std::nullopt},  {"1.5", std::nullopt}, {"-", std::nullopt},
      {"", std::nullopt},   {"99999999999999999999", std::nullopt}};
  for (const auto& [typed, reported] : cases) EXPECT_EQ(NumberStepperRow::committed(typed, 40), reported) << typed;
}

TEST(NumberStepper, TypingRegistersAnEscapeThatPutsTheValueBackAndArrowsStep) {
  SettingsNavigation navigation;
  std::vector<std::int64_t> steps, sets;
  NumberStepperRow row{"fitKeepFree", "Free memory drops below", "", 4, "GB", "gigabytes", 0, 16,
                       [&](std::int64_t by) { steps.push_back(by); }, [&](std::int64_t n) { sets.push_back(n); }};
  HostedSettings window(View(row)
                            .onPreferenceChange<SettingsFocusStopsKey>(
                                [&](const std::vector<SettingsFocusStop>& stops) { navigation.setFocusStops(stops); })
                            .environment<SettingsNavigationKey>(&navigation));
  EXPECT_EQ(navigation.focusOrder(),
            (std::vector<std::string>{"fitKeepFree.less", "fitKeepFree.value", "fitKeepFree.more"}));
  navigation.focus("fitKeepFree.value");
  window.settle();
  EXPECT_EQ(navigation.focused(), "fitKeepFree.value");
  window.key(Key::upArrow);
  window.key(Key::downArrow);
  EXPECT_EQ(steps, (std::vector<std::int64_t>{1, -1}));
  window.graph.handleKey(KeyPress::typed("2"));
  window.settle();
  EXPECT_TRUE(navigation.stepBack()) << "the first Escape throws the typing away";
  window.settle();
  EXPECT_FALSE(navigation.stepBack());
  window.key(Key::returnKey);
  EXPECT_TRUE(sets.empty());
}

// A number typed and not yet entered counts before the plus button steps from it, and the field
// then shows the value in force again (no typing left for Escape to throw away).
TEST(NumberStepper, AClickOnPlusCommitsWhatWasTypedBeforeItSteps) {
  SettingsNavigation navigation;
  std::vector<std::int64_t> steps, sets;
  NumberStepperRow row{"fitKeepFree", "Free memory drops below", "", 4, "GB", "gigabytes", 0, 16,
                       [&](std::int64_t by) { steps.push_back(by); }, [&](std::int64_t n) { sets.push_back(n); }};
  HostedSettings window(View(row).environment<SettingsNavigationKey>(&navigation));
  navigation.focus("fitKeepFree.value");
  window.settle();
  window.graph.handleKey(KeyPress::typed("2"));
  window.settle();
  const Rect plus = window.graph.accessibilityTree().find("More Free memory drops below")->frame;
  for (auto kind : {PointerEvent::Kind::press, PointerEvent::Kind::release})
    window.graph.handlePointer({.kind = kind, .location = {plus.midX(), plus.midY()}});
  window.settle();
  EXPECT_EQ(sets, std::vector<std::int64_t>{42});
  EXPECT_EQ(steps, std::vector<std::int64_t>{1});
  EXPECT_FALSE(navigation.stepBack());
}

TEST(FloatingPanelPageKeys, StartersOpenCloseOnEscapeAndABlankStarterAddsALayout) {
  SettingsFixture f;
  f.navigation.show(SettingsPage::floatingPanel);
  HostedSettings window(View(f.view()));
  const auto layouts = f.settings.floatingPanelLayouts().layouts().size();
  f.navigation.focus("floatingPanel.new");
  window.settle();
  window.key(Key::space);
  const auto order = f.navigation.focusOrder();
  EXPECT_NE(std::find(order.begin(), order.end(), "floatingPanel.starter.blank"), order.end());
  EXPECT_TRUE(f.navigation.stepBack());
  window.settle();
  EXPECT_FALSE(f.navigation.stepBack());

  window.key(Key::space);  // focus is still on New
  f.navigation.focus("floatingPanel.starter.blank");
  window.settle();
  window.key(Key::space);
  EXPECT_EQ(f.settings.floatingPanelLayouts().layouts().size(), layouts + 1);
  EXPECT_EQ(f.settings.floatingPanelLayouts().active().name, "New layout");
  EXPECT_TRUE(f.settings.floatingPanelLayouts().active().items.empty());
}

// A result with a long title keeps its page's name whole beside it.
TEST(SettingsSidebarResults, APagesNameKeepsItsWidthBesideALongTitle) {
  SettingsFixture f;
  f.navigation.setQuery("leak");
  HostedSettings window(View(f.view()));
  ViewGraph tag;
  tag.update(Text("Alerts").font(Font::system(12)));
  const std::optional<Rect> shown = window.graph.frameOf("result.memoryGrowthAlert.page");
  ASSERT_TRUE(shown);
  EXPECT_GT(shown->width(), tag.idealSize().width - 1) << "its frame snapped to whole points";
  EXPECT_LE(shown->height(), tag.idealSize().height) << "one line";
}

// A picture of many results shows them as the window does: the field, the count and the
// first results from the top, the rest cut off at the bottom, and no taller than the page.
TEST(SettingsSidebarResults, APictureShowsTheFieldTheCountAndTheFirstResults) {
  SettingsFixture f;
  f.navigation.setQuery("alerts");
  ASSERT_GT(f.navigation.results().size(), 10u);
  ViewGraph graph;
  graph.update(View(f.view(true)));
  const Size picture = graph.idealSize();
  EXPECT_EQ(picture.height, 480);
  graph.layout(picture);
  const AccessibilityNode tree = graph.accessibilityTree();
  const std::string count = SettingsSidebar::countWords(f.navigation.results().size());
  for (const std::string& label : {std::string("alerts"), std::string("Clear search"), count, std::string("Alerts page")}) {
    const AccessibilityNode* node = tree.find(label);
    ASSERT_NE(node, nullptr) << label;
    EXPECT_GE(node->frame.minY(), 0) << label;
    EXPECT_LE(node->frame.maxY(), picture.height) << label;
  }
}

// 1024 x 600 pixels at scale 2 leave the window 240 points: too short for the search field and
// every page. The field stays whole at the top; the pages scroll under it, by the wheel or to
// the row Tab reaches.
TEST(SettingsSidebarScrolling, OnAShortWindowThePagesScrollUnderTheSearchField) {
  SettingsFixture f;
  HostedSettings window(View(f.view()), 240);
  auto frameOf = [&](const std::string& label) {
    const AccessibilityNode tree = window.graph.accessibilityTree();
    const AccessibilityNode* node = tree.find(label);
    return node ? node->frame : Rect{{-1, -1}, {0, 0}};
  };
  auto shownWhole = [&](const std::string& label) {
    const Rect frame = frameOf(label);
    return frame.minY() >= 0 && frame.maxY() <= window.height;
  };
  auto wheel = [&](double delta) {
    window.graph.handlePointer({.kind = PointerEvent::Kind::scroll, .location = {110, 200}, .scrollDelta = {0, delta}});
    window.settle();
  };
  EXPECT_TRUE(shownWhole("Search settings"));
  EXPECT_TRUE(shownWhole("General"));
  EXPECT_FALSE(shownWhole("About"));

  wheel(1e6);
  EXPECT_TRUE(shownWhole("About"));
  EXPECT_TRUE(shownWhole("Widgets"));
  EXPECT_TRUE(shownWhole("Search settings"));

  wheel(-1e6);
  ASSERT_FALSE(shownWhole("About"));
  f.navigation.setFocused("page.about");
  window.settle();
  EXPECT_TRUE(shownWhole("About"));
}

TEST(SettingsSidebarWords, CountsResults) {
  EXPECT_EQ(SettingsSidebar::countWords(0), "No results");
  EXPECT_EQ(SettingsSidebar::countWords(1), "1 result");
  EXPECT_EQ(SettingsSidebar::countWords(2), "2 results");
}

// The menu bar page's preview clock is written in the user's locale (24-hour in en_GB), by
// the date setting where that differs from the language; its pictures stay in en_US on every
// machine.
TEST(SettingsWindowLocale, ThePreviewClockFollowsTheUsersLocaleExceptInPictures) {
  auto menuBarPageDatedIn = [](const std::string& lcAll, const std::string& lcTime, bool forPicture) {
    testing::ScopedEnvironment language("LC_ALL", lcAll);
    testing::ScopedEnvironment dates("LC_TIME", lcTime);
    testing::ScopedEnvironment lang("LANG", "en_US.UTF-8");
    SettingsFixture f;
    f.navigation.show(SettingsPage::menuBar);
    HostedSettings window(View(f.view(forPicture)));
    QImage image(int(SettingsView::width), 720, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    window.graph.draw(painter);
    return image;
  };
  auto menuBarPage = [&](const std::string& locale, bool forPicture) {
    return menuBarPageDatedIn(locale, "", forPicture);
  };
  EXPECT_NE(menuBarPage("en_GB.UTF-8", false), menuBarPage("en_US.UTF-8", false));
  EXPECT_EQ(menuBarPage("en_GB.UTF-8", true), menuBarPage("en_US.UTF-8", true));
  EXPECT_EQ(menuBarPageDatedIn("", "en_GB.UTF-8", false), menuBarPage("en_GB.UTF-8", false));
}

TEST(SettingsWindowPictures, GeneralPages) {
  for (SettingsPage page : {SettingsPage::general, SettingsPage::menuBar, SettingsPage::floatingPanel,
                            SettingsPage::alerts, SettingsPage::widgets, SettingsPage::about}) {
    SettingsFixture f;
    f.navigation.show(page);
    const QImage image =
        test_support::writePicture(View(f.view(true)), "settings-" + std::string(rawValue(page)) + ".png");
    EXPECT_FALSE(image.isNull()) << rawValue(page);
  }
}

}  // namespace
}  // namespace vorbel
