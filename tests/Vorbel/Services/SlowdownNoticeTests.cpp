// Slowdown notices of recorded requests posted through the desktop's permission, against a
// centre that holds the question whether notifications may be shown open until the test answers.
#include <gtest/gtest.h>

#include "../LoadedReview.h"
#include "Platform/Desktop/Notifications/NotificationCenter.h"
#include "Platform/Desktop/Notifications/NotificationPermission.h"

namespace vorbel {
namespace {

using Trend = RecordedComparison::Trend;

TEST(SlowdownNoticeTest, ANoticeWaitingForLeaveToNotifyGoesOutOnlyIfNoticesAreStillOn) {
  for (const bool stillOn : {true, false}) {
    SCOPED_TRACE(stillOn ? "left on" : "turned off meanwhile");
    ManualExecutor main;
    FakeNotificationCenter desktop;
    desktop.holdsQuestion = true;
    NotificationPermission permission{desktop};
    testing::LoadedReview loaded{main, &permission};
    loaded.importRates({40, 41, 42, 43});
    RecordedComparison slowdown = *loaded.review.comparison();
    slowdown.trends = {Trend::within, Trend::slow, Trend::slow, Trend::within};

    loaded.review.setNotifies(true);
    loaded.review.notifySlowdown(slowdown, {});
    loaded.review.setNotifies(stillOn);
    desktop.answerHeld();
    EXPECT_EQ(desktop.posted.size(), stillOn ? 1u : 0u);
  }
}

}  // namespace
}  // namespace vorbel
