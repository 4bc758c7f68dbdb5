// The host with the real plug-in, offscreen: a window per placed widget at its family's size, the
// context menu editing a configuration, windows following the file as other programs change it,
// and the app's reload signal over a private bus asking every widget for a new timeline (counted
// in the plug-in's refresh log).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

#include <fstream>

#include "Platform/Base/TempFolder.h"
#include "Platform/Desktop/QtTestSupport.h"
#include "Platform/Desktop/WidgetHost/WidgetReloadSignal.h"
#include "Support/PrivateBus.h"
#include "Support/ScopedEnvironment.h"
#include "WidgetHost/WidgetHost.h"
#include "ZidedezUzar/WidgetFeed/SharedSnapshotStore.h"
#include "ZidedezUzar/WidgetFeed/WidgetRefreshLog.h"

namespace vorbel {
namespace {

using testing::TempFolder;

using testing::ScopedEnvironment;

// Runs a WidgetHost inside the test process with the real plug-in and looks at its windows, menus
// and file. A test usually writes the placed-widgets file, builds Placements on it, lets
// makeHost() wire the services and then calls showAll(). The services only count or collect in the
// fixture, so a test can see what the host asked for. Menu actions and direct calls take effect at
// once, whereas file changes by others and bus signals arrive through the event loop and have to
// be waited for.
QAction* actionNamed(const QMenu& menu, const char* text) {
  for (QAction* action : menu.actions()) {
    if (action->text() == QLatin1String(text)) return action;
  }
  return nullptr;
}

class WidgetHostTest : public ::testing::Test {
 protected:
  // Members are set up before this body runs, so XDG_DATA_HOME already points into the temporary
  // folder. The container is made before the plug-in is loaded, giving the refresh log a folder to
  // be in.
  WidgetHostTest() {
    std::filesystem::create_directories(container());
    plugin = *WidgetPlugin::load(VORBEL_WIDGETS_PLUGIN);
  }

  std::filesystem::path container() const { return folder.path() / "data" / "app-groups" / std::string(SharedSnapshotStore::appGroupID); }

  // Counts the log's lines over the whole test, so later checks compare with a running total. A
  // log that does not exist yet gives 0.
  std::size_t timelineCalls() const {
    std::ifstream in(container() / WidgetRefreshLog::fileName);
    std::size_t count = 0;
    for (std::string line; std::getline(in, line);) count += line.find(" timeline ") != std::string::npos;
    return count;
  }

  // The callbacks hold a pointer to the fixture, so the host must not outlive it; each test keeps
  // its host in a local variable.
  std::unique_ptr<WidgetHost> makeHost(Placements& placements) {
    return std::make_unique<WidgetHost>(WidgetHost::Services{.plugin = plugin,
                                                             .placements = placements,
                                                             .clock = SystemWallClock::shared(),
                                                             .openApp = [this] { ++opened; },
                                                             .report = [this](const std::string& text) { reports.push_back(text); },
                                                             .quit = [this] { ++quits; }});
  }

