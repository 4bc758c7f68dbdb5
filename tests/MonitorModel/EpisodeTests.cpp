/*
 * Feeds Episode one reading a second and checks at which seconds it fires. Each table row
 * describes a condition as spans of seconds, which firings() plays through a fresh episode. The
 * timings come mostly from AlertDecider, so a change to its marks also moves the expected seconds
 * here.
 */
#include <gtest/gtest.h>

#include "MonitorModel/AlertDecider.h"
#include "MonitorModel/Episode.h"

namespace vorbel {
namespace {

using namespace std::chrono_literals;
using Facts = Episode::Facts;

const Facts on = Facts::plain(true);
const Facts off = Facts::plain(false);
// Between the warm and hot marks: not raised, but neither dropping a wait nor ending an alert.
const Facts dip{false, true, false};

// The condition over [from, to) seconds, evaluated once a second.
struct Span {
  int from;
  int to;
  Facts facts;
};

// Second 0 of a test lies 1000 s into the clock, so it doesn't coincide with the clock's zero.
Instant at(int second) { return Instant(std::chrono::seconds(1000 + second)); }

// Spans are half-open and should follow on from each other in rising order. One episode lives
// through all of them, so waits and quiet periods carry over from span to span.
std::vector<int> firings(const EpisodeTiming& timing, const std::vector<Span>& spans) {
  Episode episode;
  std::vector<int> fired;
  for (const Span& span : spans) {
    for (int t = span.from; t < span.to; ++t) {
      if (episode.advance(at(t), timing, span.facts)) fired.push_back(t);
    }
  }
  return fired;
}

TEST(Episode, FiresAfterTheHoldForgivesDipsWithinTheAllowanceAndHonoursClearAndQuiet) {
  const EpisodeTiming hot = AlertDecider::hotChipTiming;        // 60 s, 6 s dips, 60 s, 900 s
  const EpisodeTiming tight = AlertDecider::tightPressureTiming;  // 30 s, no dips, 60 s, 900 s
  const EpisodeTiming rule{10s, 0s, 60s, 0s};
  // A forgiven dip doesn't delay firing: the hold still counts from 0 and ends at 60. Dips of 4 s
  // and 3 s make 7, over the 6 allowed, so the wait restarts at 23 and ends at 83. The quiet
  // period runs from the firing, 30 + 900 = 930.
  const struct {
    const char* name;
    EpisodeTiming timing;
    std::vector<Span> spans;
    std::vector<int> expected;
  } cases[] = {
      {"a 4 s dip is forgiven", hot, {{0, 20, on}, {20, 24, dip}, {24, 70, on}}, {60}},
      {"a dip of exactly the allowance is forgiven", hot,
       {{0, 20, on}, {20, 26, dip}, {26, 70, on}}, {60}},
      {"a 7 s dip restarts the wait", hot, {{0, 20, on}, {20, 27, dip}, {27, 100, on}}, {87}},
      {"two dips add up past the allowance",
       hot,
       {{0, 10, on}, {10, 14, dip}, {14, 20, on}, {20, 23, dip}, {23, 90, on}},
       {83}},
      {"one reading below warm drops the wait", hot, {{0, 30, on}, {30, 31, off}, {31, 100, on}}, {91}},
      {"without an allowance one absent reading restarts", tight,
       {{0, 29, on}, {29, 30, off}, {30, 70, on}}, {60}},
      {"fires at the hold, not before", tight, {{0, 30, on}}, {}},
      {"a hold of zero fires at once", AlertDecider::criticalPressureTiming, {{0, 1, on}}, {0}},
      {"back at 59 s away the alert stays active",
       tight,
       {{0, 31, on}, {31, 90, off}, {90, 200, on}},
       {30}},
      {"an ended episode fires again only after the quiet period, with no new hold",
       tight,
       {{0, 31, on}, {31, 92, off}, {92, 1000, on}},
       {30, 930}},
      {"without a quiet period it fires again after clearing and a new hold",
       rule,
       {{0, 15, on}, {15, 76, off}, {76, 90, on}},
       {10, 86}},
      {"a condition never raised never fires", hot, {{0, 200, dip}}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(firings(c.timing, c.spans), c.expected) << c.name;
  }
}

TEST(Episode, ResetKeepsTheLastFiringSoTheQuietPeriodOutlivesIt) {
  const EpisodeTiming tight = AlertDecider::tightPressureTiming;
  Episode episode;
  // The loop includes second 30, where the hold ends and the alert fires.
  for (int t = 0; t <= 30; ++t) episode.advance(at(t), tight, on);
  ASSERT_TRUE(episode.isActive);
  episode.reset();
  // Only the last field, the time of the last firing, survives the reset.
  EXPECT_EQ(episode, (Episode{false, std::nullopt, std::nullopt, 0s, std::nullopt, at(30)}));
  bool fired = false;
  // The new hold is over long before 930, so only the remembered firing can be keeping it silent.
  for (int t = 100; t < 930 && !fired; ++t) fired = episode.advance(at(t), tight, on);
  EXPECT_FALSE(fired);
  EXPECT_TRUE(episode.advance(at(930), tight, on));
}

}  // namespace
}  // namespace vorbel
