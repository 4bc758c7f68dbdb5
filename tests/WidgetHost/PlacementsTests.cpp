// The host's placed widgets: every change saved at once, over nothing another program wrote
// meanwhile, and a file it could not use never written over.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <latch>
#include <thread>

#include "Platform/Base/TempFolder.h"
#include "Support/WithoutPassingPermissions.h"
#include "WidgetHost/Placements.h"

namespace vorbel {
namespace {

using testing::TempFolder;
using testing::withoutPassingPermissions;

// Exercises Placements, which holds the widgets in memory and writes every change to the file,
// against other writers and broken files. A second Placements or a plain PlacedWidgetsFile on the
// same path plays the other program. Changes return an optional error text, so a false result
// means success. The widgets built here have an empty id; add() gives them one and hands it back
// through its pointer.
PlacedWidget stat(std::string value) {
  return {{}, "stat", WidgetFamily::systemSmall, {{"machine", "brambel"}, {"stat", std::move(value)}}, std::nullopt, std::nullopt};
}

TEST(Placements, EveryChangeIsSavedAtOnce) {
  TempFolder folder;
  const PlacedWidgetsFile file(folder.path() / "placed-widgets.json");
  Placements placements(file);
  std::string first, second;
  EXPECT_FALSE(placements.add(stat("cpuTemp"), &first));
  EXPECT_FALSE(placements.add(stat("power"), &second));
  EXPECT_NE(first, second);
  EXPECT_FALSE(placements.configure(first, {{"machine", "brambel"}, {"stat", "gpuLoad"}}));
  EXPECT_FALSE(placements.move(second, 12, -40));
  // No save was asked for: after two adds, a configuration and a move, the file already equals the
  // memory.
  EXPECT_EQ(file.read().value(), placements.placed());

  EXPECT_FALSE(placements.remove(first));
  const auto saved = file.read();
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->widgets.size(), 1u);
  EXPECT_EQ(saved->widgets[0].x, 12);
  EXPECT_EQ(saved->widgets[0].y, -40);
  // A fresh object sees only the file, so this shows that nothing lived in memory alone.
  EXPECT_EQ(Placements(file).placed(), placements.placed());
}

TEST(Placements, ChangesKeepWhatOthersWroteMeanwhile) {
  TempFolder folder;
  const PlacedWidgetsFile file(folder.path() / "placed-widgets.json");
  Placements host(file);
  std::string shown, added;
  ASSERT_FALSE(host.add(stat("cpuTemp"), &shown));

  // Placed from the command line while the host runs, then a hand edit of the host's widget.
  ASSERT_FALSE(Placements(file).add(stat("power"), &added));
  PlacedWidgets edited = file.read().value();
  // The host still remembers cpuTemp while the file now says gpuLoad. A move that saved the
  // remembered widget would put cpuTemp back.
  edited.find(shown)->configuration["stat"] = "gpuLoad";
  ASSERT_FALSE(file.write(edited));

  struct Change {
    const char* name;
    std::function<std::optional<std::string>()> apply;
  };
  const std::vector<Change> changes{
      {"a move", [&] { return host.move(shown, 5, 6); }},
      {"a configuration", [&] { return host.configure(shown, {{"machine", "brambel"}, {"stat", "gpuLoad"}}); }},
      {"another widget", [&] { return host.add(stat("gpuTemp")); }},
  };
  for (const Change& change : changes) {
    EXPECT_FALSE(change.apply()) << change.name;
    const PlacedWidgets saved = file.read().value();
    EXPECT_EQ(saved, host.placed()) << change.name;
    ASSERT_TRUE(saved.find(added)) << change.name << " dropped the widget placed meanwhile";
    EXPECT_EQ(saved.find(shown)->configuration.at("stat"), "gpuLoad") << change.name << " undid the hand edit";
  }
  // The three are the host's first widget, the one placed meanwhile and the one from the last
  // change.
  EXPECT_EQ(file.read()->widgets.size(), 3u);
}

// Twenty adds at once, each as `--add` makes it, while the host keeps moving its widget: each
// edit reads and writes under the file's lock, so none writes over another.
TEST(Placements, EditsAtTheSameTimeKeepEveryWidget) {
  TempFolder folder;
  const PlacedWidgetsFile file(folder.path() / "placed-widgets.json");
  Placements host(file);
  std::string shown;
  ASSERT_FALSE(host.add(stat("cpuTemp"), &shown));
  constexpr int adds = 20;
  // Counts the 20 adders and the one mover, 21 in all, so that none begins before every thread is
  // there.
  std::latch start(adds + 1);
  std::vector<std::jthread> writers;
  for (int i = 0; i < adds; ++i) {
    writers.emplace_back([&] {
      start.arrive_and_wait();
      // Each thread makes its own Placements, as a separate process would, so they share nothing
      // but the file.
      EXPECT_FALSE(Placements(file).add(stat("power")));
    });
  }
  writers.emplace_back([&] {
    start.arrive_and_wait();
    for (int x = 0; x < 3 * adds; ++x) EXPECT_FALSE(host.move(shown, x, x));
  });
  // Destroying a jthread joins it, so every edit is finished before the file is read. Without this
  // the count could be taken too early.
  writers.clear();
  // 20 added widgets and the moved one make 21; an edit written over another would leave fewer.
  EXPECT_EQ(file.read().value().widgets.size(), std::size_t{adds + 1});
}

TEST(Placements, AChangeThatCannotTakeTheFilesLockIsNotMadeAndSaysWhy) {
  TempFolder folder;
  const std::filesystem::path widgets = folder.path() / "widgets";
  // The file gets a subfolder of its own, so that permissions can be taken from it without
  // touching the temporary folder itself.
  const PlacedWidgetsFile file(widgets / "placed-widgets.json");
  Placements host(file);
  std::string id;
  ASSERT_FALSE(host.add(stat("power"), &id));
  const PlacedWidgets before = host.placed();

  // The folder can still be written into, but not opened to be locked.
  std::filesystem::permissions(widgets, std::filesystem::perms::owner_write | std::filesystem::perms::owner_exec);
  // Permission bits do not hold back a process with root's rights, so the move goes through this
  // helper instead of being called directly.
  withoutPassingPermissions([&] {
    const auto error = host.move(id, 5, 6);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("could not be locked"), std::string::npos) << *error;
  });
  // Given back before the file is read again and the folder deleted. A failed ASSERT above leaves
  // only the lambda, so this line is reached either way.
  std::filesystem::permissions(widgets, std::filesystem::perms::owner_all);
  // The refused move must not stay in memory either, or the host would show a place that was never
  // saved.
  EXPECT_EQ(host.placed(), before);
  EXPECT_EQ(file.read().value(), before);
}

