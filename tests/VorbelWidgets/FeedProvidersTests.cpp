// The plug-in's answers over a container of the test's own: one refresh-log line per call, the
// feed file read afresh, the temperature unit taken from it, and answers without a container.
#include <gtest/gtest.h>

#include <fstream>

#include "Platform/Base/TempFolder.h"
#include "VorbelWidgets/FeedProviders.h"

namespace vorbel {
namespace {

using testing::TempFolder;

using namespace std::chrono_literals;

const WallTime noon = WallTime(std::chrono::milliseconds(1'735'732'800'000));  // 2025-01-01 12:00 UTC

std::vector<std::string> logLines(const std::filesystem::path& folder) {
  std::ifstream in(folder / WidgetRefreshLog::fileName);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class FeedProvidersTest : public ::testing::Test {
 protected:
  FeedProvidersTest() {
    environment.lookup = [this](std::string_view) -> std::optional<std::filesystem::path> {
      if (!hasContainer) return std::nullopt;
      return folder.path();
    };
    environment.now = [this] { return now; };
    environment.timeZone = [] { return std::string("UTC"); };
    environment.systemUnit = [this] { return systemUnit; };
    setCurrentTemperatureUnit(TemperatureUnit::fahrenheit);
  }
  ~FeedProvidersTest() override { setCurrentTemperatureUnit(TemperatureUnit::fahrenheit); }

  void writeFeed(WallTime writtenAt, std::optional<TemperatureUnit> unit) {
    SharedSnapshotFile file;
    file.writtenAt = writtenAt;
    file.machines.push_back({MachineInfo::placeholder(), MachineStatus::live, MetricsSnapshot{}});
    file.temperatureUnit = unit;
    ASSERT_FALSE(SharedSnapshotStore{folder.path()}.write(file));
  }

  WidgetProvider provider(std::string_view kind) const { return WidgetProvider(*machineWidget(kind), environment); }

  TempFolder folder;
  bool hasContainer = true;
  WallTime now = noon;
  TemperatureUnit systemUnit = TemperatureUnit::fahrenheit;
  FeedEnvironment environment;
  const WidgetContext small{WidgetFamily::systemSmall, {170, 170}};
};

TEST_F(FeedProvidersTest, EveryCallLogsOneLine) {
  writeFeed(noon - 100s, TemperatureUnit::celsius);
  provider("stat").placeholder(small);
  provider("rings").snapshot({}, small);
  provider("heat").timeline({{"machine", "brambel"}}, {WidgetFamily::systemMedium, {364, 170}});
  EXPECT_EQ(logLines(folder.path()),
            (std::vector<std::string>{"1735732800 2025-01-01T12:00:00+00:00 placeholder stat systemSmall 170x170",
                                      "1735732800 2025-01-01T12:00:00+00:00 snapshot rings systemSmall 170x170",
                                      "1735732800 2025-01-01T12:00:00+00:00 timeline heat systemMedium 364x170"}));
}

TEST_F(FeedProvidersTest, APlaceholderNeitherReadsTheFileNorChangesTheUnit) {
  writeFeed(noon - 100s, TemperatureUnit::celsius);
  const FeedEntry entry = provider("stat").placeholder(small);
  EXPECT_EQ(currentTemperatureUnit(), TemperatureUnit::fahrenheit);
  EXPECT_EQ(entry.date, noon);
  EXPECT_EQ(entry.content, WidgetContent(std::nullopt, machineWidget("stat")->style(WidgetFamily::systemSmall, std::nullopt), noon));
}

TEST_F(FeedProvidersTest, TheFileSetsTheUnitAndWithoutOneTheSystemDoes) {
  systemUnit = TemperatureUnit::fahrenheit;
  writeFeed(noon - 100s, TemperatureUnit::celsius);
  const FeedEntry entry = provider("machine").snapshot({}, small);
  EXPECT_EQ(currentTemperatureUnit(), TemperatureUnit::celsius);
  EXPECT_EQ(entry.date, noon);

  systemUnit = TemperatureUnit::celsius;
  writeFeed(noon - 100s, std::nullopt);
  setCurrentTemperatureUnit(TemperatureUnit::fahrenheit);
  provider("machine").timeline({}, small);
  EXPECT_EQ(currentTemperatureUnit(), TemperatureUnit::celsius);

  std::ofstream(folder.path() / SharedSnapshotStore::fileName) << "{ broken";
  systemUnit = TemperatureUnit::fahrenheit;
  EXPECT_EQ(readFeed(environment), std::nullopt);
  EXPECT_EQ(currentTemperatureUnit(), TemperatureUnit::fahrenheit);
}

TEST_F(FeedProvidersTest, ATimelineHoldsThePlannedEntriesAndAsksAgainAtTheRefreshDate) {
  writeFeed(noon - 100s, TemperatureUnit::celsius);
  const FeedTimeline timeline = provider("stat").timeline({{"stat", "power"}}, small);
  const WidgetTimelinePlan plan(readFeed(environment), machineWidget("stat")->style(WidgetFamily::systemSmall, WidgetConfiguration{{"stat", "power"}}), noon);
  ASSERT_EQ(timeline.entries.size(), plan.entries.size());
  for (std::size_t i = 0; i < plan.entries.size(); ++i) {
    EXPECT_EQ(timeline.entries[i], (FeedEntry{plan.entries[i].date, plan.entries[i].content}));
  }
  EXPECT_EQ(timeline.refreshAt, plan.refreshAt);
}

TEST_F(FeedProvidersTest, WithoutAContainerEveryCallStillAnswersAndNothingIsLogged) {
  writeFeed(noon - 100s, TemperatureUnit::celsius);
  hasContainer = false;
  systemUnit = TemperatureUnit::celsius;
  const FeedEntry entry = provider("cores").snapshot({}, {WidgetFamily::systemMedium, {364, 170}});
  EXPECT_EQ(entry.content, WidgetContent(std::nullopt, machineWidget("cores")->style(WidgetFamily::systemMedium, std::nullopt), noon));
  EXPECT_FALSE(provider("cores").timeline({}, small).entries.empty());
  EXPECT_EQ(currentTemperatureUnit(), TemperatureUnit::celsius);
  EXPECT_TRUE(logLines(folder.path()).empty());
}

}  // namespace
}  // namespace vorbel
