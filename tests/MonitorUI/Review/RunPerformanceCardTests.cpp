// What the dropdown's run card shows for a followed folder, a selected request and live runners.
#include "MonitorUI/Review/RunPerformanceCard.h"

#include "../../Platform/Base/TempFolder.h"
#include "../MachineFixtures.h"
#include "Platform/Base/FakeClock.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

using Card = RunPerformanceCard;

// Checks when the run card has content and how a request's speed is worded. Each call of card()
// builds a new card on the one shared review, so a change to the review shows in the next card.
// The review is declared last: it is built from the members above it and destroyed before them.
class RunCardTest : public ::testing::Test {
 protected:
  Card card(std::optional<MachineEntry> entry = std::nullopt) const { return Card{review.get(), std::move(entry), {}}; }
  testing::TempFolder store;
  DefaultsStore defaults{"com.kelmora.vorbel", store.path()};
  ManualExecutor main;
  FakeClock clock;
  FakeWallClock wall;
  std::unique_ptr<RunReview> review = std::make_unique<RunReview>(RunReview::Services{defaults, main, clock, wall});
};

TEST_F(RunCardTest, LiveRunnersShowOnlyWhileOneWorks) {
  MetricsSnapshot s = test_support::snapshotAt(0);
  RunnerState idle{.kind = RunnerKind::llamaServer, .status = RunnerStatus::idle};
  s.runners = std::vector{idle};
  EXPECT_FALSE(card(test_support::liveEntry(s)).content());  // live activity is off
  review->setShowsLive(true);
  EXPECT_FALSE(card(test_support::liveEntry(s)).content());  // nobody works
  RunnerState generating{.kind = RunnerKind::ollama, .status = RunnerStatus::generating, .tokensPerSecond = 42};
  // One working runner is enough; the idle one beside it does not hold the card back.
  s.runners = std::vector{idle, generating};
  const auto content = card(test_support::liveEntry(s)).content();
  ASSERT_TRUE(content);
  EXPECT_EQ(content->variant, Card::Variant::liveRunners);
  ASSERT_EQ(content->lines.size(), 3u);
  EXPECT_EQ(content->lines[2].text, "Thermal unknown \u00B7 memory unknown");
  // The snapshot still holds the generating runner and live activity is on, so the offline status
  // alone empties the card.
  EXPECT_FALSE(card(test_support::entryOf(MachineStatus::offline, s)).content());
}

// Three cases: no rate gives words, a usable rate goes through StatFormat with its unit, and a
// negative rate gives a dash and a space without the unit.
TEST(RunCardText, SpeedOfARequest) {
  RecordedRequest r;
  EXPECT_EQ(speedText(r), "Speed unavailable");
  r.rate = 41.84;
  EXPECT_EQ(speedText(r), StatFormat::tokensPerSecondText(41.84).number + " tok/s");
  r.rate = -1;
  EXPECT_EQ(speedText(r), "\u2013 ");
}

}  // namespace
}  // namespace vorbel