  TempFolder folder;
  // Must come after `folder`, whose path it uses. Members go in reverse order, so the variable is
  // restored before the folder is deleted.
  ScopedEnvironment data{"XDG_DATA_HOME", (folder.path() / "data").string()};
  std::shared_ptr<WidgetPlugin> plugin;
  int opened = 0;
  int quits = 0;
  std::vector<std::string> reports;
};

TEST_F(WidgetHostTest, ShowsEachPlacedWidgetAndEditsItsConfigurationFromTheMenu) {
  const PlacedWidgetsFile file(folder.path() / "placed-widgets.json");
  // The first widget has a stored place, the second leaves its place to the host, and the third
  // has a kind the plug-in does not offer.
  ASSERT_FALSE(file.write({{{"s", "stat", WidgetFamily::systemSmall, {{"machine", "brambel"}, {"stat", "cpuTemp"}}, 10, 20},
                            {"h", "heat", WidgetFamily::systemMedium, {{"machine", "brambel"}}, std::nullopt, std::nullopt},
                            {"x", "clock", WidgetFamily::systemSmall, {}, std::nullopt, std::nullopt}}}));
  Placements placements(file);
  auto host = makeHost(placements);
  host->showAll();
  const std::vector<WidgetWindow*> windows = host->windows();
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[0]->size(), QSize(170, 170));
  EXPECT_EQ(windows[0]->pos(), QPoint(10, 20));
  EXPECT_EQ(windows[1]->size(), QSize(364, 170));
  EXPECT_TRUE(windows[0]->windowFlags().testFlag(Qt::WindowStaysOnBottomHint));
  EXPECT_TRUE(windows[0]->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_FALSE(windows[0]->picture().isNull());
  EXPECT_FALSE(windows[0]->toolTip().isEmpty());
  EXPECT_TRUE(windows[0]->testAttribute(Qt::WA_AlwaysShowToolTips)) << "the window is never active, yet shows its tooltip";
  // One call for each widget shown; the unknown kind causes none.
  EXPECT_EQ(timelineCalls(), 2u);
  ASSERT_EQ(reports.size(), 1u) << "the unknown kind is kept, not shown";
  EXPECT_EQ(file.read()->widgets.size(), 3u);

  QMenu menu;
  host->fillMenu("s", menu);
  QMenu* edit = menu.actions().at(0)->menu();
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->title(), QStringLiteral("Pick a stat"));
  // The submenus follow the order of the intent's parameters, the machine at 0 and the stat at 1.
  QMenu* stats = edit->actions().at(1)->menu();
  ASSERT_EQ(stats->actions().size(), 6);
  // The first entry is CPU temp, the stored cpuTemp, so the tick comes from the widget's
  // configuration.
  EXPECT_TRUE(stats->actions().at(0)->isChecked());
  EXPECT_EQ(stats->actions().at(5)->text(), QStringLiteral("Chip power"));
  stats->actions().at(5)->trigger();
  EXPECT_EQ(file.read()->find("s")->configuration.at("stat"), "power");
  // From 2 to 3: only the edited widget asks again, not the other one.
  EXPECT_EQ(timelineCalls(), 3u) << "an edit asks for a new timeline";
}

TEST_F(WidgetHostTest, ABadEntryIsToldAndTheOthersShow) {
  const PlacedWidgetsFile file(folder.path() / "placed-widgets.json");
  // Of the four entries the first is good, the second has text for x, the third has an unknown
  // family, and the fourth is good but repeats the id a.
  std::ofstream(file.path()) << R"({"version":1,"widgets":[{"id":"a","kind":"rings","family":"systemSmall"},)"
                                R"({"id":"b","kind":"rings","family":"systemSmall","x":"abc"},)"
                                R"({"id":"a","kind":"clock","family":"systemHuge"},{"id":"a","kind":"power","family":"systemSmall"}]})";
  Placements placements(file);
  // Single bad entries do not make the file bad; it is neither refused nor set aside.
  EXPECT_FALSE(placements.loadError());
  auto host = makeHost(placements);
  host->showAll();
  EXPECT_EQ(host->windows().size(), 2u);
  ASSERT_EQ(reports.size(), 3u);
  // The message counts widgets from 1 and the path in it from 0, so widget 2 is widgets[1].
  EXPECT_NE(reports[0].find("placed-widgets.json: widget 2 is skipped and kept as it is: typeMismatch at widgets[1].x"), std::string::npos) << reports[0];
  EXPECT_NE(reports[1].find("widget 3 is skipped"), std::string::npos) << reports[1];
  // The third entry also says a, but as it could not be read it uses up no id, and the fourth
  // becomes a-2.
  EXPECT_NE(reports[2].find("the id a is given twice; the second widget is now a-2"), std::string::npos) << reports[2];

  host->refresh();
  EXPECT_EQ(reports.size(), 3u) << "told once";
  // The move makes the host write the whole file again, which is where entries it could not read
  // might get lost.
  EXPECT_FALSE(placements.move("a-2", 1, 2));
  EXPECT_EQ(file.read()->find("a-2")->kind, "power");
  EXPECT_EQ(file.read()->unreadEntries.size(), 2u) << "saving keeps the entries it could not read";
}

TEST_F(WidgetHostTest, WidgetsStayOnTheScreenWithoutCoveringEachOther) {
  const PlacedWidgetsFile file(folder.path() / "placed-widgets.json");
  std::vector<PlacedWidget> widgets;
  // Without x and y the host has to find a place for each of these four itself.
  for (const char* id : {"a", "b", "c", "d"}) widgets.push_back({id, "rings", WidgetFamily::systemSmall, {}, std::nullopt, std::nullopt});
  // The stored place is expected to lie beyond the test's screen, so the window has to be shown
  // somewhere else.
  widgets.push_back({"far", "rings", WidgetFamily::systemSmall, {}, 3500, 1900});
  ASSERT_FALSE(file.write({widgets}));
  Placements placements(file);
  auto host = makeHost(placements);
  host->showAll();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const std::vector<WidgetWindow*> windows = host->windows();
  ASSERT_EQ(windows.size(), 5u);
  for (std::size_t i = 0; i < windows.size(); ++i) {
    EXPECT_TRUE(screen.contains(windows[i]->geometry())) << i;
    // The ones the host placed itself; the stored one goes where it was nearest.
    if (i == 4) continue;
    // Comparing only with earlier windows covers each pair once. Index 4 is the widget with a
    // stored place, which may overlap the others.
    for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(windows[i]->geometry().intersects(windows[j]->geometry())) << i << " on " << j;
  }
  EXPECT_EQ(file.read()->find("far")->x, 3500) << "the stored place is kept for the screens it came from";
}

TEST_F(WidgetHostTest, AWidgetDroppedMostlyOffTheScreenComesBack) {
  const PlacedWidgetsFile file(folder.path() / "placed-widgets.json");
  ASSERT_FALSE(file.write({{{"r", "rings", WidgetFamily::systemSmall, {}, 10, 20}}}));
  Placements placements(file);
  auto host = makeHost(placements);
  host->showAll();
  WidgetWindow* window = host->windows().at(0);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // The middle of the 170 by 170 widget. If the screen begins at 0, the shift below is 0 - 160 -
  // 10 = -170, which takes the left edge from 10 to -160 and leaves 170 - 160 = 10 points visible.
  const QPoint grabbed = window->pos() + QPoint(85, 85);
  // Dragged left until only 10 points of it are on the screen.
  const QPoint dropped = grabbed + QPoint(screen.left() - 160 - window->x(), 0);
  const auto send = [window](QEvent::Type type, QPoint global) {
    // The local position is worked out anew for each event, because the window moves during the
    // drag. On release the left button is the one that changed, but it no longer counts as held.
    QMouseEvent event(type, QPointF(window->mapFromGlobal(global)), QPointF(global), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
  };
  send(QEvent::MouseButtonPress, grabbed);
  send(QEvent::MouseMove, dropped);
  send(QEvent::MouseButtonRelease, dropped);
  EXPECT_EQ(window->pos(), QPoint(screen.left(), 20));
  // What is saved is the corrected place, not the one where the widget was dropped.
  EXPECT_EQ(file.read()->find("r")->x, screen.left());
  EXPECT_EQ(opened, 0) << "a drag is no click";
}

TEST_F(WidgetHostTest, FollowsTheFileAsOtherProgramsChangeIt) {
  const PlacedWidgetsFile file(folder.path() / "placed-widgets.json");
  ASSERT_FALSE(file.write({{{"r", "rings", WidgetFamily::systemSmall, {}, 10, 20}}}));
  Placements placements(file);
  auto host = makeHost(placements);
  host->showAll();
  ASSERT_EQ(host->windows().size(), 1u);

  std::string added;
  ASSERT_FALSE(Placements(file).add({{}, "power", WidgetFamily::systemSmall, {{"machine", "brambel"}}, std::nullopt, std::nullopt}, &added));
  // The host learns of the new widget only while events run, so checking right after the add would
  // be too early.
  ASSERT_TRUE(testing::runEventsUntil([&] { return host->windows().size() == 2; })) << "the widget placed meanwhile shows";

  PlacedWidgets edited = file.read().value();
  // Only x is edited, so the window is expected at (300, 20) with its old y.
  edited.find("r")->x = 300;
  ASSERT_FALSE(file.write(edited));
  EXPECT_TRUE(testing::runEventsUntil([&] { return host->windows().at(0)->pos() == QPoint(300, 20); })) << "a hand edit moves it";

  QMenu menu;
  host->fillMenu("r", menu);
  ASSERT_TRUE(actionNamed(menu, "Remove Widget"));
  actionNamed(menu, "Remove Widget")->trigger();
  // No events need to run here: the host's own removal closes the window at once.
  EXPECT_EQ(host->windows().size(), 1u);
  ASSERT_TRUE(file.read()->find(added)) << "the host's own change kept the widget placed meanwhile";
  EXPECT_FALSE(file.read()->find("r"));

  ASSERT_FALSE(file.write({}));
  EXPECT_TRUE(testing::runEventsUntil([&] { return host->windows().empty(); })) << "removed by hand, its window goes";
}

TEST_F(WidgetHostTest, WithNoWidgetShownAWindowOffersToAddOne) {
  const PlacedWidgetsFile file(folder.path() / "placed-widgets.json");
  Placements placements(file);
  auto host = makeHost(placements);
  host->showAll();
  // No file was ever written, which counts as no widgets and not as an error.
  ASSERT_TRUE(host->windows().empty());
  QWidget* empty = host->noWidgetsWindow();
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->isVisible());
  const auto* add = empty->findChild<QPushButton*>();
  ASSERT_TRUE(add && add->menu());
  EXPECT_EQ(add->text(), QStringLiteral("Add Widget"));

  std::vector<QString> offered, expected;
  // Compared as lists, so the menu has to keep the plug-in's order of widgets as well as their
  // names.
  for (QAction* kind : add->menu()->actions()) offered.push_back(kind->text());
  for (const PluginWidget& widget : plugin->widgets()) expected.push_back(QString::fromStdString(widget.displayName));
  EXPECT_EQ(offered, expected);
  // Sizes carry the names Settings gives them.
  std::vector<QString> sizes;
  for (QAction* size : add->menu()->actions().front()->menu()->actions()) sizes.push_back(size->text());
  EXPECT_EQ(sizes, (std::vector<QString>{"Small", "Medium", "Large"})) << add->menu()->actions().front()->text().toStdString();

  // Picks the first size of the first widget, which is why the saved kind is compared with the
  // plug-in's front entry.
  add->menu()->actions().front()->menu()->actions().front()->trigger();
  ASSERT_EQ(host->windows().size(), 1u);
  // The window is hidden, not destroyed; the same pointer is used again further down.
  EXPECT_FALSE(empty->isVisible());
  ASSERT_EQ(file.read()->widgets.size(), 1u);
  EXPECT_EQ(file.read()->widgets[0].kind, plugin->widgets().front().kind);

  // Removing the last widget brings it back; closing it ends the host.
  QMenu menu;
  // The host chose the new widget's id, so the test takes it from the file.
  host->fillMenu(file.read()->widgets[0].id, menu);
  ASSERT_TRUE(actionNamed(menu, "Remove Widget"));
  actionNamed(menu, "Remove Widget")->trigger();
  EXPECT_TRUE(host->windows().empty());
  EXPECT_TRUE(empty->isVisible());
  // Hiding and showing the window does not end the host; only closing it does.
  EXPECT_EQ(quits, 0);
  empty->close();
  EXPECT_EQ(quits, 1);
}

TEST_F(WidgetHostTest, TheAppsReloadSignalAsksEveryWidgetAgain) {
  testing::FixtureTree busFolder;
  // A bus of the test's own keeps the signal away from the real session and from any host running
  // there.
  testing::PrivateBus bus(busFolder);
  ASSERT_FALSE(bus.address().empty());
  const BusAddress address = BusAddress::at(BusAddress::Kind::session, bus.address());

  const PlacedWidgetsFile file(folder.path() / "placed-widgets.json");
  ASSERT_FALSE(file.write({{{"r", "rings", WidgetFamily::systemSmall, {}, std::nullopt, std::nullopt},
                            {"p", "power", WidgetFamily::systemSmall, {{"machine", "brambel"}}, std::nullopt, std::nullopt}}}));
  Placements placements(file);
  auto host = makeHost(placements);
  host->showAll();
  ASSERT_EQ(timelineCalls(), 2u);
  // Declared after the host it refers to, so the listener is destroyed first and cannot call into
  // a host that is gone.
  const auto listening = WidgetReloadSignal::listen(address, [&host] { host->reloadAll(); });
  ASSERT_TRUE(listening);
  ASSERT_TRUE(WidgetReloadSignal::send(address));
  // Sending only puts the signal on the bus; it is delivered while events run. The total goes from
  // 2 to 4 when both widgets ask again, and a widget left out would keep it at 3 until the wait
  // gives up.
  EXPECT_TRUE(testing::runEventsUntil([&] { return timelineCalls() == 4; }));
}

}  // namespace
}  // namespace vorbel
