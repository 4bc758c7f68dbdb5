// The widget pictures' made-up feed files: what each fixture holds, when it was written, and
// which widgets draw from which; and the list of pictures, the temperature ones also in Celsius.
#include <gtest/gtest.h>

#include <set>

#include "Platform/ViewKit/Rendering.h"
#include "Vorbel/Screenshots/ScreenshotExport.h"
#include "Vorbel/Screenshots/WidgetScreenshots.h"

namespace vorbel {
namespace {

using namespace std::chrono_literals;
using namespace WidgetScreenshots;

// Fixture times count from the clock's zero, so a file of 300 one-second samples starting at 0 is
// written at 299 s.
WallTime secondsIn(std::chrono::seconds s) { return WallTime{} + s; }

TEST(WidgetScreenshotsTest, TheLiveFileHoldsFiveMinutesOfLoadsAndTheWholeLastSnapshot) {
  const SharedSnapshotFile file = liveFile();
  // Built a second time the file is equal, so the pictures drawn from it can be repeated.
  EXPECT_EQ(file, liveFile());
  EXPECT_EQ(file.writtenAt, secondsIn(299s));
  ASSERT_EQ(file.machines.size(), 1u);
  const SharedMachine& m = file.machines[0];
  EXPECT_EQ(m.info, MachineInfo::demo());
  EXPECT_EQ(m.status, MachineStatus::live);
  EXPECT_FALSE(m.isMadeUp);
  EXPECT_EQ(m.cpuLoad.size(), 300u);
  EXPECT_EQ(m.gpuLoad.size(), 300u);
  // Each of these is an optional that only the hour files fill.
  EXPECT_FALSE(m.lastHour || m.coreHour || m.heatRibbon);
  ASSERT_TRUE(m.snapshot);
  EXPECT_NE(*m.snapshot, slimmedForWidgets(*m.snapshot));  // whole, not slimmed
  EXPECT_FALSE(file.temperatureUnit);
}

TEST(WidgetScreenshotsTest, TheHourFileHoldsMinutesCoreMeansAndARibbon) {
  const SharedSnapshotFile file = hourFile(1);
  // The last second of one hour counted from zero: 60 x 60 - 1.
  EXPECT_EQ(file.writtenAt, secondsIn(3599s));
  const SharedMachine& m = file.machines[0];
  // An hour is kept as 60 points for each stat, not as load samples by the second.
  EXPECT_TRUE(m.cpuLoad.empty() && m.gpuLoad.empty());
  ASSERT_TRUE(m.lastHour);
  EXPECT_EQ(m.lastHour->size(), 6u);
  for (const auto& [stat, series] : *m.lastHour) EXPECT_EQ(series.size(), 60u) << rawValue(stat);
  ASSERT_TRUE(m.coreHour);
  EXPECT_FALSE(m.coreHour->empty());
  // Means are fractions of full load, not percentages.
  for (const auto& [type, mean] : *m.coreHour) EXPECT_TRUE(mean >= 0 && mean <= 1) << rawValue(type);
  ASSERT_TRUE(m.heatRibbon);
  EXPECT_EQ(m.heatRibbon->size(), 72u);
  // Slimming it again changes nothing, so this snapshot was slimmed already, unlike the live
  // file's.
  EXPECT_EQ(*m.snapshot, slimmedForWidgets(*m.snapshot));
}

TEST(WidgetScreenshotsTest, EachStyleDrawsFromItsFixture) {
  const MachineInfo& demo = MachineInfo::demo();
  // The time written tells the fixtures apart: 299 s is the live file, 3599 s the hour file and
  // 43199 s (12 x 3600 - 1) the half-day one.
  EXPECT_EQ(file(WidgetStyle::rings()).writtenAt, secondsIn(299s));
  EXPECT_EQ(file(WidgetStyle::stat(WidgetStat::power, demo)).writtenAt, secondsIn(3599s));
  EXPECT_EQ(file(WidgetStyle::large()).writtenAt, secondsIn(3599s));
  const SharedSnapshotFile& halfDay = file(WidgetStyle::heat(WidgetStyle::Size::small, demo));
  EXPECT_EQ(halfDay.writtenAt, secondsIn(43199s));
  // Even the half-day file holds just 60 points under the last hour.
  EXPECT_EQ(halfDay.machines[0].lastHour->at(WidgetStat::cpuTemp).size(), 60u);
}

TEST(WidgetScreenshotsTest, EighteenUniquePicturesInTheDefaultUnitThenTheTemperatureOnesInCelsius) {
  const ScreenshotEntries& list = entries();
  // 18 pictures in the default unit and 7 in Celsius.
  ASSERT_EQ(list.size(), 25u);
  std::set<std::string> names;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const ScreenshotEntry& entry = list[i];
    names.insert(entry.filename);
    if (i < 18) {
      EXPECT_FALSE(entry.temperatureUnit) << entry.filename;
      continue;
    }
    EXPECT_EQ(entry.temperatureUnit, TemperatureUnit::celsius) << entry.filename;
    // The same widget as a picture in the default unit.
    const std::string stem = entry.filename.substr(0, entry.filename.size() - std::string("-celsius.png").size());
    // The stem was cut by length alone, so putting the suffix back proves that the name really
    // ended in it.
    EXPECT_EQ(stem + "-celsius.png", entry.filename);
    // The set holds only the names met so far, so the default picture must also come earlier in
    // the list.
    EXPECT_TRUE(names.contains(stem + ".png")) << entry.filename;
  }
  // The set drops duplicates, so equal sizes mean that no filename occurs twice.
  EXPECT_EQ(names.size(), list.size());
  EXPECT_EQ(list.front().filename, "widget-small.png");
  EXPECT_EQ(list[17].filename, "widget-heat-medium.png");
}

// Their readings were made in Celsius, not only drawn while it is the unit.
TEST(WidgetScreenshotsTest, TheCelsiusPicturesReadEveryTemperatureInCelsius) {
  const RenderOptions options{.environment = screenshotEnvironment()};
  for (const ScreenshotEntry& entry : entries()) {
    if (entry.temperatureUnit != TemperatureUnit::celsius) continue;
    SCOPED_TRACE(entry.filename);
    // Covers this pass of the loop only. A reading already turned into Fahrenheit text when the
    // entry was made would still show here and fail the second search below.
    TemperatureUnitScope unit(TemperatureUnit::celsius);
    const std::string outline = accessibilityTree(entry.view, options).outline();
    EXPECT_NE(outline.find("\u00B0C"), std::string::npos) << outline;
    EXPECT_EQ(outline.find("\u00B0F"), std::string::npos) << outline;
  }
}

}  // namespace
}  // namespace vorbel
