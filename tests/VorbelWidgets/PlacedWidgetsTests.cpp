// The placed-widgets file both the widget host and the app read: its round trip, what the app
// learns from it, and bad files, which are never lost.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Platform/Base/TempFolder.h"
#include "VorbelWidgets/Configuration/PlacedWidgets.h"

namespace vorbel {
namespace {

using testing::TempFolder;

std::string contents(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void put(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

PlacedWidgets twoWidgets() {
  return {{{"a1", "stat", WidgetFamily::systemSmall, {{"machine", "brambel"}, {"stat", "power"}}, 40, 60},
           {"b2", "memory", WidgetFamily::systemMedium, {{"machine", "brambel"}}, std::nullopt, std::nullopt}}};
}

TEST(PlacedWidgets, RoundTripsThroughTheFile) {
  TempFolder folder;
  const PlacedWidgetsFile file(folder.path() / "host" / "placed-widgets.json");
  ASSERT_FALSE(file.write(twoWidgets()));
  EXPECT_EQ(file.read().value(), twoWidgets());
  const PlacedWidgetsFile::Loaded loaded = file.load();
  EXPECT_EQ(loaded.widgets, twoWidgets());
  EXPECT_FALSE(loaded.error);
  EXPECT_EQ(std::filesystem::status(file.path()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(PlacedWidgets, AMissingFileIsNoWidget) {
  TempFolder folder;
  const PlacedWidgetsFile file(folder.path() / "placed-widgets.json");
  EXPECT_EQ(file.read().value(), PlacedWidgets{});
  const PlacedWidgetsFile::Loaded loaded = file.load();
  EXPECT_TRUE(loaded.widgets.widgets.empty());
  EXPECT_TRUE(loaded.writable);
  EXPECT_FALSE(loaded.error);
}

TEST(PlacedWidgets, TheAppLearnsOnePickPerStatShownAndSkipsTheRest) {
  PlacedWidgets placed = twoWidgets();
  placed.widgets.push_back({"c3", "stat", WidgetFamily::systemSmall, {{"stat", "power"}}, std::nullopt, std::nullopt});
  placed.widgets.push_back({"d4", "stat", WidgetFamily::systemSmall, {}, std::nullopt, std::nullopt});
  placed.widgets.push_back({"e5", "stat", WidgetFamily::systemSmall, {{"stat", "fanSpeed"}}, std::nullopt, std::nullopt});
  EXPECT_EQ(statPicks(placed), (std::unordered_set<WidgetStatPick>{{MachineID::thisMac(), WidgetStat::power},
                                                                  {MachineID::thisMac(), WidgetStat::cpuTemp}}));
}

TEST(PlacedWidgets, FilesThatDoNotDecodeAreRefused) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"not JSON", "{\"version\":1,\"widgets\":["},
      {"another version", R"({"version":2,"widgets":[]})"},
      {"no widgets", R"({"version":1})"},
      {"unknown family", R"({"version":1,"widgets":[{"id":"a","kind":"stat","family":"systemHuge"}]})"},
      {"empty id", R"({"version":1,"widgets":[{"id":"","kind":"stat","family":"systemSmall"}]})"},
      {"id twice", R"({"version":1,"widgets":[{"id":"a","kind":"stat","family":"systemSmall"},{"id":"a","kind":"rings","family":"systemSmall"}]})"},
      {"a number as a choice", R"({"version":1,"widgets":[{"id":"a","kind":"stat","family":"systemSmall","configuration":{"stat":3}}]})"},
      {"a position out of range", R"({"version":1,"widgets":[{"id":"a","kind":"stat","family":"systemSmall","x":1e12}]})"},
  };
  for (const auto& [name, text] : cases) EXPECT_FALSE(PlacedWidgets::decode(text)) << name;
}

TEST(PlacedWidgets, ABadFileIsSetAsideWhole) {
  TempFolder folder;
  const PlacedWidgetsFile file(folder.path() / "placed-widgets.json");
  const std::string bad = R"({"version":1,"widgets":[{"id":"a","kind":"stat"}]})";
  put(file.path(), bad);
  EXPECT_FALSE(file.read()) << "the app only reads";
  EXPECT_EQ(contents(file.path()), bad);

  const PlacedWidgetsFile::Loaded loaded = file.load();
  ASSERT_TRUE(loaded.error);
  EXPECT_NE(loaded.error->find("set aside"), std::string::npos) << *loaded.error;
  EXPECT_TRUE(loaded.writable);
  EXPECT_FALSE(std::filesystem::exists(file.path()));
  EXPECT_EQ(contents(folder.path() / "placed-widgets.json.bad"), bad);
}

TEST(PlacedWidgets, AFileThatCannotBeReadIsKeptAndNeverWrittenOver) {
  TempFolder folder;
  const PlacedWidgetsFile tooLarge(folder.path() / "placed-widgets.json");
  put(tooLarge.path(), std::string(PlacedWidgets::maxBytes + 1, ' '));
  const PlacedWidgetsFile::Loaded loaded = tooLarge.load();
  EXPECT_TRUE(loaded.error);
  EXPECT_FALSE(loaded.writable);
  EXPECT_EQ(std::filesystem::file_size(tooLarge.path()), PlacedWidgets::maxBytes + 1);
  EXPECT_FALSE(tooLarge.read());
}

}  // namespace
}  // namespace vorbel
