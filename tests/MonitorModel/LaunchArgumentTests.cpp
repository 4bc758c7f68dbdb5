/*
 * Checks how the launch arguments are read, as tables of argument lists with the expected data
 * source or check-run answer. Both functions must also cope with an empty list, which lacks even
 * the program name.
 */
#include <gtest/gtest.h>

#include "MonitorModel/CheckRun.h"
#include "MonitorModel/DataSource.h"

namespace vorbel {
namespace {

using Arguments = std::vector<std::string>;
const std::string program = "/usr/bin/vorbel";

TEST(LaunchArguments, ChooseTheDataSourceByTheFirstDataSourceFlagOrAnyMockFlag) {
  // Matching is exact: "Mock" is not "mock", and a flag without its value leaves the real source.
  // Of two -dataSource flags the first decides, but -mock wins even after "-dataSource real".
  const struct {
    Arguments arguments;
    DataSource expected;
  } cases[] = {
      {{program}, DataSource::real},
      {{program, "-dataSource", "mock"}, DataSource::mock},
      {{program, "-dataSource", "Mock"}, DataSource::real},
      {{program, "-dataSource"}, DataSource::real},
      {{program, "-dataSource", "real"}, DataSource::real},
      {{program, "-mock"}, DataSource::mock},
      {{program, "-dataSource", "real", "-mock"}, DataSource::mock},
      {{program, "-dataSource", "real", "-dataSource", "mock"}, DataSource::real},
      {{program, "-dropdownSelfCheck"}, DataSource::real},
      {{program, "mock"}, DataSource::real},
      {{}, DataSource::real},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dataSource(c.arguments), c.expected) << ::testing::PrintToString(c.arguments);
  }
}

TEST(LaunchArguments, MarkACheckRunBySelfCheckAndExportWordsOnly) {
  // The leading dash and the capitals both count: "-SelfCheck" marks a check run, while
  // "SelfCheck" and "-dropdownselfcheck" don't. The position doesn't matter, as the last row
  // shows.
  const struct {
    Arguments arguments;
    bool expected;
  } cases[] = {
      {{program}, false},
      {{}, false},
      {{program, "-dropdownSelfCheck"}, true},
      {{program, "-settingsSelfCheck"}, true},
      {{program, "-SelfCheck"}, true},
      {{program, "-dropdownselfcheck"}, false},
      {{program, "dropdownSelfCheck"}, false},
      {{program, "SelfCheck"}, false},
      {{program, "-exportScreenshots", "/tmp/shots"}, true},
      {{program, "exportScreenshots"}, false},
      {{program, "-exportLiveScreenshots"}, true},
      {{program, "-openDetail"}, false},
      {{program, "-mock", "-openDetail", "-settingsSelfCheck"}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckRun::isCheckRun(c.arguments), c.expected)
        << ::testing::PrintToString(c.arguments);
  }
}

}  // namespace
}  // namespace vorbel
