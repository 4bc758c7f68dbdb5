// The monitor's window on a desktop without a usable tray, with fake tray hosts: when it opens,
// when it goes, and the restart it offers when a tray of the kind the item cannot speak appears.
#include <gtest/gtest.h>

#include <memory>

#include "Platform/Desktop/Hosting/HostingView.h"
#include "Vorbel/StatusItem/TrayFallback.h"

namespace vorbel {
namespace {

// The trays the desktop has: one that can show the item, and one of the other kind.
struct FakeTrayHosts {
  bool usable = false;
  bool otherKind = false;
};

// A fallback on fake trays, its window's content holding only the notice.
struct FallbackOnFakeTrays {
  FallbackOnFakeTrays() {
    TrayFallback::Parts parts;
    parts.hostAvailable = [this] { return hosts.usable; };
    parts.otherKindHostAvailable = [this] { return hosts.otherKind; };
    parts.makeContent = [this](View restartNotice) {
      hosting = new HostingView();
      hosting->setRootView(std::move(restartNotice));
      return hosting;
    };
    parts.restart = [this] { ++restarts; };
    fallback = std::make_unique<TrayFallback>(std::move(parts), now);
  }

  void sampleAfter(Duration after) {
    now += after;
    fallback->sampled(now);
  }

  // Whether the window shows the notice with its button.
  bool showsNotice() {
    if (!hosting) return false;
    hosting->flush();
    tree = hosting->graph().accessibilityTree();
    const bool line = tree.find(TrayFallback::restartNotice) != nullptr;
    const bool button = tree.find(TrayFallback::restartButton) != nullptr;
    EXPECT_EQ(line, button);
    return line && button;
  }

  Instant now{std::chrono::seconds(1000)};
  FakeTrayHosts hosts;
  HostingView* hosting = nullptr;  // the window's content, once it opened
  AccessibilityNode tree;
  int restarts = 0;
  std::unique_ptr<TrayFallback> fallback;
};

TEST(TrayFallbackOfferTest, OnlyATrayOfTheOtherKindOffersARestart) {
  struct Case {
    const char* name;
    FakeTrayHosts hosts;
    bool windowShown;
    bool offered;
  };
  const Case cases[] = {
      {"no tray at all", {false, false}, true, false},
      {"a tray of the other kind only", {false, true}, true, true},
      {"a tray that shows the item", {true, false}, false, false},
      {"trays of both kinds", {true, true}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FallbackOnFakeTrays fresh;
    fresh.hosts = c.hosts;
    fresh.sampleAfter(TrayFallback::waitForHost);
    EXPECT_EQ(fresh.fallback->isShown(), c.windowShown);
    EXPECT_EQ(fresh.fallback->offersRestart(), c.offered);
    EXPECT_EQ(fresh.showsNotice(), c.offered);
    EXPECT_EQ(fresh.restarts, 0);
  }
}

// The app started without a tray; then a tray of the other kind comes, goes and comes back,
// and finally one that can show the item.
class TrayFallbackTest : public ::testing::Test, protected FallbackOnFakeTrays {};

TEST_F(TrayFallbackTest, TheNoticeFollowsTheOtherTrayAndItsButtonAsksForARestart) {
  sampleAfter(TrayFallback::waitForHost);
  ASSERT_TRUE(fallback->isShown());
  EXPECT_FALSE(showsNotice());

  hosts.otherKind = true;
  sampleAfter(std::chrono::seconds(1));
  EXPECT_TRUE(fallback->isShown()) << "the item cannot move there, so the window stays";
  ASSERT_TRUE(showsNotice());
  const AccessibilityNode* button = tree.find(TrayFallback::restartButton);
  ASSERT_TRUE(button);
  EXPECT_TRUE(button->perform("press"));
  EXPECT_EQ(restarts, 1);

  hosts.otherKind = false;
  sampleAfter(std::chrono::seconds(1));
  EXPECT_TRUE(fallback->isShown());
  EXPECT_FALSE(fallback->offersRestart());
  EXPECT_FALSE(showsNotice());

  hosts.otherKind = true;
  sampleAfter(std::chrono::seconds(1));
  EXPECT_TRUE(showsNotice());
  hosts.usable = true;
  sampleAfter(std::chrono::seconds(1));
  EXPECT_FALSE(fallback->isShown());
  EXPECT_FALSE(fallback->offersRestart()) << "nothing to offer once the item shows in a tray";
  EXPECT_EQ(restarts, 1);
}

}  // namespace
}  // namespace vorbel
