// Asking once, waiting posts, refusals looked at again, and the log of every outcome, against a
// centre whose answers the test gives.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Platform/Base/Log.h"
#include "Platform/Desktop/Notifications/NotificationPermission.h"

namespace vorbel {
namespace {

using Answer = NotificationPermission::Answer;

// Holds the permission question until the test answers it; everything else answers at once.
class HeldCenter final : public NotificationCenter {
 public:
  int asked = 0;
  // Empty unless a question is open. A second question would overwrite the first callback, which
  // is why tests also check asked.
  std::function<void(bool, ErrorText)> pendingAnswer;
  NotificationAuthorization status = NotificationAuthorization::denied;
  ErrorText postError;
  std::vector<std::string> posted;

  void requestAuthorization(std::function<void(bool, ErrorText)> done) override {
    ++asked;
    pendingAnswer = std::move(done);
  }
  void authorizationStatus(std::function<void(NotificationAuthorization)> done) override { done(status); }
  // Calls done before returning, so tests can check results right after a post without an event
  // loop. A refused post is not recorded in posted.
  void add(const DesktopNotification& n, std::function<void(ErrorText)> done) override {
    if (!postError) posted.push_back(n.identifier);
    done(postError);
  }
  void setOnClick(std::function<void(const NotificationClick&)>) override {}

  // The callback is taken out before it is called, so a new question asked from inside it would be
  // kept. Answering when nothing is pending calls an empty std::function, which throws.
  void answer(bool granted, ErrorText error = std::nullopt) { std::exchange(pendingAnswer, {})(granted, error); }
};

// Title and body derive from the id, so log lines can be predicted: "a" is logged as "Title a,
// Body a".
OutgoingNotification note(const std::string& id) { return {id, "Title " + id, "Body " + id, {}, true}; }

std::vector<std::string> alertLines(const LogCapture& capture) {
  std::vector<std::string> lines;
  for (const LogLine& line : capture.lines()) {
    if (line.category == "alerts") lines.push_back(line.message);
  }
  return lines;
}

class NotificationPermissionTest : public ::testing::Test {
 protected:
  void postThree() {
    for (const char* id : {"a", "b", "c"}) permission.post(note(id));
  }

