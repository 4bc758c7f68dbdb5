#include <gtest/gtest.h>

#include <set>

#include "MonitorModel/ModelFakes.h"
#include "Platform/Base/TempFolder.h"
#include "Vorbel/LoadedReview.h"
#include "Vorbel/Windows/WindowRouter.h"

namespace vorbel {
namespace {

using testing::FakeAnalyticsClient;
using testing::TempFolder;

class FakePanel final : public FloatingPanelWindow {
 public:
  bool made = false, visible = false, open_ = false;
  std::vector<std::string> calls;
  bool isVisible() const override { return visible; }
  bool isOpen() const override { return open_; }
  void open() override {
    made = visible = open_ = true;
    calls.push_back("open");
  }
  void close(bool remember) override {
    visible = open_ = false;
    calls.push_back(remember ? "close remembered" : "close");
  }
};

class FakeDetail final : public DetailWindow {
 public:
  std::vector<MachineID> shown;
  void show(const MachineID& machine) override { shown.push_back(machine); }
};

class WindowRouterTest : public ::testing::Test {
 protected:
  WindowRouterTest() {
    settings.setSharesUsage(true);
    usage.followSharing();
    client.events.clear();
  }

  TempFolder folder;
  DefaultsStore defaults{"com.kelmora.vorbel", folder.path()};
  AppSettings settings{defaults, {"/usr/bin/vorbel"}, "en_US"};
  FakeAnalyticsClient client;
  Usage usage{settings, client, "phc_k3y", {"/usr/bin/vorbel"}, [] { return std::string("UTC"); }};
  FakePanel panel;
  FakeDetail detail;
  WindowRouter router{settings, &usage, {&panel, &detail}};
};

TEST_F(WindowRouterTest, TogglingTwiceOpensOnceCountedThenClosesRemembered) {
  router.toggleFloatingPanel();
  router.toggleFloatingPanel();
  EXPECT_EQ(panel.calls, (std::vector<std::string>{"open", "close remembered"}));
  EXPECT_EQ(client.names(), (std::vector<std::string>{"floating_panel_opened"}));
}

TEST_F(WindowRouterTest, ChoosingALayoutSelectsItAndCountsAnOpeningEvenWhenVisible) {
  router.openFloatingPanel("heat");
  EXPECT_EQ(settings.floatingPanelLayouts().activeID(), "heat");
  router.openFloatingPanel("general");
  EXPECT_EQ(settings.floatingPanelLayouts().activeID(), "general");
  EXPECT_EQ(panel.calls, (std::vector<std::string>{"open"}));
  EXPECT_EQ(client.names(), (std::vector<std::string>{"floating_panel_opened", "floating_panel_opened"}));
}

TEST_F(WindowRouterTest, TheSettingsSwitchClosesOnlyAVisiblePanel) {
  router.setFloatingPanel(false);
  EXPECT_FALSE(panel.made);
  EXPECT_TRUE(panel.calls.empty());
  router.setFloatingPanel(true);
  router.setFloatingPanel(true);
  router.setFloatingPanel(false);
  EXPECT_EQ(panel.calls, (std::vector<std::string>{"open", "close remembered"}));
  EXPECT_EQ(client.names().size(), 2u);
}

TEST_F(WindowRouterTest, DetailsAndSettingsCountTheirOpeningsAndAbsentWindowsDoNothing) {
  router.showDetail(MachineID::thisMac());
  router.openMachine(MachineID{"studio"});
  EXPECT_EQ(detail.shown, (std::vector<MachineID>{MachineID::thisMac(), {"studio"}}));
  router.showSettings();  // no settings window yet: counted, nothing shown
  EXPECT_EQ(client.names(), (std::vector<std::string>{"detail_opened", "settings_opened"}));

  WindowRouter bare(settings, nullptr);
  bare.toggleFloatingPanel();
  bare.openFloatingPanel("heat");
  bare.showDetail(MachineID::thisMac());
  bare.showSettings();
  EXPECT_EQ(settings.floatingPanelLayouts().activeID(), "heat");
  EXPECT_EQ(client.names().size(), 2u);
}

// A slowdown click opens this machine's detail window, where the review shows the clicked
// request, or its notice that the request is gone.
TEST_F(WindowRouterTest, ASlowdownClickShowsItsRequestOrTheNoticeInThisMachinesDetails) {
  ManualExecutor main;
  testing::LoadedReview loaded(main);
  loaded.importRates({40, 41});
  router.setReview(&loaded.review);
  const std::string first = RunReview::identity(loaded.review.comparison()->runs.front());
  loaded.review.setShowsDetails(false);
  router.openRecordedRequest(first);
  EXPECT_EQ(loaded.review.index(), 0);
  EXPECT_TRUE(loaded.review.showsDetails());
  EXPECT_FALSE(loaded.review.unavailableNotice());
  router.openRecordedRequest("closed");
  EXPECT_TRUE(loaded.review.unavailableNotice());
  EXPECT_FALSE(loaded.review.showsDetails());
  EXPECT_EQ(detail.shown, (std::vector<MachineID>{MachineID::thisMac(), MachineID::thisMac()}));

  WindowRouter withoutReview(settings, &usage, {.detail = &detail});
  withoutReview.openRecordedRequest(first);
  EXPECT_EQ(detail.shown.size(), 3u) << "without a review, this machine's details all the same";
}

// Opening a machine from a notice closes the review's request details and its notice that a
// request is gone; a slowdown notice whose request is gone keeps that notice.
TEST_F(WindowRouterTest, OpeningAMachineClearsTheReviewsNotices) {
  ManualExecutor main;
  testing::LoadedReview loaded(main);
  loaded.importRates({40});
  router.setReview(&loaded.review);
  loaded.review.setUnavailableNotice(true);  // as the review says of a request it no longer holds
  router.openRecordedRequest("gone");
  EXPECT_TRUE(loaded.review.unavailableNotice());
  EXPECT_EQ(detail.shown, std::vector<MachineID>{MachineID::thisMac()});
  loaded.review.setShowsDetails(true);
  router.openMachine(MachineID{"studio"});
  EXPECT_FALSE(loaded.review.unavailableNotice());
  EXPECT_FALSE(loaded.review.showsDetails());
  EXPECT_EQ(detail.shown.back(), MachineID{"studio"});
}

}  // namespace
}  // namespace vorbel
