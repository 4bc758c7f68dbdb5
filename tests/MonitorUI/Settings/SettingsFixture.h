#pragma once
// A settings store on a throw-away folder, a login item over a fake service, and a graph
// hosting the settings view as the window does.
#include <memory>

#include "MonitorModel/AppSettings.h"
#include "MonitorModel/LoginItem.h"
#include "MonitorModel/Settings/SettingsNavigation.h"
#include "MonitorModel/Settings/SettingsSearch.h"
#include "MonitorUI/Settings/SettingsView.h"
#include "Platform/Base/DefaultsStore.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "ZidedezUzar/Board/MachineBoard.h"
#include "tests/Support/FixtureTree.h"

namespace vorbel::test_support {

class FakeLoginService final : public LoginItemService {
 public:
  LoginItemStatus current = LoginItemStatus::off;
  LoginItemStatus status() const override { return current; }
  Expected<void, std::string> registerItem() override {
    current = LoginItemStatus::on;
    return {};
  }
  Expected<void, std::string> unregisterItem() override {
    current = LoginItemStatus::off;
    return {};
  }
  void openLoginItems() override {}
};

struct SettingsFixture {
  testing::FixtureTree folder;
  DefaultsStore defaults{"com.kelmora.vorbel", folder.root()};
  AppSettings settings{defaults, {"vorbel"}, "en_US"};
  LoginItem loginItem{std::make_unique<FakeLoginService>(), true};
  SettingsNavigation navigation{SettingsSearch::index({}, {}, true, false, false, true)};

  SettingsView view(bool forPicture = false) {
    SettingsView root;
    root.settings = &settings;
    root.board = [] { return MachineBoard({}, Instant()); };
    root.loginItem = &loginItem;
    root.usageAvailable = true;
    root.version = "1.0";
    root.navigation = &navigation;
    root.forPicture = forPicture;
    root.timeZoneId = "UTC";
    root.now = [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1'772'721'000)); };
    return root;
  }
};

// A graph laid out at the window's size (720 high unless given), brought up to date after each
// change (a scroll asked for as it was laid out included).
struct HostedSettings {
  ViewGraph graph;
  double height = 720;
  explicit HostedSettings(const View& root, double windowHeight = 720) : height(windowHeight) {
    graph.update(root);
    settle();
  }
  void settle() {
    for (int pass = 0; pass < 8; ++pass) {
      graph.layout(Size{SettingsView::width, height});
      if (!graph.needsRefresh() && !graph.needsLayout()) return;
      graph.refresh();
    }
  }
  void key(Key key) {
    graph.handleKey({key, key == Key::space ? " " : "", KeyModifiers::none});
    settle();
  }
};

}  // namespace vorbel::test_support
