// The host with the real plug-in, offscreen: a window per placed widget at its family's size, the
// context menu editing a configuration, and the app's reload signal over a private bus asking
// every widget for a new timeline (counted in the plug-in's refresh log).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMenu>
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

class WidgetHostTest : public ::testing::Test {
 protected:
  WidgetHostTest() {
    std::filesystem::create_directories(container());
    plugin = *WidgetPlugin::load(VORBEL_WIDGETS_PLUGIN);
  }

  std::filesystem::path container() const { return folder.path() / "data" / "app-groups" / std::string(SharedSnapshotStore::appGroupID); }

  std::size_t timelineCalls() const {
    std::ifstream in(container() / WidgetRefreshLog::fileName);
    std::size_t count = 0;
    for (std::string line; std::getline(in, line);) count += line.find(" timeline ") != std::string::npos;
    return count;
  }

  std::unique_ptr<WidgetHost> makeHost(Placements& placements) {
    return std::make_unique<WidgetHost>(WidgetHost::Services{.plugin = plugin,
                                                             .placements = placements,
                                                             .clock = SystemWallClock::shared(),
                                                             .openApp = [this] { ++opened; },
                                                             .report = [this](const std::string& text) { reports.push_back(text); }});
  }

  TempFolder folder;
  ScopedEnvironment data{"XDG_DATA_HOME", (folder.path() / "data").string()};
  std::shared_ptr<WidgetPlugin> plugin;
  int opened = 0;
  std::vector<std::string> reports;
};

TEST_F(WidgetHostTest, ShowsEachPlacedWidgetAndEditsItsConfigurationFromTheMenu) {
  const PlacedWidgetsFile file(folder.path() / "placed-widgets.json");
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
  EXPECT_EQ(timelineCalls(), 2u);
  ASSERT_EQ(reports.size(), 1u) << "the unknown kind is kept, not shown";
  EXPECT_EQ(file.read()->widgets.size(), 3u);

  QMenu menu;
  host->fillMenu("s", menu);
  QMenu* edit = menu.actions().at(0)->menu();
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->title(), QStringLiteral("Pick a stat"));
  QMenu* stats = edit->actions().at(1)->menu();
  ASSERT_EQ(stats->actions().size(), 6);
  EXPECT_TRUE(stats->actions().at(0)->isChecked());
  EXPECT_EQ(stats->actions().at(5)->text(), QStringLiteral("Chip power"));
  stats->actions().at(5)->trigger();
  EXPECT_EQ(file.read()->find("s")->configuration.at("stat"), "power");
  EXPECT_EQ(timelineCalls(), 3u) << "an edit asks for a new timeline";
}

TEST_F(WidgetHostTest, WidgetsStayOnTheScreenWithoutCoveringEachOther) {
  const PlacedWidgetsFile file(folder.path() / "placed-widgets.json");
  std::vector<PlacedWidget> widgets;
  for (const char* id : {"a", "b", "c", "d"}) widgets.push_back({id, "rings", WidgetFamily::systemSmall, {}, std::nullopt, std::nullopt});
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
    for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(windows[i]->geometry().intersects(windows[j]->geometry())) << i << " on " << j;
  }
  EXPECT_EQ(file.read()->find("far")->x, 3500) << "the stored place is kept for the screens it came from";
}

TEST_F(WidgetHostTest, TheAppsReloadSignalAsksEveryWidgetAgain) {
  testing::FixtureTree busFolder;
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
  const auto listening = WidgetReloadSignal::listen(address, [&host] { host->reloadAll(); });
  ASSERT_TRUE(listening);
  ASSERT_TRUE(WidgetReloadSignal::send(address));
  EXPECT_TRUE(testing::runEventsUntil([&] { return timelineCalls() == 4; }));
}

}  // namespace
}  // namespace vorbel
