/*
 * Exercises two pieces: observation tracking, which records the members read inside one closure
 * and calls a second closure when one of them changes, and ManualExecutor, which queues posted
 * work until the test runs it. Tracking is one-shot, so code that wants further calls has to track
 * again after each change.
 */
#include "Platform/Base/MainExecutor.h"
#include "Platform/Base/Observable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vorbel {
namespace {

// The Observable base is constructed before the members, so registrar() can already be used in
// their initialisers.
class Model : public Observable {
 public:
  Observed<int> count{registrar(), 0};
  Observed<std::string> name{registrar(), "a"};
};

TEST(Observation, ToldOnceWhenAReadMemberChanges) {
  Model model;
  int calls = 0;
  const int seen = withObservationTracking([&] { return model.count.get(); }, [&] { ++calls; });
  EXPECT_EQ(seen, 0);
  model.count = 1;
  // The change from 0 to 1 used up the tracking, so going from 1 to 2 calls nobody.
  model.count = 2;
  EXPECT_EQ(calls, 1);
}

TEST(Observation, UnreadMembersAndEqualSetsDoNotNotify) {
  Model model;
  int calls = 0;
  withObservationTracking([&] { (void)model.count.get(); }, [&] { ++calls; });
  model.name = "b";     // not read
  model.count = 0;      // same value
  EXPECT_EQ(calls, 0);
  model.count.modify([](int& c) { c += 0; });  // in-place change always counts
  EXPECT_EQ(calls, 1);
}

TEST(Observation, ReadsOutsideTrackingAreNotRecorded) {
  Model model;
  int calls = 0;
  (void)model.name.get();
  withObservationTracking([&] { (void)model.count.get(); }, [&] { ++calls; });
  model.name = "changed";
  EXPECT_EQ(calls, 0);
}

TEST(Observation, NestedTrackingRecordsIntoTheInnermostOnly) {
  Model model;
  int outer = 0, inner = 0;
  withObservationTracking(
      [&] {
        (void)model.count.get();
        // The name is read while both trackings are open, but only the inner one records it; the
        // outer one holds just count.
        withObservationTracking([&] { (void)model.name.get(); }, [&] { ++inner; });
      },
      [&] { ++outer; });
  model.name = "b";
  EXPECT_EQ(inner, 1);
  EXPECT_EQ(outer, 0);
  model.count = 5;
  EXPECT_EQ(outer, 1);
}

TEST(Observation, RepeatedTrackingDoesNotPileUpTrackersOnQuietMembers) {
  // A view re-tracks after each change; a member that never changes must not keep every
  // fired tracker (and what its callback holds) alive.
  Model model;
  std::vector<std::weak_ptr<int>> held;
  // Starting at 1 makes the first assignment a real change from the initial 0; an equal value
  // would leave that tracker unfired.
  for (int i = 1; i <= 50; ++i) {
    auto token = std::make_shared<int>(i);
    held.push_back(token);
    // After the iteration only the callback's copy keeps the token alive, so an expired weak
    // pointer shows that the tracker's callback was released.
    withObservationTracking([&] { (void)model.count.get(), (void)model.name.get(); },
                            [token] {});
    model.count = i;
  }
  const auto alive = std::count_if(held.begin(), held.end(), [](auto& w) { return !w.expired(); });
  EXPECT_LE(alive, 1);
}

TEST(ManualExecutor, RunsPostedWorkInOrderIncludingWorkPostedMeanwhile) {
  ManualExecutor executor;
  std::string order;
  executor.post([&] {
    order += "a";
    executor.post([&] { order += "c"; });
  });
  executor.post([&] { order += "b"; });
  EXPECT_EQ(order, "");
  EXPECT_EQ(executor.pendingCount(), 2u);
  // The count includes "c", which was queued only while "a" ran and therefore lands behind "b".
  EXPECT_EQ(executor.runUntilIdle(), 3u);
  EXPECT_EQ(order, "abc");
}

TEST(ManualExecutor, WaitsForWorkAnotherThreadPosts) {
  ManualExecutor executor;
  EXPECT_FALSE(executor.waitForWork(std::chrono::milliseconds(1)));
  std::thread poster([&] { executor.post([] {}); });
  // Passes whether the post lands before or after this wait begins.
  EXPECT_TRUE(executor.waitForWork());
  poster.join();
  EXPECT_EQ(executor.runUntilIdle(), 1u);
}

}  // namespace
}  // namespace vorbel