TEST(Placements, RefreshTakesInTheFileOnlyWhenItReads) {
  TempFolder folder;
  const PlacedWidgetsFile file(folder.path() / "placed-widgets.json");
  Placements host(file);
  // The result says whether the widgets changed, not whether the file could be read.
  EXPECT_FALSE(host.refresh()) << "nothing changed";
  ASSERT_FALSE(Placements(file).add(stat("power")));
  EXPECT_TRUE(host.refresh());
  EXPECT_EQ(host.placed().widgets.size(), 1u);

  // The temporary stream closes at the end of this statement, so the text is in the file before
  // refresh() looks.
  std::ofstream(file.path()) << "{ half written";
  EXPECT_FALSE(host.refresh());
  EXPECT_EQ(host.placed().widgets.size(), 1u) << "a file that does not read now keeps the widgets";
  std::ifstream in(file.path());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{ half written") << "refresh only reads";
}

TEST(Placements, AFileBrokenWhileTheHostRunsIsSetAsideAndTheWidgetsKept) {
  TempFolder folder;
  const PlacedWidgetsFile file(folder.path() / "placed-widgets.json");
  Placements host(file);
  std::string id;
  ASSERT_FALSE(host.add(stat("power"), &id));
  struct Change {
    const char* name;
    std::function<std::optional<std::string>()> apply;
  };
  const std::vector<Change> changes{
      {"a move", [&] { return host.move(id, 1, 2); }},
      {"a change of a widget no longer there", [&] { return host.remove("gone"); }},
  };
  // The file is broken anew for each change, since the change before left a good one. Even
  // removing an unknown id has to write the kept widgets back.
  for (const Change& change : changes) {
    std::ofstream(file.path()) << "{ broken";
    const auto error = change.apply();
    // An error is returned although the file is whole again afterwards: it carries the news that
    // the old one was set aside.
    ASSERT_TRUE(error) << change.name;
    EXPECT_NE(error->find("set aside"), std::string::npos) << *error;
    ASSERT_TRUE(file.read()) << change.name;
    EXPECT_TRUE(file.read()->find(id)) << change.name;
  }
  std::ifstream in(folder.path() / "placed-widgets.json.bad");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{ broken");
}

TEST(Placements, ABadFileThatCannotBeSetAsideIsNeverWrittenOver) {
  TempFolder folder;
  const PlacedWidgetsFile file(folder.path() / "placed-widgets.json");
  std::ofstream(file.path()) << "{ not json";
  // A folder in the way of the set-aside name.
  std::filesystem::create_directories(folder.path() / "placed-widgets.json.bad" / "in-the-way");

  Placements placements(file);
  // The file does not parse, and its set-aside name is taken by a folder with something in it,
  // which neither a rename nor a plain remove gets out of the way.
  ASSERT_TRUE(placements.loadError());
  EXPECT_FALSE(placements.writable());
  // Here an error does not mean that nothing happened: the widget is added in memory and only the
  // saving is refused. A failed lock, by contrast, leaves the memory unchanged.
  const auto error = placements.add(stat("power"));
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("kept as it is"), std::string::npos) << *error;
  EXPECT_EQ(placements.placed().widgets.size(), 1u) << "the widget lives while the host runs";
  std::ifstream in(file.path());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{ not json");
}

TEST(Placements, WithoutAHomeWidgetsLastUntilTheHostEnds) {
  // An empty path stands for having no home, which is not a load error.
  Placements placements{PlacedWidgetsFile(std::filesystem::path())};
  EXPECT_FALSE(placements.loadError());
  EXPECT_TRUE(placements.placed().widgets.empty());
  std::string id;
  EXPECT_EQ(placements.add(stat("power"), &id), std::string(PlacedWidgetsFile::noHome));
  // The error comes back with each change, yet the move takes effect in memory, as x shows below.
  EXPECT_EQ(placements.move(id, 12, 40), std::string(PlacedWidgetsFile::noHome));
  EXPECT_FALSE(placements.refresh());
  ASSERT_EQ(placements.placed().widgets.size(), 1u);
  EXPECT_EQ(placements.placed().widgets[0].x, 12);
}

}  // namespace
}  // namespace vorbel
