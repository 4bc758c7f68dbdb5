// links: monitor_ui
// The settings window's content at 740 x 720 points, drawn at scale 2 as its window would: a
// switch between two pages (the whole page column made, laid out and drawn again), and one
// keystroke of the search (the sidebar's results rebuilt and drawn).
#include "bench/QtApplication.h"
#include "MonitorModel/Settings/SettingsSearch.h"
#include "MonitorUI/Settings/SettingsView.h"
#include "Platform/Base/DefaultsStore.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "tests/Support/FixtureTree.h"

#include <QImage>
#include <QPainter>

#include <optional>
#include <benchmark/benchmark.h>

namespace {

using namespace vorbel;

class NoLoginService final : public LoginItemService {
 public:
  LoginItemStatus status() const override { return LoginItemStatus::off; }
  Expected<void, std::string> registerItem() override { return {}; }
  Expected<void, std::string> unregisterItem() override { return {}; }
  void openLoginItems() override {}
};

struct Window {
  testing::FixtureTree folder;
  DefaultsStore defaults{"com.kelmora.vorbel", folder.root()};
  AppSettings settings{defaults, {"vorbel"}, "en_US"};
  LoginItem loginItem{std::make_unique<NoLoginService>(), true};
  SettingsNavigation navigation{SettingsSearch::index(
      [] {
        constexpr auto all = allCases<MenuBarItem>();
        return std::vector<MenuBarItem>(all.begin(), all.end());
      }(),
      FloatingPanelItem::allCases(), true, true, true, true)};
  ViewGraph graph;
  QImage image{1480, 1440, QImage::Format_ARGB32_Premultiplied};

  Window() {
    SettingsView root;
    root.settings = &settings;
    root.board = [] { return MachineBoard({}, Instant()); };
    root.loginItem = &loginItem;
    root.usageAvailable = true;
    root.version = "1.0";
    root.navigation = &navigation;
    root.now = [] { return std::chrono::system_clock::now(); };
    graph.update(View(root));
    draw();
  }

  void draw() {
    for (int pass = 0; pass < 4; ++pass) {
      graph.layout(Size{SettingsView::width, 720});
      if (!graph.needsRefresh()) break;
      graph.refresh();
    }
    // As the window does: only the part drawn differently since the last frame.
    const std::optional<Rect> damage = graph.takeDamage();
    if (!damage) return;
    QPainter painter(&image);
    painter.scale(2, 2);
    painter.setClipRect(QRectF(damage->origin.x, damage->origin.y, damage->size.width, damage->size.height));
    graph.draw(painter, damage);
  }
};

void pageSwitch(benchmark::State& state) {
  bench::ensureApplication();
  Window window;
  bool alerts = false;
  for (auto _ : state) {
    alerts = !alerts;
    window.navigation.show(alerts ? SettingsPage::alerts : SettingsPage::general);
    window.draw();
  }
}
BENCHMARK(pageSwitch)->Unit(benchmark::kMillisecond);

void searchKeystroke(benchmark::State& state) {
  bench::ensureApplication();
  Window window;
  bool longer = false;
  for (auto _ : state) {
    longer = !longer;
    window.navigation.setQuery(longer ? "mem" : "me");
    window.draw();
  }
}
BENCHMARK(searchKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