  // Declared first, so that it captures from before permission exists until after it is destroyed.
  // center likewise has to outlive permission, which keeps using it.
  LogCapture log;
  HeldCenter center;
  NotificationPermission permission{center};
};

TEST_F(NotificationPermissionTest, PostsWhileTheQuestionIsOpenAreDeliveredInOrderOnceAllowed) {
  postThree();
  EXPECT_EQ(center.asked, 1);
  EXPECT_EQ(permission.answer(), Answer::asking);
  EXPECT_TRUE(center.posted.empty());
  center.answer(true);
  // Posted after the answer, so it goes straight out, and must land behind the three that waited.
  permission.post(note("d"));
  EXPECT_EQ(center.posted, (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(center.asked, 1);
  EXPECT_EQ(alertLines(log).front(), "Posted: Title a, Body a");
}

TEST_F(NotificationPermissionTest, APostThatWaitedGoesOutOnlyIfStillWantedWhenAllowed) {
  bool wanted = true;
  std::vector<bool> shown;
  // The last argument is asked when the permission arrives, not at the time of the post: wanted is
  // true here and turns false before the answer. The post then counts as not shown, while "b",
  // which has no such check, goes out.
  permission.post(note("a"), [&](bool s) { shown.push_back(s); }, [&] { return wanted; });
  permission.post(note("b"));
  wanted = false;
  center.answer(true);
  EXPECT_EQ(center.posted, std::vector<std::string>{"b"});
  EXPECT_EQ(shown, std::vector<bool>{false});
  EXPECT_EQ(alertLines(log).front(), "No longer wanted; not posted: Title a, Body a");
}

TEST_F(NotificationPermissionTest, ARefusalOrAFailedQuestionDropsWhatWaitedAndLogsEachInOrder) {
  struct Case {
    const char* name;
    bool granted;
    NotificationCenter::ErrorText error;
    std::vector<std::string> firstLines;
    std::string why;
  };
  // The second row is granted and still carries an error: the error wins and the posts are
  // dropped. The error also picks the reason logged, and adds one line ahead of the three for the
  // posts, making four; a plain refusal logs just three.
  for (const Case& c : std::vector<Case>{
           {"refused", false, std::nullopt, {}, "Notifications are off for Vorbel"},
           {"the question failed", true, "no server", {"Could not ask to post notifications: no server"},
            "No notification service answered"},
           {"no server answered", false, "timed out", {"Could not ask to post notifications: timed out"},
            "No notification service answered"},
       }) {
    SCOPED_TRACE(c.name);
    LogCapture capture;
    HeldCenter held;
    NotificationPermission asking(held);
    std::vector<bool> shown;
    for (const char* id : {"a", "b", "c"}) asking.post(note(id), [&](bool s) { shown.push_back(s); });
    EXPECT_TRUE(shown.empty()) << "nothing is known before the answer";
    held.answer(c.granted, c.error);
    // Every waiting post gets its own false, so no caller is left without an outcome.
    EXPECT_EQ(shown, std::vector<bool>(3, false));
    std::vector<std::string> expected = c.firstLines;
    for (const char* id : {"a", "b", "c"}) {
      expected.push_back(c.why + "; not posted: Title " + id + ", Body " + id);
    }
    EXPECT_EQ(alertLines(capture), expected);
    EXPECT_TRUE(held.posted.empty());
    EXPECT_EQ(asking.answer(), Answer::refused);
  }
}

TEST_F(NotificationPermissionTest, AfterARefusalEachPostLooksAtTheCentreAgain) {
  struct Case {
    NotificationAuthorization status;
    bool delivered;
    std::string logged;  // the last line under "alerts"
  };
  for (const Case& c : {Case{NotificationAuthorization::authorized, true, "Posted: Title later, Body later"},
                        Case{NotificationAuthorization::provisional, true, "Posted: Title later, Body later"},
                        Case{NotificationAuthorization::denied, false,
                             "Notifications are off for Vorbel; not posted: Title later, Body later"},
                        Case{NotificationAuthorization::unreachable, false,
                             "No notification service answered; not posted: Title later, Body later"}}) {
    SCOPED_TRACE(static_cast<int>(c.status));
    LogCapture capture;
    HeldCenter held;
    NotificationPermission refused(held);
    refused.post(note("first"));
    held.answer(false);
    // Set only after the refusal, so the later post can succeed only by reading the status anew;
    // asked stays at 1, as the question is not put again.
    held.status = c.status;
    // Stays empty if the callback never runs, which equals neither true nor false and so fails the
    // comparison.
    std::optional<bool> shown;
    refused.post(note("later"), [&](bool s) { shown = s; });
    EXPECT_EQ(shown, c.delivered);
    // "first" is missing even where "later" is delivered: what a refusal dropped does not come
    // back.
    EXPECT_EQ(held.posted, c.delivered ? std::vector<std::string>{"later"} : std::vector<std::string>{});
    EXPECT_EQ(alertLines(capture).back(), c.logged);
    // A favourable status also turns the kept answer from refused to allowed.
    EXPECT_EQ(refused.answer(), c.delivered ? Answer::allowed : Answer::refused);
    EXPECT_EQ(held.asked, 1);
  }
}

TEST_F(NotificationPermissionTest, APostTheCentreRefusesIsLoggedAndNotRetried) {
  std::vector<bool> shown;
  const auto record = [&](bool s) { shown.push_back(s); };
  permission.post(note("a"), record);
  center.answer(true);
  // Set once "a" is out, so permission stays granted and only the post of "b" fails.
  center.postError = "too many";
  permission.post(note("b"), record);
  // The exact list shows there is no second attempt, which would log another line.
  EXPECT_EQ(alertLines(log), (std::vector<std::string>{"Posted: Title a, Body a", "Could not post Title b: too many"}));
  EXPECT_EQ(shown, (std::vector<bool>{true, false}));
}

TEST_F(NotificationPermissionTest, TwoOwnersAskApartAndKeepTheirOwnAnswer) {
  HeldCenter other;
  NotificationPermission second(other);
  permission.post(note("a"));
  second.post(note("b"));
  // The answers differ on purpose: an answer shared between the two owners would make one of the
  // checks below fail.
  center.answer(false);
  other.answer(true);
  EXPECT_EQ(permission.answer(), Answer::refused);
  EXPECT_EQ(second.answer(), Answer::allowed);
  EXPECT_EQ(other.posted, std::vector<std::string>{"b"});
}

}  // namespace
}  // namespace vorbel
