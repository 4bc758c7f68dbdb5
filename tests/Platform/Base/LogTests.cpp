/*
 * Checks that a live LogCapture records each logger's formatted text with its category and level,
 * and that it records nothing more once it is destroyed.
 */
#include "Platform/Base/Log.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

TEST(Log, CaptureSeesFormattedLinesWithTheirCategory) {
  LogCapture capture;
  Logger history("history");
  history.error("Could not read {}: {}", "history-this-mac.bin", 13);
  Logger other("alerts");
  other.info("unrelated");

  EXPECT_TRUE(capture.contains("history", "Could not read history-this-mac.bin: 13"));
  EXPECT_FALSE(capture.contains("alerts", "history-this-mac.bin"));
  // Stops the test on a wrong count, because the next check indexes the first line.
  ASSERT_EQ(capture.lines().size(), 2u);
  EXPECT_EQ(capture.lines()[0].level, LogLevel::error);
}

TEST(Log, NothingIsCapturedOnceTheCaptureEnds) {
  std::vector<LogLine> seen;
  {
    LogCapture capture;
    Logger("history").info("first");
    seen = capture.lines();
  }
  Logger("history").info("second");  // must not touch the ended capture
  EXPECT_EQ(seen.size(), 1u);
}

}  // namespace
}  // namespace vorbel
