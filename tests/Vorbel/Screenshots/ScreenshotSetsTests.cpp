#include <gtest/gtest.h>

#include "Vorbel/Screenshots/ExpectedScreenshots.h"
#include "Vorbel/Screenshots/ScreenshotSets.h"

namespace vorbel {
namespace {

TEST(ScreenshotSetsTest, TheSetsJoinInTheListedOrderWithTheirUnits) {
  const std::vector<testing::ExpectedScreenshot> expected = testing::expectedScreenshots();
  const ScreenshotEntries& entries = allScreenshotEntries();
  for (std::size_t i = 0; i < std::max(entries.size(), expected.size()); ++i) {
    ASSERT_LT(i, entries.size()) << "missing from the export: " << expected[i].filename;
    ASSERT_LT(i, expected.size()) << "not in the expected list: " << entries[i].filename;
    EXPECT_EQ(entries[i].filename, expected[i].filename) << "at " << i;
    EXPECT_EQ(entries[i].temperatureUnit, expected[i].unit) << entries[i].filename;
  }
  EXPECT_EQ(&allScreenshotEntries(), &entries);  // built once
}

}  // namespace
}  // namespace vorbel
