// The hold of once-a-second figures: big-change rules, the hold sequence, and ValueText with its
// wait on a fake clock.
#include "MonitorUI/Controls/SteadyReadout.h"
#include "MonitorUI/Controls/ValueText.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "Platform/Base/FakeClock.h"
#include "Platform/Base/MainExecutor.h"
#include "Platform/ViewKit/Rendering.h"
#include "Platform/ViewKit/ViewGraph.h"

#include <gtest/gtest.h>

#include <thread>

namespace vorbel {
namespace {

using namespace std::chrono_literals;

ValueTextContent value(std::string number, std::optional<std::string> unit) {
  return {std::move(number), std::move(unit), false};
}
const ValueTextContent kMissing{"\u2013", std::nullopt, true};
const Instant kStart = Instant(1000s);

TEST(SteadyReadout, StepIsOneUnitOfTheLastDecimalWritten) {
  struct Case {
    const char* text;
    double step;
  };
  for (Case c : {Case{"12.50", 0.01}, Case{"3.5", 0.1}, Case{"1234", 1}, Case{"1,234", 1}, Case{"\u22128.25", 0.01},
                 Case{"7.", 1}, Case{"\u2013", 1}})
    EXPECT_DOUBLE_EQ(SteadyReadout::step(c.text), c.step) << c.text;
}

TEST(SteadyReadout, BigChanges) {
  struct Case {
    ValueTextContent from, to;
    bool big;
  };
  for (const Case& c : {
           Case{value("48", "%"), value("48", "%"), false},
           Case{value("48", "%"), value("52", "%"), false},
           Case{value("48", "%"), value("53", "%"), true},  // exactly the threshold of 5 steps
           Case{value("100", "W"), value("108", "W"), false},
           Case{value("100", "W"), value("110", "W"), true},  // a tenth of the old value
           Case{value("3.5", "GB"), value("3.7", "GB"), false},
           Case{value("3.5", "GB"), value("4.0", "GB"), true},
           Case{value("1,234", "rpm"), value("1,240", "rpm"), false},
           Case{value("48", "%"), value("48", "W"), true},
           Case{value("48", std::nullopt), value("48", "%"), true},
           Case{value("48", "%"), kMissing, true},
           Case{kMissing, value("48", "%"), true},
           Case{value("n/a", "%"), value("n/b", "%"), true},
       })
    EXPECT_EQ(SteadyReadout::isBigChange(c.from, c.to), c.big) << c.from.number << " -> " << c.to.number;
}

TEST(SteadyReadout, SmallChangesShowOnEveryThirdSample) {
  SteadyReadout r;
  auto sample = [&](const char* number, Duration at) {
    ValueTextContent shown = r.shownContent(value(number, "%"), kStart + at);
    if (shown != r.shown) r.update(value(number, "%"), kStart + at);  // what the view's change handler does
    return r.shownContent(value(number, "%"), kStart + at).number;
  };
  EXPECT_EQ(sample("48", 0s), "48");
  EXPECT_EQ(sample("49", 1s), "48");
  EXPECT_EQ(r.deadline(value("49", "%")), kStart + 3500ms);
  EXPECT_EQ(sample("50", 2s), "48");
  EXPECT_EQ(sample("51", 3s), "51");
  EXPECT_EQ(r.shownAt, kStart + 3s);
  EXPECT_EQ(r.deadline(value("51", "%")), std::nullopt);
  EXPECT_EQ(sample("58", 4s), "58");  // a big change shows at once
}

TEST(SteadyReadout, SameContentDoesNotRenewTheHold) {
  SteadyReadout r;
  r.update(value("48", "%"), kStart);
  r.update(value("48", "%"), kStart + 2s);
  EXPECT_EQ(r.shownAt, kStart);
  EXPECT_EQ(r.shownContent(value("49", "%"), kStart + 2600ms).number, "49");
  // Missing and present replace each other at once, and are never held.
  r.update(kMissing, kStart + 2700ms);
  EXPECT_EQ(r.shown, kMissing);
  EXPECT_EQ(r.shownContent(value("48", "%"), kStart + 2800ms).number, "48");
}

// A ValueText in a graph driven by a fake clock and a hand-run main actor.
class ValueTextHost : public ::testing::Test {
 protected:
  ValueTextHost() : graph_(environment()) { graph_.setMainExecutor(&main_); }
  EnvironmentValues environment() {
    EnvironmentValues env;
    env.set<ContinuousClockKey>(&clock_);
    return env;
  }
  void show(const char* number) {
    graph_.update(ValueText(StatText{number, "%"}, 20, 12, FontWeight::semibold, FontWeight::medium, Color::white(),
                            std::nullopt, 2));
    graph_.layout({100, 30});
  }
  std::string spoken() { return graph_.accessibilityTree().leaves().at(0)->label; }
  // Lets the wait reach its deadline and runs what it hands to the main actor.
  void advanceTo(Instant instant) {
    clock_.set(instant);
    // The woken wait hands its update to the main actor; wait for that, bounded in real time.
    auto limit = std::chrono::steady_clock::now() + 10s;
    while (main_.pendingCount() == 0 && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    main_.runUntilIdle();
    graph_.refresh();
  }
  // The wait sleeps until `deadline` (late by the window's deadline tolerance at most) and then
  // shows what `spoken` reads. Returns the instant it woke.
  Instant expectAppliedAt(Instant deadline, const std::string& spokenThen) {
    EXPECT_TRUE(clock_.waitForSleepers(1));
    const Instant woke = clock_.sleeps().back().deadline;
    EXPECT_GE(woke, deadline);
    EXPECT_LE(woke, deadline + DeadlineQueue::defaultTolerance);
    advanceTo(woke);
    EXPECT_EQ(spoken(), spokenThen);
    return woke;
  }

  FakeClock clock_{kStart};
  ManualExecutor main_;
  ViewGraph graph_;
};

TEST_F(ValueTextHost, AHeldFigureIsAppliedAtItsDeadline) {
  show("48");
  EXPECT_EQ(spoken(), "48 %");
  clock_.set(kStart + 1s);
  show("49");
  EXPECT_EQ(spoken(), "48 %");  // held, and read as held
  expectAppliedAt(kStart + 3500ms, "49 %");
}

TEST_F(ValueTextHost, TheWaitKeepsTheContentItStartedWith) {
  show("48");
  clock_.set(kStart + 1s);
  show("49");
  ASSERT_TRUE(clock_.waitForSleepers(1));
  clock_.set(kStart + 2s);
  show("50");  // same deadline: the running wait goes on with 49
  const Instant applied = expectAppliedAt(kStart + 3500ms, "49 %");
  // 50 is held against 49 now, and follows 3.5 s after.
  expectAppliedAt(applied + 3500ms, "50 %");
}

TEST_F(ValueTextHost, UnderTheSampleBeatAHeldFigureIsReleasedByANewBeatAlone) {
  // The clock stands still: only the beat tells the figure how long it has been shown.
  auto showAtBeat = [&](const char* number, Duration beat) {
    graph_.update(View(ValueText(StatText{number, "%"}, 20, 12, FontWeight::semibold, FontWeight::medium, Color::white(),
                                 std::nullopt, 2))
                      .environment<SampleBeatKey>(kStart + beat));
    graph_.layout({100, 30});
    return spoken();
  };
  EXPECT_EQ(showAtBeat("48", 0s), "48 %");
  EXPECT_EQ(showAtBeat("49", 1s), "48 %");
  EXPECT_EQ(showAtBeat("49", 2s), "48 %");
  EXPECT_EQ(showAtBeat("49", 3s), "49 %");  // the same figure, a later beat
  EXPECT_EQ(showAtBeat("49", 4s), "49 %");
}

TEST_F(ValueTextHost, MissingReadingsAreSpokenAndShownAtOnce) {
  show("48");
  clock_.set(kStart + 1s);
  graph_.update(ValueText(StatText::missing(), 20, 12, FontWeight::semibold, FontWeight::medium, Color::white(),
                          std::nullopt, 2));
  EXPECT_EQ(spoken(), "No reading");
}

TEST(ValueTextLabels, NoGapBeforePercentAndDegrees) {
  struct Case {
    std::optional<std::string> unit;
    double spacing;
  };
  for (const Case& c : {Case{"%", 0}, Case{"\u00B0F", 0}, Case{"\u00B0C", 0}, Case{"GB", 3}, Case{"W", 3}}) {
    ValueTextLabel label{value("42", c.unit)};
    label.unitGap = 3;
    EXPECT_EQ(label.spacing(), c.spacing) << *c.unit;
  }
  // A number drawn by rolling digits keeps its room.
  ValueTextLabel shown{value("1,234", "rpm"), 26};
  ValueTextLabel hidden = shown;
  hidden.numberRolls = true;
  ViewGraph a, b;
  a.update(shown);
  b.update(hidden);
  EXPECT_EQ(a.idealSize(), b.idealSize());
}

}  // namespace
}  // namespace vorbel
