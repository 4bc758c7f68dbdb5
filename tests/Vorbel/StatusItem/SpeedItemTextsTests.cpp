/*
 * Checks the wording made from a pinned speed row: a title with a trend arrow, a tooltip in words
 * and a bare figure. Without a row, all three texts have fixed replacements.
 */
#include <gtest/gtest.h>

#include "Vorbel/StatusItem/SpeedItemTexts.h"

namespace vorbel {
namespace {

using Trend = RecordedComparison::Trend;

TEST(SpeedItemTextsTest, TitleAndTooltipForEveryTrend) {
  struct Case {
    Trend trend;
    std::string title, words;
  };
  // Trends without an arrow keep both spaces around its place, hence the double space after "Rec".
  const Case cases[] = {
      {Trend::unpaired, "Rec  41 tok/s", "No comparison"},
      {Trend::baseline, "Rec  41 tok/s", "Warm baseline"},
      {Trend::within, "Rec \u2192 41 tok/s", "Within warm range"},
      {Trend::below, "Rec \u2193 41 tok/s", "Below warm range"},
      {Trend::slow, "Rec \u2193 41 tok/s", "Sustained slowdown"},
      {Trend::recovered, "Rec \u2191 41 tok/s", "Back in warm range"},
      {Trend::above, "Rec \u2191 41 tok/s", "Above warm range"},
  };
  for (const Case& c : cases) {
    // The row's index counts from zero and the tooltip from one, so 2 reads as "request 3".
    const SpeedItemTexts texts = speedItemTexts(PinnedSpeedRow{2, c.trend, "41 tok/s", "41"});
    EXPECT_EQ(texts.title, c.title);
    EXPECT_EQ(texts.tooltip, "Recorded request 3, 41 tok/s, " + c.words);
    EXPECT_EQ(texts.figure, "41") << "a square icon's number, its unit in the tooltip";
  }
}

TEST(SpeedItemTextsTest, NoMatchingRunShowsADash) {
  EXPECT_EQ(speedItemTexts(std::nullopt),
            (SpeedItemTexts{"Rec \u00B7 \u2013", "No recorded measurement for the pinned model here", "\u2013"}));
  // The speed text goes into the title as it stands, and the arrow still follows the trend.
  const SpeedItemTexts unavailable = speedItemTexts(PinnedSpeedRow{0, Trend::within, "Speed unavailable", "\u2013"});
  EXPECT_EQ(unavailable.title, "Rec \u2192 Speed unavailable");
  EXPECT_EQ(unavailable.figure, "\u2013");
}

}  // namespace
}  // namespace vorbel
