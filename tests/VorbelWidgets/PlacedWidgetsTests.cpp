// The placed-widgets file both the widget host and the app read: its round trip, what the app
// learns from it, and bad files, which are never lost.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Platform/Base/Json.h"
#include "Platform/Base/TempFolder.h"
#include "Platform/Base/UserFolders.h"
#include "Support/ScopedEnvironment.h"
#include "VorbelWidgets/Configuration/PlacedWidgets.h"

namespace vorbel {
namespace {

using testing::ScopedEnvironment;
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

TEST(PlacedWidgets, TheStandardPathIsNeverRelative) {
  const ScopedEnvironment config("XDG_CONFIG_HOME", std::nullopt);
  {
    const ScopedEnvironment home("HOME", "/home/someone");
    EXPECT_EQ(PlacedWidgetsFile::standardPath(), "/home/someone/.config/vorbel-widget-host/placed-widgets.json");
  }
  const ScopedEnvironment home("HOME", "relative/home");
  const std::filesystem::path path = PlacedWidgetsFile::standardPath();
  if (const auto account = userHomeFolder()) {
    EXPECT_EQ(path, *account / ".config/vorbel-widget-host/placed-widgets.json");
  } else {
    EXPECT_TRUE(path.empty()) << path;
  }
}

TEST(PlacedWidgets, AnEmptyPathReadsAsNoWidgetAndIsNeverWritten) {
  const PlacedWidgetsFile file{std::filesystem::path()};
  EXPECT_EQ(file.read().value(), PlacedWidgets{});
  EXPECT_FALSE(file.load().writable);
  EXPECT_TRUE(file.write(twoWidgets()));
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
      {"widgets that are no list", R"({"version":1,"widgets":{"id":"a"}})"},
  };
  for (const auto& [name, text] : cases) EXPECT_FALSE(PlacedWidgets::decode(text)) << name;
}

TEST(PlacedWidgets, ABadEntryIsSkippedAndKeptAsWritten) {
  const std::string good = R"({"configuration":{},"family":"systemSmall","id":"g","kind":"rings"})";
  const std::vector<std::pair<std::string, std::string>> cases{
      {"unknown family", R"({"family":"systemHuge","id":"a","kind":"stat"})"},
      {"empty id", R"({"family":"systemSmall","id":"","kind":"stat"})"},
      {"no id", R"({"family":"systemSmall","kind":"stat"})"},
      {"a position that is no number", R"({"family":"systemSmall","id":"a","kind":"stat","x":"abc"})"},
      {"a number as a choice", R"({"configuration":{"stat":3},"family":"systemSmall","id":"a","kind":"stat"})"},
      {"a position out of range", R"({"family":"systemSmall","id":"a","kind":"stat","x":1e12})"},
      {"no object", R"("stat")"},
  };
  for (const auto& [name, bad] : cases) {
    const auto decoded = PlacedWidgets::decode(R"({"version":1,"widgets":[)" + bad + "," + good + "]}");
    ASSERT_TRUE(decoded) << name << ": " << decoded.error();
    ASSERT_EQ(decoded->widgets.size(), 1u) << name;
    EXPECT_EQ(decoded->widgets[0].id, "g") << name;
    ASSERT_EQ(decoded->readNotes.size(), 1u) << name;
    EXPECT_NE(decoded->readNotes[0].find("widget 1 is skipped"), std::string::npos) << decoded->readNotes[0];
    // Saved again, the entry is still there as it was.
    const auto saved = PlacedWidgets::decode(decoded->encode());
    ASSERT_TRUE(saved) << name;
    EXPECT_EQ(saved->unreadEntries, std::vector<std::string>{nlohmann::json::parse(bad).dump()}) << name;
    EXPECT_EQ(saved->widgets, decoded->widgets) << name;
  }
}

TEST(PlacedWidgets, AnIdGivenTwiceIsMadeUniqueTheSameWayEachTime) {
  const std::string text = R"({"version":1,"widgets":[{"id":"a","kind":"stat","family":"systemSmall"},)"
                           R"({"id":"a","kind":"rings","family":"systemSmall"},{"id":"a-2","kind":"clock","family":"systemSmall"}]})";
  const auto decoded = PlacedWidgets::decode(text);
  ASSERT_TRUE(decoded) << decoded.error();
  std::vector<std::string> ids;
  for (const PlacedWidget& widget : decoded->widgets) ids.push_back(widget.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "a-3", "a-2"}));
  EXPECT_EQ(decoded->readNotes, std::vector<std::string>{"the id a is given twice; the second widget is now a-3"});
  EXPECT_EQ(PlacedWidgets::decode(text).value(), *decoded);
}

TEST(PlacedWidgets, ABadFileIsSetAsideWhole) {
  TempFolder folder;
  const PlacedWidgetsFile file(folder.path() / "placed-widgets.json");
  const std::string bad = R"({"version":2,"widgets":[{"id":"a","kind":"stat","family":"systemSmall"}]})";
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
