/*
 * Runs the export inside the test process, on small plain rectangles instead of the real pictures.
 * Command line arguments go in, and the exit status, both text streams and the files in a
 * temporary folder are compared with what is expected. Further tests call the export directly with
 * faulty entries, a folder that cannot be made, and views that record the temperature unit they
 * are drawn in. That unit belongs to the whole process, so a test that changes it has to set it
 * back.
 */
#include <gtest/gtest.h>

#include <QImageReader>

#include <memory>
#include <sstream>

#include "Platform/ViewKit/Shape.h"
#include "Support/FixtureTree.h"
#include "Vorbel/Screenshots/ScreenshotExport.h"

namespace vorbel {
namespace {

using testing::FixtureTree;

View sized(double width, double height) { return Rectangle().fill(Color::white()).frame(FixedFrame{width, height}); }

// Reads the size from the written file, so a missing or unreadable picture gives an invalid size
// and fails the comparison.
QSize pixelSize(const std::filesystem::path& file) { return QImageReader(QString::fromStdString(file.string())).size(); }

int listAsked = 0;
// The counter sits outside the static list's initialization, so it goes up on every call although
// the list is built once.
const ScreenshotEntries& onePicture() {
  ++listAsked;
  static const ScreenshotEntries list{{"one.png", sized(300, 200), std::nullopt}};
  return list;
}

struct Streams {
  std::ostringstream output, error;
};

TEST(ScreenshotExportTest, TheFlagNamesTheFolderAndTheListIsBuiltOnlyWhenExporting) {
  FixtureTree tree;
  const std::string first = (tree.root() / "first").string(), second = (tree.root() / "second").string();
  const std::string deep = (tree.root() / "new" / "deeper").string();
  tree.write("file", "not a folder");
  const std::string blocked = (tree.root() / "file" / "shots").string();
  struct Case {
    std::vector<std::string> arguments;
    std::optional<std::int32_t> status;
    std::string error;
    std::string written;  // the folder that gets the picture
  };
  // No status means the flag was absent and nothing was exported. Status 2 is a flag without a
  // folder, 1 a folder that cannot be created. When the flag is repeated the first folder wins,
  // and missing parent folders are created.
  const Case cases[] = {
      {{"vorbel", "-mock"}, std::nullopt, "", ""},
      {{"vorbel", "-exportScreenshots"}, 2, "screenshots: -exportScreenshots needs a directory\n", ""},
      {{"vorbel", "-exportScreenshots", first, "-exportScreenshots", second}, 0, "", first},
      {{"vorbel", "-exportScreenshots", deep}, 0, "", deep},
      {{"vorbel", "-exportScreenshots", blocked}, 1, "screenshots: cannot create " + blocked + ": Not a directory\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    Streams streams;
    listAsked = 0;
    EXPECT_EQ(exportScreenshotsIfRequested(c.arguments, streams.output, streams.error, onePicture), c.status);
    EXPECT_EQ(streams.error.str(), c.error);
    // A run that fails on its arguments or folder must not have asked for the list at all.
    EXPECT_EQ(listAsked, c.written.empty() ? 0 : 1);
    if (!c.written.empty()) {
      const auto file = std::filesystem::path(c.written) / "one.png";
      EXPECT_EQ(streams.output.str(), "wrote " + file.string() + "\n");
      // Two pixels per point: 300 by 200 becomes 600 by 400.
      EXPECT_EQ(pixelSize(file), QSize(600, 400));
    }
  }
  EXPECT_FALSE(std::filesystem::exists(second));
}

TEST(ScreenshotExportTest, AFailedEntryIsReportedAndTheOthersAreStillWritten) {
  FixtureTree tree;
  // Sets up two obstacles: an older file that must be replaced, and a folder bearing the name of a
  // picture.
  tree.write("shots/same.png", "an older picture").folder("shots/taken");
  const std::filesystem::path folder = tree.root() / "shots";
  // Good entries come first and last, so the second one proves that the failures in between do not
  // stop the export. Its 12.5 by 10 points become 25 by 20 pixels, which tells it apart from the
  // first.
  const ScreenshotEntries entries{
      {"same.png", sized(300, 200), std::nullopt},
      {"sub/inside.png", sized(10, 10), std::nullopt},
      {"", sized(10, 10), std::nullopt},
      {"..", sized(10, 10), std::nullopt},
      {"empty.png", View(), std::nullopt},
      {"taken", sized(10, 10), std::nullopt},  // a folder is in the way
      {"same.png", sized(12.5, 10), std::nullopt},
  };
  Streams streams;
  EXPECT_FALSE(exportScreenshots(entries, folder, streams.output, streams.error));
  const std::string wrote = "wrote " + (folder / "same.png").string() + "\n";
  EXPECT_EQ(streams.output.str(), wrote + wrote);
  // Messages follow the order of the entries. A name with a folder in it, an empty name and .. are
  // refused as names; the others fail at drawing or at opening the file.
  EXPECT_EQ(streams.error.str(),
            "screenshots: bad file name sub/inside.png\n"
            "screenshots: bad file name \n"
            "screenshots: bad file name ..\n"
            "screenshots: empty.png: render produced no image\n"
            "screenshots: taken: cannot open the file for writing\n");
  // The later entry of a name is the picture left, and it replaced the older file.
  EXPECT_EQ(pixelSize(folder / "same.png"), QSize(25, 20));
  EXPECT_FALSE(std::filesystem::exists(folder / "sub"));
  EXPECT_FALSE(std::filesystem::exists(folder / "empty.png"));

  Streams clean;
  // One good entry succeeds without a message, and so does an empty list: having nothing to draw
  // is no failure.
  EXPECT_TRUE(exportScreenshots({entries.front()}, folder, clean.output, clean.error));
  EXPECT_TRUE(exportScreenshots({}, folder, clean.output, clean.error));
  EXPECT_EQ(clean.error.str(), "");
}

TEST(ScreenshotExportTest, AFolderThatCannotBeMadeStopsBeforeDrawing) {
  FixtureTree tree;
  tree.write("file", "not a folder");
  const std::filesystem::path folder = tree.root() / "file" / "shots";
  Streams streams;
  EXPECT_FALSE(exportScreenshots({{"one.png", sized(10, 10), std::nullopt}}, folder, streams.output, streams.error));
  EXPECT_EQ(streams.output.str(), "");
  // rfind from position 0 matches only at the start, which leaves the system's own wording after
  // the colon open.
  EXPECT_EQ(streams.error.str().rfind("screenshots: cannot create " + folder.string() + ": ", 0), 0u)
      << streams.error.str();
}

// Notes the temperature unit of the process each time it is drawn.
struct UnitProbe {
  // Shared with the test, which reads the notes after the export; body() is const but can still
  // write through the pointer.
  std::shared_ptr<std::vector<TemperatureUnit>> seen;
  View body() const {
    seen->push_back(currentTemperatureUnit());
    return sized(4, 4);
  }
};

TEST(ScreenshotExportTest, EachEntryIsDrawnInItsOwnUnitAndTheProcessUnitComesBack) {
  FixtureTree tree;
  using Unit = TemperatureUnit;
  struct Case {
    Unit before;
    std::vector<std::optional<Unit>> units;
    std::vector<Unit> drawnIn;
  };
  // An entry without a unit follows one that has its own, so it shows that the process unit is
  // back before the next picture: Celsius, then Fahrenheit again in the first case.
  const Case cases[] = {
      {Unit::fahrenheit, {Unit::celsius, std::nullopt}, {Unit::celsius, Unit::fahrenheit}},
      {Unit::celsius, {std::nullopt, Unit::fahrenheit, std::nullopt}, {Unit::celsius, Unit::fahrenheit, Unit::celsius}},
  };
  for (const Case& c : cases) {
    setCurrentTemperatureUnit(c.before);
    std::vector<std::shared_ptr<std::vector<Unit>>> probes;
    ScreenshotEntries entries;
    for (std::size_t i = 0; i < c.units.size(); ++i) {
      probes.push_back(std::make_shared<std::vector<Unit>>());
      entries.push_back({"probe" + std::to_string(i) + ".png", UnitProbe{probes.back()}, c.units[i]});
    }
    Streams streams;
    EXPECT_TRUE(exportScreenshots(entries, tree.root(), streams.output, streams.error));
    for (std::size_t i = 0; i < probes.size(); ++i) {
      ASSERT_FALSE(probes[i]->empty());
      // Drawing may call body() more than once, so the last note is compared, after making sure
      // there is one.
      EXPECT_EQ(probes[i]->back(), c.drawnIn[i]) << i;
    }
    EXPECT_EQ(currentTemperatureUnit(), c.before);
  }
  // The last case leaves Celsius behind, which later tests in the same process would inherit.
  setCurrentTemperatureUnit(Unit::fahrenheit);
}

}  // namespace
}  // namespace vorbel
